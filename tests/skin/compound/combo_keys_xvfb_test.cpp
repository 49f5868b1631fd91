// The keyboard leaves an editable combo box on a real X server, driven by real key events (xdotool):
// with the focus in the box's text, Tab goes to the next control and Shift+Tab to the one before, a
// shortcut of the form's menu runs its command, and the keys after Tab type into the next control,
// not into the box. The same for the framework's combo box without a skin and skinned by class,
// and for the library's combo box and extended combo box.
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "framework/vcl/comboex.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_combo_ex.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
// Xlib after the library's headers, through the fixture.
#include "tests/skin/compound/skin_on_screen.h"

namespace {

using qorvel::x11test::PumpUntil;
using qorvel::x11test::RunTool;

struct Counter : fw::TObject {
    int clicks = 0;
    void Click(fw::TObject*) { ++clicks; }
};

struct KeysCase {
    const char* name;
    bool skinned;
    // Makes the editable box on the form, with "Probe" in its text.
    std::function<fw::TWinControl*(fw::TForm*)> make;
};

// Cases are named in failures, not dumped as bytes (padding included).
void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.name;
}

template <class T>
T* Place(fw::TForm* form) {
    auto* c = new T(form);
    c->SetBounds(20, 60, 180, 24);
    c->SetParent(form);
    return c;
}

class ComboKeysOnScreen : public qorvel::x11test::SkinOnScreen,
                          public ::testing::WithParamInterface<KeysCase> {
protected:
    ComboKeysOnScreen() : SkinOnScreen(qorvel::x11test::ScreenOptions().Tools({"xdotool"})) {}
    void TearDown() override {
        if (ServerUp()) {
            form_.reset();
            manager_.reset();
        }
        SkinOnScreen::TearDown();
    }
    // Real key events from the X server, to the window with the X focus.
    static void Keys(const std::string& keys) { ASSERT_EQ(RunTool({"xdotool", "key", keys}).exitCode, 0); }
    // A real click at a point of a control's client area.
    static void ClickAt(fw::TWinControl* c, int x, int y) {
        win::POINT p{x, y};
        win::ClientToScreen(c->Handle(), &p);
        ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"})
                      .exitCode,
                  0);
    }
    // True when one of the box's windows (the box or an inner window of it) has the focus.
    static bool FocusInside(fw::TWinControl* box) {
        const win::HWND f = win::GetFocus();
        return f != nullptr && (f == box->Handle() || win::IsChild(box->Handle(), f));
    }

    std::unique_ptr<skin::TsSkinManager> manager_;
    std::unique_ptr<fw::TForm> form_;
};

TEST_P(ComboKeysOnScreen, TabShiftTabAndShortcutsLeaveTheEditableBox) {
    if (GetParam().skinned) {
        manager_ = diag::LoadDiagnostic();
        manager_->ThirdPartyLists[skin::tpComboBox]->SetText("TComboBox");
    }
    form_ = std::make_unique<fw::TForm>(nullptr);
    form_->SetBounds(100, 80, 320, 240);
    form_->SetCaption("Keys");
    Counter shortcut;
    auto* menu = new fw::TMainMenu(form_.get());
    auto* top = new fw::TMenuItem(menu);
    top->SetCaption("Skin");
    menu->Items()->Add(top);
    auto* next = new fw::TMenuItem(menu);
    next->SetCaption("Next skin");
    next->SetShortCut(fw::ShortCut(win::VK_F2, 0));
    next->OnClick = fw::TNotifyEvent(&shortcut, &Counter::Click);
    top->Add(next);
    form_->SetMenu(menu);
    auto* before = new fw::TEdit(form_.get());
    before->SetBounds(20, 20, 180, 22);
    before->SetParent(form_.get());
    fw::TWinControl* box = GetParam().make(form_.get());
    auto* after = new fw::TEdit(form_.get());
    after->SetBounds(20, 110, 180, 22);
    after->SetParent(form_.get());
    if (GetParam().skinned) new skin::TsSkinProvider(form_.get());
    form_->Show();
    ASSERT_TRUE(PumpUntil([&] { return win::x11::XWindowOf(form_->Handle()) != 0; }));
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form_->Handle()));
    auto text = [&] { return win::GetWindowTextString(box->Handle()); };
    ASSERT_EQ(text(), "Probe");

    // Into the text with a click, to its end, and a letter typed there.
    ClickAt(box, 12, 12);
    ASSERT_TRUE(PumpUntil([&] { return FocusInside(box) && win::GetFocus() != box->Handle(); }))
        << "the click gave the text part no focus";
    Keys("End");
    Keys("x");
    ASSERT_TRUE(PumpUntil([&] { return text() == "Probex"; })) << text();

    // The form's menu shortcut runs its command.
    Keys("F2");
    EXPECT_TRUE(PumpUntil([&] { return shortcut.clicks == 1; }, 10000)) << "the shortcut stayed in the box";

    // Tab goes on to the next control, and what is typed then goes there.
    Keys("Tab");
    EXPECT_TRUE(PumpUntil([&] { return win::GetFocus() == after->Handle(); }, 10000))
        << "Tab stayed in the box";
    Keys("y");
    EXPECT_TRUE(PumpUntil([&] { return after->Text() == "y" || text() != "Probex"; }, 10000));
    EXPECT_EQ(after->Text(), "y");
    EXPECT_EQ(text(), "Probex");

    // Shift+Tab from the text goes back to the control before. (The click lands away from the
    // first one, so that the two make no double click.)
    ClickAt(box, 40, 12);
    ASSERT_TRUE(PumpUntil([&] { return FocusInside(box); }));
    Keys("shift+Tab");
    EXPECT_TRUE(PumpUntil([&] { return win::GetFocus() == before->Handle(); }, 10000))
        << "Shift+Tab stayed in the box";
}

// A combo box of the framework or of the library with "Probe" chosen.
template <class T>
fw::TWinControl* ProbeBox(fw::TForm* f) {
    auto* c = Place<T>(f);
    c->Items()->Add("Probe");
    c->SetItemIndex(0);
    return c;
}

fw::TWinControl* ProbeBoxEx(fw::TForm* f) {
    auto* c = Place<skin::TsComboBoxEx>(f);
    c->ItemsEx()->AddItem("Probe", -1, -1, -1, 0, nullptr);
    c->SetItemIndex(0);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ComboKeysOnScreen,
    ::testing::Values(KeysCase{"FrameworkComboBox", false, ProbeBox<fw::TComboBox>},
                      KeysCase{"FrameworkComboBoxSkinned", true, ProbeBox<fw::TComboBox>},
                      KeysCase{"SkinnedComboBox", true, ProbeBox<skin::TsComboBox>},
                      KeysCase{"SkinnedComboBoxEx", true, ProbeBoxEx}),
    [](const ::testing::TestParamInfo<KeysCase>& p) { return std::string(p.param.name); });

}  // namespace
