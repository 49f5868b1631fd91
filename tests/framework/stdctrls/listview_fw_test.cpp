// The framework's list view: columns from a form description, items with sub-items shown through
// the window, selection and column-click events, sorting, owner data, the custom-draw events and
// label editing.
#include "framework/rtl/formstream.h"
#include "framework/vcl/listview.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

// Form whose handlers are bound by name from the description below and write what they receive to
// the log.
class ListForm : public TForm {
    FW_CLASS(ListForm, TForm)
public:
    explicit ListForm(TComponent* owner) : TForm(owner) {}
    std::vector<std::string> log;
    void SelectItem(TObject*, TListItem* item, bool selected) {
        log.push_back((selected ? "select " : "unselect ") + item->Caption());
    }
    void ColumnClick(TObject*, TListColumn* c) { log.push_back("column " + c->Caption()); }
    void Edited(TObject*, TListItem*, std::string& s) {
        log.push_back("edited " + s);
        // The text comes by reference, so the added mark shows that the list view stores what the
        // handler leaves there and not what was typed. The log entry above is made before the
        // change.
        s += "!";
    }
    // The strings are the names the form description uses for its events; both have to be changed
    // together.
    static void Publish(TPublisher<ListForm>& p) {
        p.Method("SelectItem", &ListForm::SelectItem);
        p.Method("ColumnClick", &ListForm::ColumnClick);
        p.Method("Edited", &ListForm::Edited);
    }
};

// Describes the columns and event bindings but no items; those are added in SetUp. RowSelect
// selects a row from any column, and HideSelection = False keeps the selection visible without the
// focus.
const char* kListFormText = R"(object ListForm1: ListForm
  Left = 40
  Top = 40
  Width = 420
  Height = 300
  object List: TListView
    Left = 8
    Top = 8
    Width = 380
    Height = 240
    ViewStyle = vsReport
    RowSelect = True
    HideSelection = False
    OnSelectItem = SelectItem
    OnColumnClick = ColumnClick
    OnEdited = Edited
    Columns = <
      item
        Caption = 'Имя'
        Width = 150
      end
      item
        Caption = 'Значение'
        Width = 100
        Alignment = taRightJustify
      end>
  end
end
)";

// Shows a second form, read from the description, beside the empty one of the base fixture. Its
// list starts each test with three items in the order Уставка, Адрес, Бод.
class ListViewFw : public StdCtrlsTest {
protected:
    void SetUp() override {
        StdCtrlsTest::SetUp();
        RegisterVisualClasses();
        // The classes must be known before the text is read, since the reader looks them up by
        // name.
        RegisterClasses<ListForm>();
        lf = new ListForm(nullptr);
        ReadComponentFromText(lf, kListFormText, "list.form");
        lv = dynamic_cast<TListView*>(lf->FindComponent("List"));
        // The items are added before the form is shown. The first pair is spelled out so that the
        // type of the whole list can be deduced.
        for (auto [name, value] : {std::pair{"Уставка", "12"}, {"Адрес", "3"}, {"Бод", "9600"}}) {
            TListItem* it = lv->Items()->Add();
            it->SetCaption(name);
            it->SubItems()->Add(value);
        }
        lf->Show();
        Process();
    }
    void TearDown() override {
        // This form is deleted by hand before the base fixture takes down the rest; Process then
        // handles the messages left behind.
        delete lf;
        Process();
        StdCtrlsTest::TearDown();
    }
    // Reads the text from the window and not from the item objects, so it shows what really
    // arrived there. Sub-item 0 is the caption, and texts of 64 bytes or more are cut to fit the
    // buffer.
    std::string WindowText(int i, int sub) {
        char buf[64] = {};
        win::LVITEM it;
        it.iSubItem = sub;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        win::SendMessage(lv->Handle(), win::LVM_GETITEMTEXTA, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(&it));
        return buf;
    }
    void ClickItem(int i) {
        // The item's own label rectangle is used, so the click does not depend on row height or on
        // the header.
        win::RECT r = lv->Items()->Item(i)->DisplayRect(win::LVIR_LABEL);
        t::Click(At(lv, r.left + 10, (r.top + r.bottom) / 2));
        Process();
    }
    ListForm* lf = nullptr;
    TListView* lv = nullptr;
};

TEST_F(ListViewFw, ColumnsAndItemsReachTheWindow) {
    ASSERT_TRUE(lv);
    EXPECT_EQ(lv->Columns()->Count(), 2);
    EXPECT_EQ(lv->Column(1)->Width(), 100);
    win::HWND hdr = lv->HeaderHandle();
    ASSERT_TRUE(hdr);
    EXPECT_EQ(win::SendMessage(hdr, win::HDM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(win::SendMessage(lv->Handle(), win::LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(WindowText(1, 0), "Адрес");
    EXPECT_EQ(WindowText(2, 1), "9600");
    // Checked without processing messages in between: the caption has to reach the window at once.
    lv->Items()->Item(1)->SetCaption("Адрес устройства");
    EXPECT_EQ(WindowText(1, 0), "Адрес устройства");
    // The later items move down by one, so from here on index 1 means Бод and no longer Адрес.
    lv->Items()->Delete(0);
    EXPECT_EQ(win::SendMessage(lv->Handle(), win::LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_THROW(lv->Items()->Item(5), EListError);
    // A new window keeps the items and their selection.
    lv->Items()->Item(1)->SetSelected(true);
    lv->SetMultiSelect(true);
    // The window was replaced by the style change, so the text and the selection must have been
    // put into the new one.
    EXPECT_EQ(WindowText(1, 0), "Бод");
    EXPECT_TRUE(lv->Items()->Item(1)->Selected());
}

TEST_F(ListViewFw, ClicksSelectAndColumnsReportTheirClicks) {
    ClickItem(1);
    EXPECT_EQ(lv->Selected(), lv->Items()->Item(1));
    EXPECT_EQ(lv->ItemIndex(), 1);
    ClickItem(2);
    // The first click finds nothing selected and logs one entry. The second logs two: the old item
    // is released before the new one is selected.
    std::vector<std::string> expected{"select Адрес", "unselect Адрес", "select Бод"};
    EXPECT_EQ(lf->log, expected);
    lf->log.clear();
    win::RECT c{};
    win::SendMessage(lv->HeaderHandle(), win::HDM_GETITEMRECT, 1, reinterpret_cast<win::LPARAM>(&c));
    // The centre of the header item keeps clear of the dividers at its edges, where a press would
    // start resizing a column.
    t::Click(t::ClientPoint(lv->HeaderHandle(), (c.left + c.right) / 2, (c.top + c.bottom) / 2));
    Process();
    EXPECT_EQ(lf->log, std::vector<std::string>{"column Значение"});
    // Sorting by caption keeps each item's selection.
    lv->AlphaSort();
    // Sorting turns Уставка, Адрес, Бод into Адрес, Бод, Уставка. Бод was selected at index 2 and
    // has to be selected still at index 1.
    EXPECT_EQ(lv->Items()->Item(0)->Caption(), "Адрес");
    EXPECT_EQ(lv->Items()->Item(1)->Caption(), "Бод");
    EXPECT_EQ(WindowText(2, 0), "Уставка");
    EXPECT_EQ(lv->Selected()->Caption(), "Бод");
}

TEST_F(ListViewFw, OwnerDataComesFromOnData) {
    // Makes up a caption from the index on request, so any of the 5000 rows can be checked without
    // storing them.
    struct Src : TObject {
        int asked = 0;
        void Data(TObject*, TListItem* item) {
            ++asked;
            item->SetCaption("Регистр " + std::to_string(item->Index()));
        }
    } src;
    auto* od = Add<TListView>(10, 10, 200, 150);
    od->SetViewStyle(vsList);
    od->SetOwnerData(true);
    od->OnData = TLVOwnerDataEvent(&src, &Src::Data);
    // Only a count is given; the texts are fetched through OnData when they are needed.
    od->Items()->SetCount(5000);
    Process();
    EXPECT_EQ(win::SendMessage(od->Handle(), win::LVM_GETITEMCOUNT, 0, 0), 5000);
    EXPECT_GT(src.asked, 0);
    EXPECT_LT(src.asked, 2000);  // only what is shown is asked for
    EXPECT_EQ(od->Items()->Count(), 5000);
    // This row is far outside the visible part, so its caption has to be asked for at the moment
    // of access.
    EXPECT_EQ(od->Items()->Item(4321)->Caption(), "Регистр 4321");
    delete od;  // before the source of its data goes
}

TEST_F(ListViewFw, CustomDrawEventsColourItemsAndSubItems) {
    struct Painter : TObject {
        std::vector<std::string> seen;
        void Item(TCustomListView* s, TListItem* item, TCustomDrawState, bool&) {
            seen.push_back("item " + item->Caption());
            // The colour is set on the canvas for one item, and the list view must use it when it
            // then draws that item's text.
            if (item->Caption() == "Адрес") s->Canvas()->Font()->SetColor(clRed);
        }
        void Sub(TCustomListView*, TListItem* item, int sub, TCustomDrawState, bool&) {
            seen.push_back("sub " + item->Caption() + " " + std::to_string(sub));
        }
    } painter;
    lv->OnCustomDrawItem = TLVCustomDrawItemEvent(&painter, &Painter::Item);
    lv->OnCustomDrawSubItem = TLVCustomDrawSubItemEvent(&painter, &Painter::Sub);
    lv->Invalidate();
    win::UpdateWindow(lv->Handle());
    // Each item is announced before its sub-item, top to bottom. Column 0 belongs to the item
    // event and has no sub entry. The exact match also means a single paint; the earlier ones ran
    // before the handlers were attached.
    std::vector<std::string> expected{"item Уставка", "sub Уставка 1", "item Адрес",
                                      "sub Адрес 1",  "item Бод",      "sub Бод 1"};
    EXPECT_EQ(painter.seen, expected);
    t::Pump();
    win::RECT r = lv->Items()->Item(1)->DisplayRect(win::LVIR_LABEL);
    bool red = false;
    // Letters cover few pixels, so the first 40 columns of the label are scanned until one red
    // enough is found.
    for (int x = r.left; x < r.left + 40 && !red; ++x)
        for (int y = r.top; y < r.bottom && !red; ++y) {
            win::COLORREF c = t::ClientPixel(lv->Handle(), x, y);  // the text's stems, smoothed at the edges
            // The limits are loose because smoothing blends the text with the background, while
            // black, grey and white all fail them.
            red = win::GetRValue(c) > 200 && win::GetGValue(c) < 90 && win::GetBValue(c) < 90;
        }
    EXPECT_TRUE(red);
}

TEST_F(ListViewFw, LabelEditingRunsOnEdited) {
    lv->SetFocus();
    lv->Items()->Item(0)->SetSelected(true);
    lv->Items()->Item(0)->SetFocused(true);
    ASSERT_TRUE(lv->Items()->Item(0)->EditCaption());
    EXPECT_TRUE(lv->IsEditing());
    // The editor opens with the old caption selected, so typing replaces Уставка instead of adding
    // to it.
    t::TypeText("Порог");
    t::PressKey(win::VK_RETURN);
    Process();
    EXPECT_EQ(lv->Items()->Item(0)->Caption(), "Порог!");
    EXPECT_EQ(WindowText(0, 0), "Порог!");
    // The log also holds selection entries, so the edit is searched for and not compared by
    // position. It shows the text as typed, without the mark.
    EXPECT_NE(std::find(lf->log.begin(), lf->log.end(), "edited Порог"), lf->log.end());
    lv->SetReadOnly(true);
    // A read-only list refuses to open the editor at all.
    EXPECT_FALSE(lv->Items()->Item(0)->EditCaption());
}

}  // namespace
