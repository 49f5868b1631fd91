// The framework's extended combo box: items from a form description, keys through the inner combo
// box (seen by ComboWndProc), the change events, and item drawing that reaches the control.
#include "framework/rtl/formstream.h"
#include "framework/vcl/comboex.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

// A derived box that watches its inner windows and its item drawing, as a skinning subclass does.
class TWatchedComboBoxEx : public TComboBoxEx {
    FW_CLASS(TWatchedComboBoxEx, TComboBoxEx)
public:
    explicit TWatchedComboBoxEx(TComponent* owner) : TComboBoxEx(owner) {}
    int keysSeen = 0, drawn = 0, editKeys = 0;
    void Dispatch(TMessage& m) override {
        if (m.Msg == win::WM_DRAWITEM) ++drawn;
        TComboBoxEx::Dispatch(m);
    }

protected:
    void ComboWndProc(TMessage& m, win::HWND wnd, win::WNDPROC proc) override {
        if (m.Msg == win::WM_KEYDOWN) (wnd == EditHandle() ? editKeys : keysSeen)++;
        TComboBoxEx::ComboWndProc(m, wnd, proc);
    }
};

class ComboExFw : public StdCtrlsTest {
protected:
    void SetUp() override {
        StdCtrlsTest::SetUp();
        RegisterVisualClasses();
        box = Add<TWatchedComboBoxEx>(10, 10, 200, 24);
        box->SetStyle(csExDropDownList);
        box->ItemsEx()->AddItem("Диск C:", 0, 0, -1, 0, nullptr);
        box->ItemsEx()->AddItem("Проекты", 1, 1, -1, 1, nullptr);
        box->ItemsEx()->AddItem("Qorvel", 1, 1, -1, 2, nullptr);
        box->OnChange = TNotifyEvent(&rec, &stdtest::Recorder::Change);
        Process();
    }
    TWatchedComboBoxEx* box = nullptr;
};

TEST_F(ComboExFw, ItemsReachTheWindowAndKeysChangeTheSelection) {
    EXPECT_EQ(win::SendMessage(box->Handle(), win::CB_GETCOUNT, 0, 0), 3);
    win::COMBOBOXEXITEM it;
    it.mask = win::CBEIF_INDENT;
    it.iItem = 2;
    ASSERT_TRUE(win::SendMessage(box->Handle(), win::CBEM_GETITEMA, 0, reinterpret_cast<win::LPARAM>(&it)));
    EXPECT_EQ(it.iIndent, 2);
    box->SetItemIndex(0);
    EXPECT_TRUE(rec.log.empty());
    win::SetFocus(box->ComboHandle());
    t::PressKey(win::VK_DOWN);
    Process();
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(rec.Joined(), "change");
    EXPECT_GE(box->keysSeen, 1);
    EXPECT_EQ(box->GetText(), "Проекты");
    // Changing an item rebuilds the window's items and keeps the selection.
    box->ItemsEx()->Items(0)->SetCaption("Диск D:");
    EXPECT_EQ(box->ItemIndex(), 1);
    char buf[32] = {};
    it.mask = win::CBEIF_TEXT;
    it.iItem = 0;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    win::SendMessage(box->Handle(), win::CBEM_GETITEMA, 0, reinterpret_cast<win::LPARAM>(&it));
    EXPECT_STREQ(buf, "Диск D:");
}

TEST_F(ComboExFw, ItemDrawingPassesThroughTheControl) {
    box->SetItemIndex(2);
    box->Invalidate();
    win::UpdateWindow(box->ComboHandle());
    int before = box->drawn;
    EXPECT_GE(before, 1);  // the closed box's item
    box->SetDroppedDown(true);
    Process();
    win::COMBOBOXINFO info;
    win::GetComboBoxInfo(box->ComboHandle(), &info);
    win::UpdateWindow(info.hwndList);
    EXPECT_GT(box->drawn, before);  // and the items of the open list
    box->SetDroppedDown(false);
}

TEST_F(ComboExFw, DropDownBoxesHookTheirEdit) {
    auto* dd = Add<TWatchedComboBoxEx>(10, 50, 200, 24);
    dd->ItemsEx()->AddItem("COM1", -1, -1, -1, 0, nullptr);
    Process();
    ASSERT_TRUE(dd->EditHandle());
    win::SetFocus(dd->EditHandle());
    t::TypeText("C");
    t::PressKey(win::VK_END);
    EXPECT_GE(dd->editKeys, 1);
    EXPECT_EQ(dd->GetText(), "C");
}

}  // namespace
