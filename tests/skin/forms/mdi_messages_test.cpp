// A skinned MDI parent keeps its menu line in step with its children: a maximized child's icon and
// buttons appear there when the child is maximized by a system command and go away when it is
// restored, minimized or closed; the buttons there act on the active child. Also the mouse wheel
// that a form leaves unanswered reaching the skinned scroll box under the mouse.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/typinfo.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/effects.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/mdi.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

// An MDI child that is freed when it closes.
class Child : public fw::TForm {
    FW_CLASS(Child, fw::TForm)
public:
    explicit Child(fw::TComponent* owner) : fw::TForm(owner) {
        SetFormStyle(fw::fsMDIChild);
        OnClose = fw::TCloseEvent(this, &Child::FreeOnClose);
    }
    void FreeOnClose(fw::TObject*, fw::TCloseAction& action) { action = fw::caFree; }
};

// An opaque icon of one colour.
win::HICON SolidIcon(int size, win::COLORREF colour) {
    const win::HDC screen = win::GetDC(nullptr);
    const win::HBITMAP bits = win::CreateCompatibleBitmap(screen, size, size);
    const win::HBITMAP mask = win::CreateBitmap(size, size, 1, 1, nullptr);
    const win::HDC dc = win::CreateCompatibleDC(screen);
    win::ReleaseDC(nullptr, screen);
    const win::HGDIOBJ old = win::SelectObject(dc, bits);
    const win::HBRUSH brush = win::CreateSolidBrush(colour);
    const win::RECT r{0, 0, size, size};
    win::FillRect(dc, &r, brush);
    win::DeleteObject(brush);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    win::ICONINFO ii;
    ii.hbmColor = bits;
    ii.hbmMask = mask;
    const win::HICON icon = win::CreateIconIndirect(&ii);
    win::DeleteObject(bits);
    win::DeleteObject(mask);
    return icon;
}

class MdiMessagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fw::InitApplicationObjects();
        sm_ = diag::LoadDiagnostic().release();
    }
    static void TearDownTestSuite() {
        delete sm_;
        sm_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(sm_, nullptr);
        sm_->SetSkinnedPopups(true);
        savedMain_ = fw::Application->MainForm();
        parent_ = new fw::TForm(fw::Application);
        parent_->SetFormStyle(fw::fsMDIForm);
        parent_->SetBounds(20, 20, 560, 420);
        auto* bar = new fw::TMainMenu(parent_);
        for (const char* caption : {"&File", "&Window"}) {
            auto* item = new fw::TMenuItem(bar);
            item->SetCaption(caption);
            auto* sub = new fw::TMenuItem(bar);
            sub->SetCaption(std::string(caption) + " item");
            item->Add(sub);
            bar->Items()->Add(item);
        }
        parent_->SetMenu(bar);
        parent_->SetWindowMenu(bar->Items()->Items(1));
        fw::Application->SetMainForm(parent_);
        parent_->HandleNeeded();
        p_ = new TsSkinProvider(parent_);
        parent_->Show();
        Pump();
        ASSERT_EQ(FormsState().MDISkinProvider, p_);
        ASSERT_NE(p_->MDISupport, nullptr);
        ASSERT_GT(p_->MenuHeight(), 0);
    }
    void TearDown() override {
        for (int i = parent_ != nullptr ? parent_->MDIChildCount() - 1 : -1; i >= 0; --i)
            delete parent_->MDIChildren(i);
        delete parent_;
        fw::Application->SetMainForm(savedMain_);
        EXPECT_EQ(FormsState().MaximizedChildProvider, nullptr);
        EXPECT_EQ(FormsState().MDISkinProvider, nullptr);
    }
    Child* AddChild(const char* caption, win::COLORREF iconColour) {
        auto* c = new Child(parent_);
        c->SetCaption(caption);
        c->Icon()->SetHandle(SolidIcon(32, iconColour));
        c->SetBounds(10, 10, 240, 160);
        c->Show();
        new TsSkinProvider(c);
        Pump();
        return c;
    }
    static TsSkinProvider* ProviderOf(fw::TCustomForm* f) {
        for (int i = 0; i < f->ComponentCount(); ++i)
            if (f->Components(i)->Is<TsSkinProvider>()) return static_cast<TsSkinProvider*>(f->Components(i));
        return nullptr;
    }
    static void Command(fw::TCustomForm* f, win::WPARAM command) {
        win::SendMessage(f->Handle(), win::WM_SYSCOMMAND, command, 0);
        Pump();
    }
    int LineTop() const {
        return skin::SysBorderHeight(parent_->Handle(), nullptr, false) + p_->CaptionHeight(true);
    }
    // The parent's menu line as the screen shows it (window coordinates, left to right).
    std::vector<win::COLORREF> MenuLine() const {
        std::vector<win::COLORREF> r;
        const int top = LineTop();
        for (int y = top; y < top + p_->MenuHeight(); ++y)
            for (int x = 0; x < parent_->Width(); ++x) r.push_back(WindowPixel(parent_->Handle(), x, y));
        return r;
    }
    // The pixel in the middle of where the maximized child's icon stands in the menu line.
    win::COLORREF IconPixel() const {
        const int f = skin::SysBorderWidth(parent_->Handle(), nullptr, true);
        return WindowPixel(parent_->Handle(), f + p_->MenuHeight() / 2, LineTop() + p_->MenuHeight() / 2);
    }
    win::LRESULT HitTest(const win::RECT& r) const {
        win::RECT wr{};
        win::GetWindowRect(parent_->Handle(), &wr);
        const int x = wr.left + (r.left + r.right) / 2, y = wr.top + (r.top + r.bottom) / 2;
        return win::SendMessage(parent_->Handle(), win::WM_NCHITTEST, 0,
                                win::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y)));
    }
    // A press and a release on a button of the parent's frame.
    void Press(int code) {
        win::SendMessage(parent_->Handle(), win::WM_NCLBUTTONDOWN, static_cast<win::WPARAM>(code), 0);
        win::SendMessage(parent_->Handle(), win::WM_NCLBUTTONUP, static_cast<win::WPARAM>(code), 0);
        Pump();
    }
    static bool Empty(const win::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

    static constexpr win::COLORREF kRed = 0x000000E0, kBlue = 0x00E00000;
    static TsSkinManager* sm_;
    fw::TCustomForm* savedMain_ = nullptr;
    fw::TForm* parent_ = nullptr;
    TsSkinProvider* p_ = nullptr;
};
TsSkinManager* MdiMessagesTest::sm_ = nullptr;

// Children that came without a skin of their own are taken in when the parent is shown.
TEST_F(MdiMessagesTest, ShownParentTakesInItsUnskinnedChildren) {
    std::vector<Child*> plain;
    for (const char* caption : {"One", "Two"}) {
        auto* c = new Child(parent_);
        c->SetCaption(caption);
        c->SetBounds(10, 10, 240, 160);
        c->HandleNeeded();
        plain.push_back(c);
    }
    parent_->Hide();
    Pump();
    parent_->Show();
    Pump();
    for (Child* c : plain) EXPECT_TRUE(GetBoolMsg(c->Handle(), SKC_ISSKINNED)) << c->Caption();
}

// A skinned child is shown the way a top-level form is: its image fades in, its controls are
// skinned by the time it stands, and each show after a hide does it again. The border window is
// never made for a child, extended borders or not.
TEST_F(MdiMessagesTest, SkinnedChildIsShownWithItsAnimationAndItsControlsAdapted) {
    TmvAnimEffects* fx = sm_->AnimEffects();
    const bool wasActive = fx->FormShow->Active;
    const std::uint16_t wasTime = fx->FormShow->Time;
    const TmvAnimType wasMode = fx->FormShow->Mode;
    const auto restore = fw::OnScopeExit([&] {
        fx->FormShow->Active = wasActive;
        fx->FormShow->Time = wasTime;
        fx->FormShow->Mode = wasMode;
    });
    fx->FormShow->Active = true;
    fx->FormShow->Time = 36;
    fx->FormShow->Mode = atFading;

    struct Shows : fw::TObject {
        fw::TButton* button = nullptr;
        std::vector<bool> adaptedAtTheEnd;  // one entry per show animation
        void After(TmvAnimEvent e) {
            if (e != aeShowing) return;
            adaptedAtTheEnd.push_back(GetBoolMsg(button->Handle(), SKC_ISSKINNED));
        }
    } shows;
    auto* c = new Child(parent_);
    c->SetCaption("Animated child");
    c->SetBounds(20, 20, 260, 180);
    auto* button = new fw::TButton(c);
    button->SetParent(c);
    button->SetBounds(16, 16, 90, 26);
    shows.button = button;
    auto* p = new TsSkinProvider(c);
    p->OnAfterAnimation = TmvAfterAnimation(&shows, &Shows::After);
    c->Show();
    EXPECT_EQ(shows.adaptedAtTheEnd, (std::vector<bool>{true})) << "shown through its animation";
    EXPECT_FALSE(p->ShowAnimating);
    EXPECT_FALSE(p->ShowPending);
    EXPECT_EQ(win::GetWindowLong(c->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
    EXPECT_TRUE(win::IsWindowVisible(c->Handle()));
    EXPECT_EQ(p->ExBorder, nullptr);
    Pump();

    c->Hide();
    Pump();
    EXPECT_FALSE(win::IsWindowVisible(c->Handle()));
    EXPECT_EQ(shows.adaptedAtTheEnd.size(), 1u) << "no show animation for a hide";
    c->Show();
    EXPECT_EQ(shows.adaptedAtTheEnd, (std::vector<bool>{true, true})) << "shown again through its animation";
    EXPECT_TRUE(win::IsWindowVisible(c->Handle()));
    EXPECT_EQ(win::GetWindowLong(c->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
    EXPECT_EQ(p->ExBorder, nullptr);
    Pump();
    EXPECT_TRUE(GetBoolMsg(button->Handle(), SKC_ISSKINNED));

    // While the parent runs a show animation of its own, a child is only shown.
    c->Hide();
    Pump();
    p_->ShowAnimating = true;
    c->Show();
    p_->ShowAnimating = false;
    EXPECT_EQ(shows.adaptedAtTheEnd.size(), 2u);
    EXPECT_TRUE(win::IsWindowVisible(c->Handle()));
}

TEST_F(MdiMessagesTest, MaximizedChildShowsItsIconAndButtonsInTheParentsMenuLine) {
    Child* a = AddChild("One", kRed);
    Child* b = AddChild("Two", kBlue);
    ASSERT_EQ(parent_->ActiveMDIChild(), b);
    const std::vector<win::COLORREF> plain = MenuLine();
    ASSERT_FALSE(plain.empty());
    EXPECT_FALSE(p_->MDIButtonsNeeded());
    EXPECT_NE(IconPixel(), kBlue);

    const win::COLORREF background = ClientPixel(b->Handle(), 5, 5);
    Command(b, win::SC_MAXIMIZE);
    ASSERT_TRUE(win::IsZoomed(b->Handle()));
    EXPECT_EQ(FormsState().MaximizedChildProvider, ProviderOf(b));
    // The child was painted in its new size, though the system did not paint the maximizing.
    EXPECT_EQ(ClientPixel(b->Handle(), b->ClientWidth() - 5, b->ClientHeight() - 5), background);
    EXPECT_TRUE(p_->MDIButtonsNeeded());
    // The parent repainted its frame by itself: the buttons were laid out and drawn, the child's
    // icon stands at the line's start.
    ASSERT_FALSE(Empty(p_->MDICloseButton.BtnRect));
    EXPECT_EQ(HitTest(p_->MDICloseButton.BtnRect), HTCHILDCLOSE);
    EXPECT_EQ(HitTest(p_->MDIMaxButton.BtnRect), HTCHILDMAX);
    EXPECT_EQ(HitTest(p_->MDIMinButton.BtnRect), HTCHILDMIN);
    EXPECT_EQ(IconPixel(), kBlue);
    EXPECT_NE(MenuLine(), plain);
    EXPECT_EQ(p_->SkinData()->StateFlags & ssInUpdate, 0) << "the parent's update ended";

    // Restored: the line is as it was before.
    Command(b, win::SC_RESTORE);
    EXPECT_FALSE(win::IsZoomed(b->Handle()));
    EXPECT_FALSE(p_->MDIButtonsNeeded());
    EXPECT_EQ(MenuLine(), plain);
    EXPECT_EQ(p_->SkinData()->StateFlags & ssInUpdate, 0);

    // Restoring one maximized child brings every other maximized child back to its normal size.
    Command(b, win::SC_MAXIMIZE);
    win::ShowWindow(a->Handle(), win::SW_SHOWMAXIMIZED);
    Pump();
    ASSERT_EQ(a->WindowState(), fw::wsMaximized);
    Command(b, win::SC_RESTORE);
    EXPECT_EQ(a->WindowState(), fw::wsNormal);
    EXPECT_FALSE(win::IsZoomed(a->Handle()));
    EXPECT_EQ(MenuLine(), plain);

    // Another child activated while one is maximized comes maximized: its icon takes the place.
    Command(b, win::SC_MAXIMIZE);
    EXPECT_EQ(IconPixel(), kBlue);
    win::SendMessage(parent_->ClientHandle(), win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(a->Handle()),
                     0);
    Pump();
    ASSERT_EQ(parent_->ActiveMDIChild(), a);
    EXPECT_TRUE(win::IsZoomed(a->Handle()));
    EXPECT_EQ(FormsState().MaximizedChildProvider, ProviderOf(a));
    EXPECT_EQ(IconPixel(), kRed);
    win::SendMessage(parent_->ClientHandle(), win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(b->Handle()),
                     0);
    Pump();
    EXPECT_EQ(IconPixel(), kBlue);

    // Minimized: the buttons go as well.
    Command(b, win::SC_MINIMIZE);
    EXPECT_TRUE(win::IsIconic(b->Handle()));
    EXPECT_FALSE(p_->MDIButtonsNeeded());
    EXPECT_NE(IconPixel(), kBlue);
}

TEST_F(MdiMessagesTest, ClosingTheMaximizedChildHandsTheLineToTheNextAndTheLastTakesItAway) {
    Child* a = AddChild("One", kRed);
    Child* b = AddChild("Two", kBlue);
    const std::vector<win::COLORREF> plain = MenuLine();
    Command(b, win::SC_MAXIMIZE);
    ASSERT_EQ(IconPixel(), kBlue);

    // The next child is activated maximized: its icon replaces the closed one's.
    Command(b, win::SC_CLOSE);
    Pump();
    ASSERT_EQ(parent_->MDIChildCount(), 1);
    ASSERT_EQ(parent_->ActiveMDIChild(), a);
    EXPECT_TRUE(win::IsZoomed(a->Handle()));
    EXPECT_EQ(FormsState().MaximizedChildProvider, ProviderOf(a));
    EXPECT_EQ(IconPixel(), kRed);
    EXPECT_FALSE(p_->InMenuLoop);

    Command(a, win::SC_CLOSE);
    Pump();
    ASSERT_EQ(parent_->MDIChildCount(), 0);
    EXPECT_EQ(FormsState().MaximizedChildProvider, nullptr);
    EXPECT_FALSE(p_->MDIButtonsNeeded());
    EXPECT_EQ(MenuLine(), plain);
}

TEST_F(MdiMessagesTest, ChildMadeWhileOneIsMaximizedIsMaximizedAfterItsFirstPaint) {
    Child* a = AddChild("One", kRed);
    Command(a, win::SC_MAXIMIZE);
    ASSERT_EQ(IconPixel(), kRed);
    // The provider is there, skinned, before the window: it sees the window's creation, which
    // notes that the new child is to be maximized; a paint carries that out.
    auto* c = new Child(parent_);
    c->SetCaption("Late");
    c->Icon()->SetHandle(SolidIcon(32, kBlue));
    (new TsSkinProvider(c))->SkinData()->UpdateIndexes();
    ASSERT_FALSE(c->HandleAllocated());
    c->Show();
    Pump();
    EXPECT_FALSE(FormsState().ChildCreatedMaximized);
    ASSERT_EQ(parent_->ActiveMDIChild(), c);
    EXPECT_TRUE(win::IsZoomed(c->Handle()));
    EXPECT_EQ(FormsState().MaximizedChildProvider, ProviderOf(c));
    EXPECT_EQ(IconPixel(), kBlue);
    // While the note stands a restore is refused, and the parent's update does not stay open; the
    // next paint maximizes the child (again) and takes the note away.
    FormsState().ChildCreatedMaximized = true;
    win::SendMessage(c->Handle(), win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    EXPECT_TRUE(win::IsZoomed(c->Handle()));
    EXPECT_EQ(p_->SkinData()->StateFlags & ssInUpdate, 0);
    FormsState().MaximizedChildProvider = ProviderOf(a);
    win::InvalidateRect(c->Handle(), nullptr, true);
    Pump();
    EXPECT_FALSE(FormsState().ChildCreatedMaximized);
    EXPECT_TRUE(win::IsZoomed(c->Handle()));
    EXPECT_EQ(FormsState().MaximizedChildProvider, ProviderOf(c));
    // Now it restores.
    Command(c, win::SC_RESTORE);
    EXPECT_FALSE(win::IsZoomed(c->Handle()));
    EXPECT_FALSE(p_->MDIButtonsNeeded());
}

TEST_F(MdiMessagesTest, MenuLoopKeepsTheMaximizedChildsButtonsInView) {
    Child* c = AddChild("One", kRed);
    const win::HWND h = parent_->Handle();
    // Without a maximized child nothing is laid over the line.
    win::SendMessage(h, win::WM_ENTERMENULOOP, 0, 0);
    EXPECT_EQ(ChildIconForm, nullptr);
    EXPECT_FALSE(p_->InMenuLoop);
    win::SendMessage(h, win::WM_EXITMENULOOP, 0, 0);

    Command(c, win::SC_MAXIMIZE);
    win::SendMessage(h, win::WM_ENTERMENULOOP, 0, 0);
    ASSERT_NE(ChildIconForm, nullptr);
    fw::TForm* icons = ChildIconForm;
    EXPECT_TRUE(p_->InMenuLoop);
    EXPECT_EQ(icons->Name(), "mvMDIIcons");
    EXPECT_TRUE(win::IsWindowVisible(icons->Handle()));
    EXPECT_NE(win::GetActiveWindow(), icons->Handle());
    win::RECT r{}, wr{};
    win::GetWindowRect(icons->Handle(), &r);
    win::GetWindowRect(h, &wr);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, win::GetSystemMetrics(win::SM_CYMENU) + 3);
    EXPECT_EQ(r.right, wr.right - skin::SysBorderWidth(h, nullptr, false));
    win::SendMessage(h, win::WM_ENTERMENULOOP, 0, 0);
    EXPECT_EQ(ChildIconForm, icons) << "one window for the loop";
    win::InvalidateRect(icons->Handle(), nullptr, true);
    Pump();
    // It shows what lies below it, the child's close button among it.
    const win::RECT& close = p_->MDICloseButton.BtnRect;
    int compared = 0, same = 0;
    for (int y = close.top; y < close.bottom; ++y)
        for (int x = close.left; x < close.right; ++x) {
            const int sx = wr.left + x, sy = wr.top + y;
            if (sx < r.left || sx >= r.right || sy < r.top || sy >= r.bottom) continue;
            ++compared;
            same += WindowPixel(icons->Handle(), sx - r.left, sy - r.top) == WindowPixel(h, x, y) ? 1 : 0;
        }
    EXPECT_GT(compared, 0) << "the window lies over the close button";
    EXPECT_EQ(same, compared);

    win::SendMessage(h, win::WM_EXITMENULOOP, 0, 0);
    EXPECT_EQ(ChildIconForm, nullptr);
    EXPECT_FALSE(p_->InMenuLoop);
    // A parent freed during the loop takes the window with it.
    win::SendMessage(h, win::WM_ENTERMENULOOP, 0, 0);
    ASSERT_NE(ChildIconForm, nullptr);
    delete c;
    delete parent_;
    parent_ = nullptr;
    EXPECT_EQ(ChildIconForm, nullptr);
}

TEST_F(MdiMessagesTest, MinimizeButtonOfAnUnskinnedChildLeavesNoUpdateOpen) {
    auto* c = new Child(parent_);
    c->Show();
    Pump();
    win::ShowWindow(c->Handle(), win::SW_SHOWMAXIMIZED);
    Pump();
    Press(HTCHILDMIN);
    EXPECT_TRUE(win::IsIconic(c->Handle()));
    EXPECT_EQ(p_->SkinData()->StateFlags & ssInUpdate, 0);
    EXPECT_FALSE(p_->SkinData()->UpdatingFlag);
}

TEST_F(MdiMessagesTest, ButtonsInTheMenuLineActOnTheActiveChild) {
    struct Row {
        int code;
        const char* what;
    };
    for (const Row& row :
         {Row{HTCHILDMAX, "restores"}, Row{HTCHILDMIN, "minimizes"}, Row{HTCHILDCLOSE, "closes"}}) {
        SCOPED_TRACE(row.what);
        Child* c = AddChild("Only", kRed);
        Command(c, win::SC_MAXIMIZE);
        ASSERT_TRUE(win::IsZoomed(c->Handle()));
        // A release without its press does nothing.
        win::SendMessage(parent_->Handle(), win::WM_NCLBUTTONUP, static_cast<win::WPARAM>(row.code), 0);
        Pump();
        EXPECT_TRUE(win::IsZoomed(c->Handle()));
        Press(row.code);
        if (row.code == HTCHILDCLOSE) {
            EXPECT_EQ(parent_->MDIChildCount(), 0);
        } else {
            ASSERT_EQ(parent_->MDIChildCount(), 1);
            EXPECT_FALSE(win::IsZoomed(c->Handle()));
            EXPECT_EQ(win::IsIconic(c->Handle()) != 0, row.code == HTCHILDMIN);
            delete c;
            Pump();
        }
        EXPECT_FALSE(p_->MDIButtonsNeeded());
        EXPECT_EQ(p_->SkinData()->StateFlags & ssInUpdate, 0);
    }
}

}  // namespace
}  // namespace qorvel::test

// ---- The mouse wheel ------------------------------------------------------------------------------

namespace qorvel::test {
namespace {

// Stands for the skinned scroll box: known to the form by its class name only.
class TsScrollBox : public fw::TScrollBox {
    FW_CLASS(TsScrollBox, fw::TScrollBox)
public:
    explicit TsScrollBox(fw::TComponent* owner) : fw::TScrollBox(owner) {}
    bool AutoMouseWheel = true;
    bool CanScroll = true;
    std::vector<int> wheels;
    // When set, the wheel runs it in place of scrolling: it may free the form, and this box with it.
    std::function<void()> Handler;
    bool DoMouseWheel(fw::TShiftState, int delta, win::POINT) override {
        if (Handler) {
            const std::function<void()> handler = Handler;
            handler();
            return true;
        }
        wheels.push_back(delta);
        return CanScroll;
    }
    static void Publish(fw::TPublisher<TsScrollBox>& p) {
        p.Bool("AutoMouseWheel", &TsScrollBox::AutoMouseWheel, &TsScrollBox::AutoMouseWheel);
    }
};

// A form at 100, 100, 400 x 300 with an edit at its top left.
fw::TForm* FormWithEdit(fw::TEdit*& edit) {
    auto* form = new fw::TForm(fw::Application);
    form->SetBounds(100, 100, 400, 300);
    edit = new fw::TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(8, 8, 120, 24);
    return form;
}

// Gives the form its provider and shows it.
void SkinAndShow(fw::TForm* form) {
    form->HandleNeeded();
    new TsSkinProvider(form);
    form->Show();
    Pump();
}

TEST_F(MdiMessagesTest, WheelGoesToTheSkinnedScrollBoxUnderTheMouse) {
    fw::TEdit* edit = nullptr;
    auto* form = FormWithEdit(edit);
    auto* panel = new fw::TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(8, 40, 300, 200);
    auto* box = new TsScrollBox(form);
    box->SetParent(panel);
    box->SetBounds(10, 10, 140, 120);
    auto* plain = new fw::TScrollBox(form);
    plain->SetParent(panel);
    plain->SetBounds(160, 10, 120, 120);
    SkinAndShow(form);
    edit->SetFocus();
    Pump();
    ASSERT_EQ(win::GetFocus(), edit->Handle());
    ASSERT_EQ(fw::GetOrdProp(box, "AutoMouseWheel"), 1);

    struct Row {
        const char* where;
        fw::TControl* over;
        bool autoWheel, canScroll;
        bool reached;
    };
    for (const Row& row :
         {Row{"box", box, true, true, true}, Row{"box that cannot scroll", box, true, false, true},
          Row{"box without AutoMouseWheel", box, false, true, false},
          Row{"other scroll box", plain, true, true, false},
          Row{"panel beside the boxes", panel, true, true, false}}) {
        SCOPED_TRACE(row.where);
        box->AutoMouseWheel = row.autoWheel;
        box->CanScroll = row.canScroll;
        box->wheels.clear();
        const win::POINT at = row.over == panel
                                  ? ClientPoint(panel->Handle(), 150, 180)
                                  : ClientPoint(static_cast<fw::TWinControl*>(row.over)->Handle(), 20, 20);
        win::presenter::MouseWheel(-120, at);
        Pump();
        EXPECT_EQ(box->wheels, row.reached ? std::vector<int>{-120} : std::vector<int>{});
        // The answer of the form itself: 1 only when the box scrolled.
        win::SetCursorPos(at.x, at.y);
        const win::LRESULT answer =
            form->Perform(fw::CM_MOUSEWHEEL, win::MAKEWPARAM(0, static_cast<win::WORD>(-120)),
                          win::MAKELPARAM(static_cast<win::WORD>(at.x), static_cast<win::WORD>(at.y)));
        EXPECT_EQ(answer, row.reached && row.canScroll ? 1 : 0);
    }
    delete form;
    Pump();
}

// A wheel handler that frees the form frees the provider with it: the form's routing touches
// neither once the handler returns (a memory checker, the address sanitizer build or valgrind,
// catches a write to either).
TEST_F(MdiMessagesTest, WheelHandlerMayFreeTheForm) {
    for (const bool throughEdit : {false, true}) {
        SCOPED_TRACE(throughEdit ? "focus on an edit of the form" : "focus on the form");
        fw::TEdit* edit = nullptr;
        auto* form = FormWithEdit(edit);
        auto* box = new TsScrollBox(form);
        box->SetParent(form);
        box->SetBounds(10, 40, 200, 150);
        SkinAndShow(form);
        if (throughEdit)
            edit->SetFocus();
        else
            win::SetFocus(form->Handle());
        Pump();
        fw::TForm* alive = form;
        box->Handler = [&alive] {
            delete alive;
            alive = nullptr;
        };
        win::presenter::MouseWheel(-120, ClientPoint(box->Handle(), 20, 20));
        Pump();
        EXPECT_EQ(alive, nullptr) << "the wheel reached the box";
        if (alive != nullptr) delete alive;
        Pump();
    }
}

}  // namespace
}  // namespace qorvel::test
