// Owner-drawn combo boxes (items and the closed box's item drawn by OnDrawItem, heights from
// OnMeasureItem) and the replaceable procedure of a combo box's edit part.
#include "platform/controls/combobox.h"
#include "platform/controls/listbox.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

// Tests what a combo box leaves to its user: drawing items, measuring them and handling keys in
// its edit part. Painter receives the events; it logs each draw as an index with an edit-part flag
// and paints a colour that tells the index, so the tests can check both the log and the pixels.
// Heights are read back from the list window, which is separate from the combo box and is found
// through GetComboBoxInfo. TWatchedCombo instead overrides the edit's procedure and keeps one
// letter from reaching it.
struct Painter : TObject {
    std::vector<std::pair<int, bool>> drawn;  // index, edit part
    void Draw(TWinControl* c, int index, const win::RECT& r, TOwnerDrawState state) {
        drawn.emplace_back(index, (state & odComboBoxEdit) != 0);
        // The event passes a plain TWinControl, so this handler may only be attached to combo
        // boxes.
        TCanvas* canvas = static_cast<TCustomComboBox*>(c)->Canvas();
        canvas->Brush()->SetColor(index == 1 ? clRed : clLime);
        canvas->FillRect(r);
    }
    // Index 0 gives 20 and index 2 gives 20 + 4 * 2 = 28, so a height also tells which item was
    // asked about.
    void Measure(TWinControl*, int index, int& h) { h = 20 + 4 * index; }
};

class ComboOwnerDraw : public StdCtrlsTest {};

TEST_F(ComboOwnerDraw, ItemsAndTheClosedBoxAreDrawnByTheEvent) {
    Painter p;
    auto* combo = Add<TComboBox>(10, 10, 150, 24);
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetItemHeight(18);
    for (const char* s : {"Норма", "Авария", "Обрыв"}) combo->Items()->Add(s);
    combo->OnDrawItem = TDrawItemEvent(&p, &Painter::Draw);
    combo->SetItemIndex(1);
    Process();
    // Invalidate with UpdateWindow forces a paint now, and only the last entry is compared because
    // earlier paints may have been logged too.
    combo->Invalidate();
    win::UpdateWindow(combo->Handle());
    t::Pump();
    ASSERT_FALSE(p.drawn.empty());
    EXPECT_EQ(p.drawn.back(), (std::pair<int, bool>{1, true}));
    EXPECT_EQ(t::ClientPixel(combo->Handle(), 10, 12), win::RGB(255, 0, 0));
    p.drawn.clear();
    combo->SetDroppedDown(true);
    Process();
    win::COMBOBOXINFO info;
    win::GetComboBoxInfo(combo->Handle(), &info);
    win::UpdateWindow(info.hwndList);
    std::vector<std::pair<int, bool>> listed;
    // The closed box may repaint while the list is open. Its entries carry the edit-part flag and
    // are dropped; what remains must be each item once, in order.
    for (auto& d : p.drawn)
        if (!d.second) listed.push_back(d);
    std::vector<std::pair<int, bool>> expected{{0, false}, {1, false}, {2, false}};
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(win::SendMessage(info.hwndList, win::LB_GETITEMHEIGHT, 0, 0), 18);
    combo->SetDroppedDown(false);
}

TEST_F(ComboOwnerDraw, VariableHeightsComeFromOnMeasureItem) {
    Painter p;
    auto* combo = Add<TComboBox>(10, 10, 150, 24);
    combo->SetStyle(csOwnerDrawVariable);
    // Both handlers are attached before the items are added, so they are in place whenever a
    // height is asked for.
    combo->OnMeasureItem = TMeasureItemEvent(&p, &Painter::Measure);
    combo->OnDrawItem = TDrawItemEvent(&p, &Painter::Draw);
    Process();
    for (const char* s : {"a", "b", "c"}) combo->Items()->Add(s);
    win::COMBOBOXINFO info;
    win::GetComboBoxInfo(combo->Handle(), &info);
    EXPECT_EQ(win::SendMessage(info.hwndList, win::LB_GETITEMHEIGHT, 2, 0), 28);
    EXPECT_EQ(win::SendMessage(info.hwndList, win::LB_GETITEMHEIGHT, 0, 0), 20);
}

class TWatchedCombo : public TComboBox {
    FW_CLASS(TWatchedCombo, TComboBox)
public:
    explicit TWatchedCombo(TComponent* owner) : TComboBox(owner) {}
    std::string typed;

protected:
    void EditWndProc(TMessage& m) override {
        // Only a lower-case x is taken; every other message must go on to the base class or the
        // edit would stop working.
        if (m.Msg == win::WM_CHAR && m.WParam == 'x') {
            typed += "x";
            m.Result = 0;
            return;  // swallowed before the edit sees it
        }
        TComboBox::EditWndProc(m);
    }
};

TEST_F(ComboOwnerDraw, TheEditPartsProcedureCanBeTakenOver) {
    auto* combo = Add<TWatchedCombo>(10, 10, 150, 24);
    Process();
    ASSERT_TRUE(combo->EditHandle());
    win::SetFocus(combo->EditHandle());
    // The letters a and b pass through to the edit while x is only logged, which leaves "ab" in
    // the box and "x" in typed.
    t::TypeText("axb");
    Process();
    EXPECT_EQ(combo->typed, "x");
    EXPECT_EQ(combo->GetText(), "ab");
}

}  // namespace
