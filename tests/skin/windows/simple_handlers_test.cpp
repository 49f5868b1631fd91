// The handlers of the simple window classes (statics, buttons, check boxes, group boxes, panels,
// up-down controls, track bars and size grips) on the diagnostic skin: which section and state
// paints a pixel of each control as the mouse and keys drive it, and how each gives its window back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/button.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/static.h"
#include "platform/controls/trackbar.h"
#include "platform/controls/updown.h"
#include "platform/gdi/icons.h"
#include "skin/core/common_data.h"
#include "skin/core/vcl_utils.h"
#include "skin/windows/btn_wnd.h"
#include "skin/windows/check_wnd.h"
#include "skin/windows/panel_wnd.h"
#include "skin/windows/spin_wnd.h"
#include "skin/windows/static_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Section numbers and keys of the diagnostic skin used here.
constexpr int kSpeedSmall = 18, kPanel = 27, kGroupBox = 34, kTrackBar = 39;
// Keys have to stay below 128, because Plain keeps the low seven bits of a key and drops bit 7 as
// the tile-start mark.
constexpr int kKeyColor = 0, kKeyBorder = 1, kKeyGrip = 21, kKeyBoxChecked = 22, kKeyBoxUnchecked = 23,
              kKeyBoxGrayed = 24, kKeyRadioChecked = 25;
// A piece shares one colour byte with the state (state * 16 + piece in Colour), so piece numbers
// must stay below 16. State 1 with the glyph piece 10 gives 26.
constexpr int kPieceBackground = 0, kPieceTopEdge = 2, kPieceLeftEdge = 4, kPieceGlyph = 10;

using HandlerPtr = THandlerPtr<>;

// Base of the tests here. It owns a plain popup as parent for the controls, the attached handlers
// and an optional framework panel. The handlers have to be released before the objects they are
// attached to, which is why each cleanup path starts with owned.clear().
class SimpleHandlersTest : public WindowSkinTest {
protected:
    static constexpr const char* kLinkClass = "SysLink";
    // The host starts at (60, 60), so the screen origin, where the cursor is parked, lies outside
    // it and no control is hot until a test moves the mouse.
    static constexpr int kHostX = 60, kHostY = 60, kHostW = 460, kHostH = 300;

    void SetUp() override {
        WindowSkinTest::SetUp();
        win::InitCommonControls();
        // The platform has no link control: a stand-in class of that name.
        win::WNDCLASSEX existing;
        // Registers the class only when the lookup fails, so one that already exists under this
        // name is used as it is.
        if (!win::GetClassInfoEx(nullptr, kLinkClass, &existing))
            RegisterTestClass(kLinkClass, win::WNDPROC(&win::DefWindowProc));
        host = win::CreateWindowEx(0, kClass, "host", win::WS_POPUP | win::WS_VISIBLE, kHostX, kHostY, kHostW,
                                   kHostH, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(host);
        win::SetCursorPos(0, 0);
    }
    // Releases the handlers while the panel and the host window still exist, then the panel, whose
    // parent window is the host, and leaves the rest to the base fixture. Another order would
    // leave handlers attached to things already gone.
    void TearDown() override {
        owned.clear();
        panel.reset();
        WindowSkinTest::TearDown();
    }

    // Creates a visible child of the host, with x and y in the host's client area. A failed
    // creation is recorded without stopping the test, and the null handle goes back to the caller.
    // The extended style is fixed at 0, so tests that need another one call CreateWindowEx
    // themselves.
    win::HWND Make(const char* cls, const char* text, win::DWORD style, int x, int y, int w, int h) {
        win::HWND c = win::CreateWindowEx(0, cls, text, win::WS_CHILD | win::WS_VISIBLE | style, x, y, w, h,
                                          host, nullptr, nullptr, nullptr);
        EXPECT_NE(c, nullptr) << cls;
        return c;
    }
    // Attaches a handler of type T without common data and keeps it in owned. The returned pointer
    // is borrowed and is good only until owned is cleared.
    template <class T>
    T* Skin(win::HWND h, const std::string& section) {
        T* t = TmvMainWnd::Create<T>(h, nullptr, manager.get(), section, false);
        owned.emplace_back(t);
        return t;
    }
    // Paints before it returns (RDW_UPDATENOW), so a pixel read right afterwards shows the new
    // state. The controls are children with frames of their own, hence RDW_ALLCHILDREN and
    // RDW_FRAME; Pump then delivers what the painting has queued.
    void Repaint() {
        win::RedrawWindow(host, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
        Pump();
    }

public:
    // Public because the lambdas of the state test call it through a SimpleHandlersWindow
    // reference, and C++ does not let a derived test class reach a protected member that way. The
    // offset counts from the window's outer corner: point (5, 5) of a button at (10, 10) in the
    // host is (75, 75) on the screen.
    win::POINT Screen(win::HWND h, int x, int y) const {
        win::RECT r;
        win::GetWindowRect(h, &r);
        return win::POINT{r.left + x, r.top + y};
    }

protected:
    win::HWND host = nullptr;
    // Clearing this vector is how the tests detach their handlers. A test whose form or common
    // data is a local variable must clear it before it returns, since TearDown runs after those
    // locals are gone.
    std::vector<HandlerPtr> owned;
    std::unique_ptr<fw::TPanel> panel;
};

// The key of a pixel without its tile-start mark.
DiagPixel Plain(DiagPixel p) {
    // Clears bit 7, so that a pixel at the start of a tile compares equal to any other pixel of
    // the same piece: key 129 becomes 1.
    p.key &= 127;
    return p;
}

// The test window: every simple control, each with its handler.
struct Controls {
    win::HWND push, def, check, tri, radio, group, label, spin, track, grip;
    // Borrowed from the fixture's panel member, so it dangles once that is reset.
    fw::TPanel* panel;
};

// Adds a full set of skinned controls to the host. Build has to be called by the test itself, and
// before a second call the handlers, the panel data and the panel of the first must be released in
// that order.
class SimpleHandlersWindow : public SimpleHandlersTest {
protected:
    // Creates the native windows first, then the framework panel with its data, and attaches the
    // handlers last, when each has a handle to take over. The rectangles do not overlap, so a
    // probed pixel belongs to one control: the group box ends at y 150, for instance, and the
    // panel starts at 170.
    Controls Build() {
        Controls c{};
        c.push = Make("Button", "Push", win::BS_PUSHBUTTON, 10, 10, 90, 26);
        c.def = Make("Button", "Default", win::BS_DEFPUSHBUTTON, 110, 10, 90, 26);
        c.check = Make("Button", "Check", win::BS_AUTOCHECKBOX, 10, 50, 100, 20);
        c.radio = Make("Button", "Radio", win::BS_AUTORADIOBUTTON, 120, 50, 100, 20);
        c.tri = Make("Button", "Three states", win::BS_AUTO3STATE, 230, 160, 120, 20);
        c.group = Make("Button", "Group", win::BS_GROUPBOX, 10, 80, 160, 70);
        c.label = Make("Static", "Label", win::SS_LEFT, 230, 10, 80, 20);
        c.spin = Make(win::UPDOWN_CLASS, "", 0, 230, 50, 20, 40);
        c.track = Make(win::TRACKBAR_CLASS, "", win::TBS_AUTOTICKS, 200, 100, 160, 40);
        c.grip = Make("ScrollBar", "", win::SBS_SIZEGRIP, 420, 260, 20, 20);
        panel = std::make_unique<fw::TPanel>(nullptr);
        // The host is a bare window and not a framework control, so the panel is parented by
        // handle. HandleNeeded then makes the window that the panel's handler is attached to
        // further down.
        panel->SetParentWindow(host);
        panel->SetBounds(10, 170, 150, 60);
        panel->SetCaption("Panel");
        panel->HandleNeeded();
        panel->Show();
        c.panel = panel.get();
        // The panel is the one control here whose handler gets common data; the others are given
        // null. The handler receives a plain pointer, so this object has to outlive it.
        panelData = std::make_unique<TsCommonData>(panel.get(), true);
        panelData->HostControl = panel.get();
        Skin<TmvBtnWnd>(c.push, "");
        Skin<TmvBtnWnd>(c.def, "");
        Skin<TmvCheckBoxWnd>(c.check, "");
        Skin<TmvCheckBoxWnd>(c.radio, "");
        Skin<TmvCheckBoxWnd>(c.tri, "");
        Skin<TmvGroupBoxWnd>(c.group, "");
        // The section named here decides what the test expects: CHECKBOX makes the label show
        // kCheckBox, and in the same way the up-down control shows kSpeedSmall and the track bar
        // kTrackBar.
        Skin<TmvStaticWnd>(c.label, "CHECKBOX");
        Skin<TmvSpinWnd>(c.spin, "SPEEDBUTTON_SMALL");
        Skin<TmvTrackWnd>(c.track, "TRACKBAR");
        Skin<TmvSizerWnd>(c.grip, "");
        owned.emplace_back(
            TmvMainWnd::Create<TmvPanelWnd>(panel->Handle(), panelData.get(), manager.get(), "", false));
        Repaint();
        return c;
    }
    // The panel's handler was created with a pointer to panelData, so it goes first. The base
    // TearDown then finds owned empty and frees the panel.
    void TearDown() override {
        owned.clear();
        panelData.reset();
        SimpleHandlersTest::TearDown();
    }
    std::unique_ptr<TsCommonData> panelData;
};

// A colour mixed as a disabled control's image is: 40 % of the image over the parent's fill colour.
win::COLORREF Dimmed(win::COLORREF image, win::COLORREF fill) {
    // The difference is taken in int and may be negative, and the result is rounded to the nearest
    // value: an image value of 0 over a fill of 200 gives (0 - 200) * 0.4 + 200 = 120.
    auto mix = [](int c, int f) { return static_cast<win::BYTE>(std::lround((c - f) * 0.4 + f)); };
    return win::RGB(mix(win::GetRValue(image), win::GetRValue(fill)),
                    mix(win::GetGValue(image), win::GetGValue(fill)),
                    mix(win::GetBValue(image), win::GetBValue(fill)));
}
// Builds the colour that stands for a diagnostic pixel: section in red, state and piece in green,
// key in blue. A track bar's normal background is (39, 0, 0); the left border of a hot button has
// 1 * 16 + 4 = 20 in green and 1 in blue.
win::COLORREF Colour(DiagPixel p) {
    return win::RGB(static_cast<win::BYTE>(p.section), static_cast<win::BYTE>(p.state * 16 + p.piece),
                    static_cast<win::BYTE>(p.key));
}

// Each control in each state it can show, driven by injected mouse and keys: the decoded section
// and state of one pixel inside it (the key without its tile-start mark).
TEST_F(SimpleHandlersWindow, ControlStatesPaintTheirSection) {
    // The control is picked by a function because each row builds its windows anew, so no handle
    // is known when the table is made. The drive step also gets the fixture, which it needs to
    // turn window offsets into screen points.
    struct Case {
        const char* name;
        std::function<win::HWND(const Controls&)> control;
        std::function<void(SimpleHandlersWindow&, win::HWND)> drive;
        win::POINT probe;
        DiagPixel expected;
    };
    auto none = [](SimpleHandlersWindow&, win::HWND) {};
    auto hover = [](SimpleHandlersWindow& t, win::HWND h) { MoveMouse(t.Screen(h, 5, 5)); };
    // Leaves the mouse button down so that the pressed state can be read; the loop releases it
    // after the probe.
    auto press = [](SimpleHandlersWindow& t, win::HWND h) {
        MoveMouse(t.Screen(h, 5, 5));
        MouseDown(t.Screen(h, 5, 5));
    };
    auto focus = [](SimpleHandlersWindow&, win::HWND h) {
        win::SetFocus(h);
        Pump();
    };
    auto click = [](SimpleHandlersWindow& t, win::HWND h) {
        MoveMouse(t.Screen(h, 5, 5));
        Click(t.Screen(h, 5, 5));
    };
    // Key input goes to the focused window, so the focus is set first. On the automatic check box
    // one press turns unchecked into checked.
    auto space = [](SimpleHandlersWindow&, win::HWND h) {
        win::SetFocus(h);
        PressKey(win::VK_SPACE);
    };
    auto push = [](const Controls& c) { return c.push; };
    auto def = [](const Controls& c) { return c.def; };
    auto check = [](const Controls& c) { return c.check; };
    auto radio = [](const Controls& c) { return c.radio; };
    auto spin = [](const Controls& c) { return c.spin; };
    auto track = [](const Controls& c) { return c.track; };
    // Buttons are probed on their left border (away from the caption and its glow).
    const win::POINT btn{2, 13}, glyph{4, 10};
    // For push buttons 0 is normal, 1 hot, focused or default, and 2 pressed. The up-down control
    // is 20 by 40, so y 1 lies in its first half and y 38 in its second, and hovering at (5, 5)
    // lights the first half alone. Its normal state has no border, which is why the same pixel
    // (10, 1) expects the background when normal and the top edge when hot or pressed.
    const Case cases[] = {
        {"static",
         [](const Controls& c) { return c.label; },
         none,
         {70, 2},
         Diag(kCheckBox, 0, kPieceBackground, kKeyColor)},
        {"push button normal", push, none, btn, Diag(kButton, 0, kPieceLeftEdge, kKeyBorder)},
        {"push button hot", push, hover, btn, Diag(kButton, 1, kPieceLeftEdge, kKeyBorder)},
        {"push button pressed", push, press, btn, Diag(kButton, 2, kPieceLeftEdge, kKeyBorder)},
        {"push button focused", push, focus, btn, Diag(kButton, 1, kPieceLeftEdge, kKeyBorder)},
        {"default button normal", def, none, btn, Diag(kButton, 1, kPieceLeftEdge, kKeyBorder)},
        {"check box unchecked", check, none, glyph, Diag(kGlobalInfo, 0, kPieceGlyph, kKeyBoxUnchecked)},
        {"check box hot", check, hover, glyph, Diag(kGlobalInfo, 1, kPieceGlyph, kKeyBoxUnchecked)},
        {"check box indeterminate", [](const Controls& c) { return c.tri; },
         [](SimpleHandlersWindow&, win::HWND h) {
             // The third state is set by message and not by clicking, so the box has neither mouse
             // nor focus and its glyph stays in state 0.
             win::SendMessage(h, win::BM_SETCHECK, win::BST_INDETERMINATE, 0);
         },
         glyph, Diag(kGlobalInfo, 0, kPieceGlyph, kKeyBoxGrayed)},
        {"check box body", check, none, {60, 2}, Diag(kCheckBox, 0, kPieceBackground, kKeyColor)},
        {"check box clicked (focused)", check, click, glyph,
         Diag(kGlobalInfo, 1, kPieceGlyph, kKeyBoxChecked)},
        {"check box space key (focused)", check, space, glyph,
         Diag(kGlobalInfo, 1, kPieceGlyph, kKeyBoxChecked)},
        {"radio button clicked (focused)", radio, click, glyph,
         Diag(kGlobalInfo, 1, kPieceGlyph, kKeyRadioChecked)},
        {"group box frame",
         [](const Controls& c) { return c.group; },
         none,
         {1, 40},
         Diag(kGroupBox, 0, kPieceLeftEdge, kKeyBorder)},
        {"group box caption band",
         [](const Controls& c) { return c.group; },
         none,
         {150, 1},
         Diag(kGlobalInfo, 0, kPieceBackground, kKeyColor)},
        {"panel",
         [](const Controls& c) { return c.panel->Handle(); },
         none,
         {1, 30},
         Diag(kPanel, 0, kPieceLeftEdge, kKeyBorder)},
        {"up-down normal", spin, none, {10, 1}, Diag(kSpeedSmall, 0, kPieceBackground, kKeyColor)},
        {"up-down hot first half", spin, hover, {10, 1}, Diag(kSpeedSmall, 1, kPieceTopEdge, kKeyBorder)},
        {"up-down hot, second half normal",
         spin,
         hover,
         {10, 38},
         Diag(kSpeedSmall, 0, kPieceBackground, kKeyColor)},
        {"up-down pressed", spin, press, {10, 1}, Diag(kSpeedSmall, 2, kPieceTopEdge, kKeyBorder)},
        {"track bar normal", track, none, {2, 2}, Diag(kTrackBar, 0, kPieceBackground, kKeyColor)},
        {"track bar thumb pressed",
         track,
         [](SimpleHandlersWindow& t, win::HWND h) {
             // The thumb's place is asked from the control, so the press hits its centre wherever
             // the control has put it. The probe stays in the far corner at (2, 2): pressing the
             // thumb changes the state of the whole background.
             win::RECT r{};
             win::SendMessage(h, win::TBM_GETTHUMBRECT, 0, reinterpret_cast<win::LPARAM>(&r));
             MouseDown(t.Screen(h, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
         },
         {2, 2},
         Diag(kTrackBar, 1, kPieceBackground, kKeyColor)},
        {"size grip",
         [](const Controls& c) { return c.grip; },
         none,
         {16, 16},
         Diag(kGlobalInfo, 0, kPieceGlyph, kKeyGrip)},
    };
    // Each row gets a new host and a new set of controls, so focus, check marks and pressed
    // buttons of one row cannot leak into the next and the rows may stand in any order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls ctl = Build();
        win::HWND h = c.control(ctl);
        c.drive(*this, h);
        Pump();
        EXPECT_EQ(Plain(At(h, c.probe.x, c.probe.y)), c.expected);
        // Ends the press of the rows that left the button down, and must come while the window
        // still exists. The other rows get a release without a press. Moving the cursor out of the
        // host then keeps the next set of controls from starting hot.
        MouseUp(Screen(h, 5, 5));
        MoveMouse(win::POINT{0, 0});
        // Same order as in TearDown: handlers, then the data the panel's handler points to, then
        // the panel itself.
        owned.clear();
        panelData.reset();
        panel.reset();
        // The host is left out here and destroyed last, because destroying it takes its child
        // controls along. The list is emptied afterwards, since its handles are dead.
        for (win::HWND w : windows)
            if (w != host) win::DestroyWindow(w);
        win::DestroyWindow(host);
        windows.clear();
        host = win::CreateWindowEx(0, kClass, "host", win::WS_POPUP | win::WS_VISIBLE, kHostX, kHostY, kHostW,
                                   kHostH, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(host);
    }
}

// A disabled control keeps 40 % of its image over the parent's plain background.
TEST_F(SimpleHandlersWindow, DisabledControlsAreDimmedTowardTheParentColour) {
    Controls ctl = Build();
    // The host has no handler of its own, so the colour mixed in is the manager's global colour
    // and not a skinned image.
    const win::COLORREF fill = static_cast<win::COLORREF>(fw::ColorToRGB(manager->GetGlobalColor()));
    struct Case {
        const char* name;
        win::HWND h;
        win::POINT probe;
        DiagPixel enabled;
    };
    for (const Case& c :
         {Case{"push button", ctl.push, {2, 13}, Diag(kButton, 0, kPieceLeftEdge, kKeyBorder)},
          Case{"check box", ctl.check, {60, 2}, Diag(kCheckBox, 0, kPieceBackground, kKeyColor)},
          Case{"track bar", ctl.track, {2, 2}, Diag(kTrackBar, 0, kPieceBackground, kKeyColor)}}) {
        SCOPED_TRACE(c.name);
        // Checks the enabled look first, so that the expected mix below starts from a colour the
        // control has really shown.
        EXPECT_EQ(Plain(At(c.h, c.probe.x, c.probe.y)), c.enabled);
        win::EnableWindow(c.h, win::FALSE);
        Repaint();
        // The raw colour is read here, because a mixed colour no longer decodes to a section and
        // state. A red of 39 over a fill of 200, for example, becomes 135.6, rounded to 136, which
        // is no section number of the track bar.
        const win::COLORREF got = WindowPixel(c.h, c.probe.x, c.probe.y);
        const win::COLORREF want = Dimmed(Colour(c.enabled), fill);
        // One step of tolerance per channel allows for the painting code rounding the mix
        // differently from Dimmed.
        EXPECT_NEAR(win::GetRValue(got), win::GetRValue(want), 1);
        EXPECT_NEAR(win::GetGValue(got), win::GetGValue(want), 1);
        EXPECT_NEAR(win::GetBValue(got), win::GetBValue(want), 1);
    }
}

// Every handler gives its window back as it found it: procedure, styles and no handler property;
// also when the window is destroyed first (the handler then detaches itself and is freed later).
TEST_F(SimpleHandlersTest, EachHandlerDetachesCleanly) {
    using Attach = std::function<TmvMainWnd*(win::HWND, TsSkinManager*)>;
    // Wraps the creation of one handler type in a common function type, so that the table can hold
    // different handler classes. The tag is an empty type_identity that carries the type alone; no
    // handler is made until the returned function is called.
    auto as = [](const char* section, auto tag) -> Attach {
        using T = typename decltype(tag)::type;
        // Captures the section as a pointer, which holds because the table passes string literals.
        return [section](win::HWND h, TsSkinManager* m) -> TmvMainWnd* {
            return TmvMainWnd::Create<T>(h, nullptr, m, section, false);
        };
    };
    struct Case {
        const char* name;
        const char* cls;
        win::DWORD style;
        win::DWORD exStyle;
        Attach attach;
    };
    const Case cases[] = {
        {"static", "Static", win::SS_LEFT, 0, as("CHECKBOX", std::type_identity<TmvStaticWnd>{})},
        {"edge", "Static", win::SS_BITMAP, win::WS_EX_STATICEDGE,
         as("EDIT", std::type_identity<TmvEdgeWnd>{})},
        {"icon", "Static", win::SS_ICON, 0, as("CHECKBOX", std::type_identity<TmvIconWnd>{})},
        {"link", kLinkClass, 0, 0, as("CHECKBOX", std::type_identity<TmvLinkWnd>{})},
        {"push button", "Button", win::BS_PUSHBUTTON, 0, as("", std::type_identity<TmvBtnWnd>{})},
        {"bitmap button", "Button", win::BS_PUSHBUTTON, 0, as("", std::type_identity<TmvBitBtnWnd>{})},
        {"check box", "Button", win::BS_AUTOCHECKBOX, 0, as("", std::type_identity<TmvCheckBoxWnd>{})},
        {"group box", "Button", win::BS_GROUPBOX, 0, as("", std::type_identity<TmvGroupBoxWnd>{})},
        {"embedded page", kClass, 0, 0, as("CHECKBOX", std::type_identity<TmvTransPanelWnd>{})},
        {"dialog panel", kClass, 0, 0, as("", std::type_identity<TmvDlgPanelWnd>{})},
        {"up-down", win::UPDOWN_CLASS, 0, 0, as("SPEEDBUTTON_SMALL", std::type_identity<TmvSpinWnd>{})},
        {"track bar", win::TRACKBAR_CLASS, win::TBS_AUTOTICKS, 0,
         as("TRACKBAR", std::type_identity<TmvTrackWnd>{})},
        {"size grip", "ScrollBar", win::SBS_SIZEGRIP, 0, as("", std::type_identity<TmvSizerWnd>{})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both orders of ending are tried on a fresh window each: handler first, then window, and
        // the reverse.
        for (bool destroyFirst : {false, true}) {
            SCOPED_TRACE(destroyFirst ? "window destroyed first" : "detached while alive");
            win::HWND h =
                win::CreateWindowEx(c.exStyle, c.cls, "Text", win::WS_CHILD | win::WS_VISIBLE | c.style, 10,
                                    10, 120, 40, host, nullptr, nullptr, nullptr);
            ASSERT_NE(h, nullptr);
            // The procedure and both style words are recorded before the handler is attached, as
            // the reference for the comparison after it has gone.
            const win::WNDPROC proc = win::GetWindowProc(h);
            const auto style = win::GetWindowLongPtr(h, win::GWL_STYLE);
            const auto exStyle = win::GetWindowLongPtr(h, win::GWL_EXSTYLE);
            // This handler is not put into owned, so each of the two branches below has to free it
            // with DestroyHandler.
            TmvMainWnd* handler = c.attach(h, manager.get());
            EXPECT_EQ(win::GetProp(h, kHandlerProp), static_cast<win::HANDLE>(handler));
            EXPECT_NE(win::GetWindowProc(h), proc);
            EXPECT_TRUE(GetBoolMsg(h, SKC_ISSKINNED));
            // Lets the handler paint once while attached, so the checks afterwards cover a handler
            // that has been at work and not just one attached and removed.
            Repaint();
            if (destroyFirst) {
                win::DestroyWindow(h);
                // With the window gone there are no styles or procedure left to compare. What
                // counts is that the handler knows it is detached; its object still exists and is
                // freed by the next line.
                EXPECT_TRUE(handler->Detached());
                TmvMainWnd::DestroyHandler(handler);
                continue;
            }
            // The handler pointer is dead after this call, so the remaining checks ask the window
            // alone.
            TmvMainWnd::DestroyHandler(handler);
            EXPECT_EQ(win::GetWindowProc(h), proc);
            EXPECT_EQ(win::GetWindowLongPtr(h, win::GWL_STYLE), style);
            EXPECT_EQ(win::GetWindowLongPtr(h, win::GWL_EXSTYLE), exStyle);
            EXPECT_EQ(win::GetProp(h, kHandlerProp), nullptr);
            EXPECT_FALSE(GetBoolMsg(h, SKC_ISSKINNED));
            Repaint();  // the window paints natively again
            win::DestroyWindow(h);
        }
    }
}

// A visible button changes its text with drawing off and is painted once afterwards; a hidden one
// only takes the text.
TEST_F(SimpleHandlersTest, TextChangesRepaintVisibleButtonsOnce) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "hidden");
        win::HWND b = Make("Button", "Before", win::BS_PUSHBUTTON, 10, 10, 90, 26);
        if (!visible) win::ShowWindow(b, win::SW_HIDE);
        TmvBtnWnd* handler = Skin<TmvBtnWnd>(b, "");
        // Uses up the paint that is still due from creation, so that it is not counted against the
        // text change.
        Repaint();
        bool seenHidden = false;
        const win::WNDPROC saved = handler->PrevWndProc;
        // Looks at the window while the handler's procedure passes the text on.
        win::WNDPROC inner =
            win::MakeWndProc([&seenHidden, saved](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
                // Turning drawing off with WM_SETREDRAW clears the visible style on this platform,
                // so IsWindowVisible gives false for a visible button whose drawing is off as well
                // as for a hidden one. One check thus serves both rounds.
                if (m == win::WM_SETTEXT) seenHidden = !win::IsWindowVisible(w);
                return win::CallWindowProc(saved, w, m, wp, lp);
            });
        // Put beneath the handler, not on top of it: the window keeps the handler's procedure, and
        // the probe sees WM_SETTEXT at the moment the handler passes it on.
        handler->PrevWndProc = inner;
        spy->Watch(b);
        spy->Clear();
        win::SetWindowText(b, "After");
        // A paint request waits until messages are fetched, so the count below is meaningful only
        // after this.
        Pump();
        EXPECT_EQ(handler->Caption, "After");
        EXPECT_EQ(spy->Count(b, win::WM_PAINT), visible ? 1 : 0);
        EXPECT_EQ(seenHidden, true) << "drawing is off (or the button hidden) while the text changes";
        // The handler must stop using the probe before the probe is retired, as it goes on
        // forwarding messages until TearDown.
        handler->PrevWndProc = saved;
        win::RetireWndProc(inner, saved);
    }
}

// Tags are removed by exact match, upper case only: "<A>a</A><A>b</A>" loses both pairs and leaves
// "ab", while "<a>lower</a>" comes back unchanged. Text without tags and empty text pass through.
TEST_F(SimpleHandlersTest, LinkTextLosesItsAnchorTags) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c :
         {Case{"plain", "plain"}, Case{"see <A>the page</A> now", "see the page now"},
          Case{"<A>a</A><A>b</A>", "ab"}, Case{"<a>lower</a>", "<a>lower</a>"}, Case{"", ""}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(StripAnchorTags(c.in), c.out);
    }
}

// In these rows a lowered or raised outer bevel with the opposite inner one gives GROUPBOX; with
// no inner bevel it gives PANEL_LOW or PANEL. The border decides when both bevels are none:
// PANEL_LOW with it, CHECKBOX without. A raised pair with a border stays PANEL, and an outer
// bvSpace gives CHECKBOX although its inner bevel is lowered.
TEST_F(SimpleHandlersTest, PanelSectionFollowsTheBevels) {
    struct Case {
        int outer, inner;
        bool border;
        const char* section;
    };
    for (const Case& c :
         {Case{fw::bvLowered, fw::bvRaised, false, "GROUPBOX"},
          Case{fw::bvLowered, fw::bvNone, false, "PANEL_LOW"},
          Case{fw::bvRaised, fw::bvLowered, false, "GROUPBOX"},
          Case{fw::bvRaised, fw::bvNone, false, "PANEL"}, Case{fw::bvRaised, fw::bvRaised, true, "PANEL"},
          Case{fw::bvNone, fw::bvNone, true, "PANEL_LOW"}, Case{fw::bvNone, fw::bvNone, false, "CHECKBOX"},
          Case{fw::bvSpace, fw::bvLowered, false, "CHECKBOX"}}) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(PanelSection(c.outer, c.inner, c.border), c.section);
    }
}

// A labelled static that takes the keyboard or has a static edge keeps its native look.
TEST_F(SimpleHandlersTest, StaticsThatTakeFocusOrHaveAnEdgeStayNative) {
    // One row has the tab stop and the other the edge, so each reason is shown to be enough by
    // itself.
    for (auto [style, ex] :
         {std::pair<win::DWORD, win::DWORD>{win::WS_TABSTOP, 0}, {0, win::WS_EX_STATICEDGE}}) {
        win::HWND h = win::CreateWindowEx(ex, "Static", "Label", win::WS_CHILD | win::WS_VISIBLE | style, 10,
                                          10, 80, 20, host, nullptr, nullptr, nullptr);
        Skin<TmvStaticWnd>(h, "CHECKBOX");
        Repaint();
        // The handler was given the CHECKBOX section, so that section would show here if it had
        // painted. The point lies near the right end of the 80-pixel window.
        EXPECT_NE(At(h, 70, 10).section, kCheckBox);
    }
}

// A track bar that reports fewer than two ticks draws no ticks (there is no spacing to divide).
TEST_F(SimpleHandlersTest, TrackBarWithFewerThanTwoTicksDrawsNone) {
    win::HWND t = Make(win::TRACKBAR_CLASS, "", win::TBS_AUTOTICKS, 10, 10, 160, 40);
    TmvTrackWnd* handler = Skin<TmvTrackWnd>(t, "TRACKBAR");
    // The ordinary case comes first: at least two ticks, with one array entry for each. Without
    // it, the empty array below could just as well come from a control that has no ticks.
    ASSERT_GE(handler->TickCount(), 2);
    EXPECT_EQ(static_cast<int>(handler->TicksArray().size()), handler->TickCount());
    // Taken after the handler was attached, so this is the procedure in place with the handler
    // working. The replacement goes on top of it and answers the tick query before the handler or
    // the control sees it.
    win::WNDPROC under = win::GetWindowProc(t);
    win::WNDPROC one = win::MakeWndProc([under](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
        if (m == win::TBM_GETNUMTICS) return static_cast<win::LRESULT>(1);
        return win::CallWindowProc(under, w, m, wp, lp);
    });
    win::SetWindowProc(t, one);
    EXPECT_TRUE(handler->TicksArray().empty());
    Repaint();
    // Leaving out the ticks must not stop the rest of the painting, so the background is still
    // expected.
    EXPECT_EQ(Plain(At(t, 2, 2)), Diag(kTrackBar, 0, kPieceBackground, kKeyColor));
    // The former procedure goes back before the replacement is retired, so that at TearDown the
    // handler finds the window as it had set it up.
    win::SetWindowProc(t, under);
    win::RetireWndProc(one, under);
}

// The cache builder shared by the handlers dims a disabled host control: 40 % of its image kept
// over its parent's background (here the form's skinned image).
TEST_F(SimpleHandlersTest, CacheOfADisabledHostControlIsDimmed) {
    auto form = std::make_unique<fw::TForm>(nullptr);
    form->SetBounds(40, 40, 300, 200);
    auto* text = new fw::TStaticText(form.get());
    text->SetParent(form.get());
    text->SetBounds(10, 10, 120, 20);
    text->SetCaption("Text");
    // Declared after the form and therefore destroyed before it. Both are locals, so the handler
    // that uses them is released at the end of the test body.
    TsCommonData data(text, true);
    data.HostControl = text;
    form->Show();
    owned.emplace_back(
        TmvMainWnd::Create<TmvStaticWnd>(text->Handle(), &data, manager.get(), "CHECKBOX", false));
    // Repaint covers the host and its children; this form is a separate top-level window and needs
    // its own redraw.
    const auto paint = [&] {
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        Pump();
    };
    paint();
    const DiagPixel enabled = Diag(kCheckBox, 0, kPieceBackground, kKeyColor);
    EXPECT_EQ(Plain(At(text->Handle(), 100, 2)), enabled);
    // The form's background next to the control, as it lies under it.
    const win::COLORREF under = ClientPixel(form->Handle(), 111, 37);
    ASSERT_EQ(Decode(under).section, 2) << "the form shows its own section around the control";
    text->SetEnabled(false);
    paint();
    const win::COLORREF got = WindowPixel(text->Handle(), 100, 2), want = Dimmed(Colour(enabled), under);
    EXPECT_NEAR(win::GetRValue(got), win::GetRValue(want), 1);
    EXPECT_NEAR(win::GetGValue(got), win::GetGValue(want), 1);
    EXPECT_NEAR(win::GetBValue(got), win::GetBValue(want), 1);
    // Must come before the locals data and form are destroyed, as the handler holds on to both the
    // control's window and its data.
    owned.clear();
}

// A framework button skinned through its handler is default by its window style, as the framework
// gives it (BS_DEFPUSHBUTTON for Default, only the button-type bits count): the default one shows the
// hot image while the focus is elsewhere, the other the plain one.
TEST_F(SimpleHandlersTest, FrameworkDefaultButtonPaintsAsDefault) {
    auto form = std::make_unique<fw::TForm>(nullptr);
    form->SetBounds(40, 40, 300, 200);
    // Gives the focus a place other than the two buttons. A focused button shows state 1 too, so
    // with the focus on a button the test could not tell default from focused.
    auto* edit = new fw::TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 100, 100, 24);
    struct Case {
        const char* name;
        bool isDefault;
        int state;
    };
    const Case cases[] = {{"default", true, 1}, {"plain", false, 0}};
    // Held through pointers, so the addresses handed to the handlers stay the same when the vector
    // grows.
    std::vector<std::unique_ptr<TsCommonData>> data;
    std::vector<fw::TButton*> buttons;
    for (const Case& c : cases) {
        auto* b = new fw::TButton(form.get());
        b->SetParent(form.get());
        // The size is read before the button is added, which puts the first at x 10 and the second
        // at x 110.
        b->SetBounds(10 + 100 * static_cast<int>(buttons.size()), 10, 90, 26);
        b->SetDefault(c.isDefault);
        buttons.push_back(b);
    }
    form->Show();
    edit->SetFocus();
    // Runs after the form is shown and the edit has the focus, so the handlers take over windows
    // whose default style is already settled.
    for (fw::TButton* b : buttons) {
        data.push_back(std::make_unique<TsCommonData>(b, true));
        data.back()->HostControl = b;
        owned.emplace_back(
            TmvMainWnd::Create<TmvBtnWnd>(b->Handle(), data.back().get(), manager.get(), "", false));
    }
    win::RedrawWindow(form->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    Pump();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_NE(win::GetFocus(), buttons[i]->Handle());
        // The low four bits hold the button type; the mask drops the other style bits, which would
        // make the comparison fail.
        EXPECT_EQ(static_cast<win::DWORD>(win::GetWindowLongPtr(buttons[i]->Handle(), win::GWL_STYLE)) & 0xF,
                  cases[i].isDefault ? win::BS_DEFPUSHBUTTON : win::BS_PUSHBUTTON);
        // The left border, away from the caption and its glow.
        EXPECT_EQ(Plain(At(buttons[i]->Handle(), 2, 13)),
                  Diag(kButton, cases[i].state, kPieceLeftEdge, kKeyBorder));
    }
    // The handlers point into data and sit on the form's buttons, and both are gone before
    // TearDown would clear the list.
    owned.clear();
}

// An icon static without an icon shows nothing of the skin; a bitmap larger than its static is
// clipped to the window; a group-box caption wider than its window ends one pixel inside it.
TEST_F(SimpleHandlersTest, ImagesAndCaptionsStayInsideTheirWindow) {
    win::HWND icon = Make("Static", "", win::SS_ICON, 10, 10, 32, 32);
    Skin<TmvIconWnd>(icon, "CHECKBOX");
    win::HWND picture = Make("Static", "", win::SS_BITMAP, 60, 10, 20, 20);
    win::HDC screen = win::GetDC(nullptr);
    // Made compatible with the screen and not with the memory DC below: a new memory DC is
    // monochrome, and a bitmap made from it would lose the blue.
    win::HBITMAP bmp = win::CreateCompatibleBitmap(screen, 40, 40);
    win::ReleaseDC(nullptr, screen);
    {
        win::HDC mem = win::CreateCompatibleDC(nullptr);
        win::HGDIOBJ old = win::SelectObject(mem, bmp);
        win::HBRUSH blue = win::CreateSolidBrush(win::RGB(0, 0, 255));
        win::RECT all{0, 0, 40, 40};
        win::FillRect(mem, &all, blue);
        win::DeleteObject(blue);
        // A bitmap can be selected into one DC at a time, so it is released here before the static
        // and its handler use it.
        win::SelectObject(mem, old);
        win::DeleteDC(mem);
    }
    // The image is set before the handler is attached, so the handler meets a static that already
    // has its bitmap.
    win::SendMessage(picture, win::STM_SETIMAGE, win::IMAGE_BITMAP, reinterpret_cast<win::LPARAM>(bmp));
    auto* pictureHandler = Skin<TmvIconWnd>(picture, "CHECKBOX");
    win::HWND group =
        Make("Button", "A caption far wider than its group box", win::BS_GROUPBOX, 100, 10, 60, 50);
    auto* groupHandler = Skin<TmvGroupBoxWnd>(group, "");
    Repaint();
    EXPECT_NE(At(icon, 16, 16).section, kCheckBox);
    EXPECT_TRUE(pictureHandler->ShowsBitmap);
    // This is the last pixel of the 20 by 20 static. The image is 40 wide, so the blue must reach
    // the edge, while the copy checked below keeps its full width: the clipping happens in drawing
    // and not by shrinking the image.
    EXPECT_EQ(WindowPixel(picture, 19, 19), win::RGB(0, 0, 255));
    ASSERT_NE(pictureHandler->ImageCopy, nullptr);
    EXPECT_EQ(pictureHandler->ImageCopy->Width(), 40);
    // The extent is set by hand to the window's 60 by 50, so that the caption limit is computed
    // from a known size: 60 - 1 = 59.
    groupHandler->WndExtent = win::SIZE{60, 50};
    EXPECT_EQ(groupHandler->CaptionRect().right, 60 - 1);
    // The handlers go before the bitmap is deleted, because the static still shows it.
    owned.clear();
    win::DeleteObject(bmp);
}

}  // namespace
}  // namespace qorvel::test
