// Extended borders: the border window's place and z-order for normal, stay-on-top and topmost
// forms with composition off and on, the client hole of its region, clicks on the shadow reaching
// the window below, and double-clicks on the frame edges stretching the form to the work area.
#include "skin/forms/ex_borders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/win/dwm.h"
#include "platform/win/winuser.h"
#include "skin/core/effects.h"
#include "skin/core/skin_data.h"
#include "skin/forms/animations.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/blending.h"
#include "skin/windows/dialog_wnd.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/skin/forms/forms_test_support.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kBorder = 6, kTitleHeight = 28;
constexpr win::RECT kShadow{10, 8, 12, 14};

// A form that counts the presses that reach it.
class PressForm : public fw::TForm {
    FW_CLASS(PressForm, fw::TForm)
public:
    using fw::TForm::TForm;
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == win::WM_LBUTTONDOWN ||
            m.Msg == win::WM_LBUTTONDBLCLK) {  // a quick second press is a double-click
            ++presses;
            last = {static_cast<short>(win::LOWORD(static_cast<win::DWORD>(m.LParam))),
                    static_cast<short>(win::HIWORD(static_cast<win::DWORD>(m.LParam)))};
        }
        fw::TForm::WndProc(m);
    }
    int presses = 0;
    win::POINT last{};
};

// The constant alpha the screen shows a layered window with (-1 when it is not shown).
int ShownAlpha(win::HWND wnd) {
    for (const win::presenter::TopLevelView& v : win::presenter::VisibleTopLevels())
        if (v.hwnd == wnd) return v.constantAlpha;
    return -1;
}

// A hidden window whose message, posted before a move loop starts, runs inside that loop.
class LoopProbe : public fw::TForm {
    FW_CLASS(LoopProbe, fw::TForm)
public:
    using fw::TForm::TForm;
    std::function<void()> inLoop;
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == win::WM_APP && inLoop) {
            inLoop();
            return;
        }
        fw::TForm::WndProc(m);
    }
};

class BorderTest : public SkinStateTest {
protected:
    void SetUp() override {
        SkinStateTest::SetUp();
        manager->SetExtendedBorders(true);  // before the skin: switching it reloads a loaded skin
        SetSections(
            {Section("FORM", 0x00C0C0C0), Section("FORMTITLE", 0x00FF0000), Section("CAPTION", 0x0000FF00)});
        TsSkinData* g = manager->SkinGlobals();
        ASSERT_NE(g, nullptr);
        g->SkinActive = true;
        g->BorderWidth = kBorder;
        g->TitleHeight = kTitleHeight;
        manager->ShadowMargins = kShadow;
        form->SetBorderStyle(fw::bsSizeable);
        form->SetBounds(200, 150, 400, 300);
        form->HandleNeeded();
        p = new TsSkinProvider(form);
        p->SkinData()->UpdateIndexes();
        ASSERT_TRUE(p->SkinData()->Skinned(true));
    }
    void TearDown() override {
        delete p;
        win::composition::SetEnabled(false);
        SkinStateTest::TearDown();
    }
    void ShowWithBorders() {
        form->Show();
        Pump();
        p->InitExBorders(true);
        ASSERT_NE(p->ExBorder, nullptr);
        ASSERT_NE(p->ExBorder->BorderWindow, nullptr);
    }
    win::HWND Border() const { return p->ExBorder->BorderWindow->Handle(); }
    static win::RECT RectOf(win::HWND h) {
        win::RECT r{};
        win::GetWindowRect(h, &r);
        return r;
    }
    // The form's window within the border window, from the system's metrics and the skin's values.
    int ExpectedOffsetX() const { return kBorder + kShadow.left - win::GetSystemMetrics(win::SM_CXFRAME); }
    int ExpectedOffsetY() const {
        return kShadow.top + kTitleHeight - win::GetSystemMetrics(win::SM_CXFRAME) - p->CaptionHeight(false);
    }
    bool Below(win::HWND upper, win::HWND lower) const {
        return win::GetWindow(upper, win::GW_HWNDNEXT) == lower;
    }

    TsSkinProvider* p = nullptr;
};

TEST_F(BorderTest, BorderWindowStandsAroundAndDirectlyBelowTheForm) {
    struct Row {
        const char* what;
        bool composition;
        std::function<void(fw::TForm*)> style;
        bool topmost;
    };
    auto normal = [](fw::TForm*) {};
    auto stayOnTop = [](fw::TForm* f) { f->SetFormStyle(fw::fsStayOnTop); };
    auto topmost = [](fw::TForm* f) {
        win::SetWindowPos(f->Handle(), win::HWND_TOPMOST, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    };
    for (const Row& r :
         {Row{"normal", false, normal, false}, Row{"normal, composition on", true, normal, false},
          Row{"stay on top", false, stayOnTop, false},
          Row{"stay on top, composition on", true, stayOnTop, false}, Row{"topmost", false, topmost, true},
          Row{"topmost, composition on", true, topmost, true}}) {
        SCOPED_TRACE(r.what);
        win::composition::SetEnabled(r.composition);
        r.style(form);
        ShowWithBorders();
        // A window that another application put above the form.
        win::HWND other = win::CreateWindowEx(0, "STATIC", "other", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 50,
                                              50, nullptr, nullptr, nullptr, nullptr);
        p->SkinData()->BackgroundStale = true;
        p->ExBorder->UpdateExBordersPos(true, 255);
        const win::RECT fr = RectOf(form->Handle()), br = RectOf(Border());
        EXPECT_EQ(br.left, fr.left - ExpectedOffsetX());
        EXPECT_EQ(br.top, fr.top - ExpectedOffsetY());
        ASSERT_NE(p->SkinData()->CacheBitmap.get(), nullptr);
        EXPECT_EQ(br.right - br.left, p->SkinData()->CacheBitmap->Width());
        EXPECT_EQ(br.bottom - br.top, p->SkinData()->CacheBitmap->Height());
        EXPECT_TRUE(win::IsWindowVisible(Border()));
        EXPECT_EQ(static_cast<win::DWORD>(win::GetWindowLong(Border(), win::GWL_EXSTYLE)) & 0x08080080u,
                  0x08080080u);
        EXPECT_EQ(reinterpret_cast<win::HWND>(win::GetWindowLongPtr(Border(), win::GWL_HWNDPARENT)),
                  form->Handle());
        const bool borderTopmost = (win::GetWindowLong(Border(), win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0;
        EXPECT_EQ(borderTopmost, r.topmost);
        if (!r.topmost) {
            EXPECT_TRUE(Below(form->Handle(), Border())) << "directly below its form";
        }

        // Moving the form moves its border window with it.
        form->SetBounds(260, 190, 400, 300);
        const win::RECT moved = RectOf(Border());
        EXPECT_EQ(moved.left, 260 - ExpectedOffsetX());
        EXPECT_EQ(moved.top, 190 - ExpectedOffsetY());
        if (!r.topmost) {
            EXPECT_TRUE(Below(form->Handle(), Border()));
        }

        win::DestroyWindow(other);
        p->InitExBorders(false);
        EXPECT_EQ(p->ExBorder, nullptr);
        form->Hide();
        form->SetFormStyle(fw::fsNormal);
        win::SetWindowPos(form->Handle(), win::HWND_NOTOPMOST, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
        form->SetBounds(200, 150, 400, 300);
    }
}

TEST_F(BorderTest, MaximizedWithCompositionTheShadowIsCutAway) {
    ShowWithBorders();
    win::ShowWindow(form->Handle(), win::SW_MAXIMIZE);
    Pump();
    p->SkinData()->BackgroundStale = true;
    p->ExBorder->UpdateExBordersPos(true, 255);
    const win::RECT off = RectOf(Border());
    const int fullHeight = off.bottom - off.top;

    win::composition::SetEnabled(true);
    p->SkinData()->BackgroundStale = true;
    p->ExBorder->UpdateExBordersPos(true, 255);
    const win::RECT on = RectOf(Border());
    EXPECT_EQ(on.bottom - on.top, fullHeight - kShadow.bottom - kBorder - 5);
    EXPECT_EQ(p->SkinData()->CacheBitmap->Height(), on.bottom - on.top);
}

TEST_F(BorderTest, RegionHasAHoleWhereTheClientIs) {
    ShowWithBorders();
    win::HRGN rgn = p->ExBorder->MakeRgn(0, 0);
    ASSERT_NE(rgn, nullptr);
    const win::RECT br = RectOf(Border());
    const int w = br.right - br.left, h = br.bottom - br.top;
    const int left = p->OffsetX(), top = p->OffsetY();
    const int cw = form->ClientWidth(), ch = form->ClientHeight();
    struct Probe {
        int x, y;
        bool inRegion;
    };
    for (const Probe& q :
         {Probe{0, 0, true}, Probe{w - 1, h - 1, true}, Probe{left - 1, top, true},
          Probe{left, top - 1, true}, Probe{left, top, false}, Probe{left + cw - 1, top + ch - 1, false},
          Probe{left + cw, top + ch - 1, true}, Probe{left + cw - 1, top + ch, true}}) {
        SCOPED_TRACE(testing::Message() << q.x << "," << q.y);
        EXPECT_EQ(win::PtInRegion(rgn, q.x, q.y) != 0, q.inRegion);
    }
    win::DeleteObject(rgn);

    // While the form is being resized the hole follows the size being applied, within the constraints.
    p->StateBits.Include(TsFormState::Resizing);
    p->LastClientRect = {};
    rgn = p->ExBorder->MakeRgn(form->Width() - 40, 0);
    EXPECT_FALSE(win::PtInRegion(rgn, left + cw - 41, top + 5));
    EXPECT_TRUE(win::PtInRegion(rgn, left + cw - 40, top + 5));
    win::DeleteObject(rgn);
    form->Constraints()->SetMinWidth(form->Width() - 20);
    rgn = p->ExBorder->MakeRgn(form->Width() - 40, 0);
    EXPECT_FALSE(win::PtInRegion(rgn, left + cw - 5, top + 5)) << "a width below the minimum is not applied";
    win::DeleteObject(rgn);
    form->Constraints()->SetMinWidth(0);
    p->StateBits.Exclude(TsFormState::Resizing);
}

// A form that reads its border window's region when its own procedure hears of a size change.
class ShrinkProbeForm : public fw::TForm {
    FW_CLASS(ShrinkProbeForm, fw::TForm)
public:
    using fw::TForm::TForm;
    std::function<void(const win::WINDOWPOS&)> changing;
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == win::WM_WINDOWPOSCHANGING && changing) {
            const auto* wp = reinterpret_cast<const win::WINDOWPOS*>(m.LParam);
            if ((wp->flags & win::SWP_NOSIZE) == 0) changing(*wp);
        }
        fw::TForm::WndProc(m);
    }
};

// A form made smaller: before its own window changes, the border window's hole has already shrunk to
// the new client size, so nothing behind shows through where the form was. A form made larger keeps
// the hole it has until it stands at its new size.
TEST_F(BorderTest, ShrinkingFormShrinksTheHoleBeforeItsWindow) {
    auto* f = new ShrinkProbeForm(fw::Application);
    f->SetBorderStyle(fw::bsSizeable);
    f->SetBounds(220, 160, 400, 300);
    f->HandleNeeded();
    auto* q = new TsSkinProvider(f);
    const auto gone = fw::OnScopeExit([&] {
        delete q;
        delete f;
    });
    q->SkinData()->UpdateIndexes();
    f->Show();
    Pump();
    q->InitExBorders(true);
    ASSERT_NE(q->ExBorder, nullptr);
    ASSERT_NE(q->ExBorder->BorderWindow, nullptr);
    const win::HWND border = q->ExBorder->BorderWindow->Handle();
    const int left = q->OffsetX(), top = q->OffsetY();
    struct Row {
        const char* what;
        int dw, dh;
        bool hasShrunk;
    };
    for (const Row& r : {Row{"narrower", -100, 0, true}, Row{"lower", 0, -80, true},
                         Row{"both", -60, -60, true}, Row{"larger", 100, 80, false}}) {
        SCOPED_TRACE(r.what);
        const int cw = f->ClientWidth(), ch = f->ClientHeight();
        const int newCw = cw + std::min(r.dw, 0), newCh = ch + std::min(r.dh, 0);
        int probes = 0;
        bool inHole = false, coveredRight = false, coveredBelow = false;
        f->changing = [&](const win::WINDOWPOS&) {
            ++probes;
            win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
            ASSERT_NE(win::GetWindowRgn(border, rgn), win::ERROR);
            inHole = !win::PtInRegion(rgn, left + 5, top + 5);
            // Just right of and just below the new client area, inside the old one.
            coveredRight = r.dw < 0 && win::PtInRegion(rgn, left + newCw, top + 5);
            coveredBelow = r.dh < 0 && win::PtInRegion(rgn, left + 5, top + newCh);
            win::DeleteObject(rgn);
        };
        f->SetBounds(f->Left(), f->Top(), f->Width() + r.dw, f->Height() + r.dh);
        f->changing = nullptr;
        Pump();
        ASSERT_EQ(probes, 1);
        EXPECT_TRUE(inHole) << "the new client area shows through";
        EXPECT_EQ(coveredRight, r.hasShrunk && r.dw < 0);
        EXPECT_EQ(coveredBelow, r.hasShrunk && r.dh < 0);
        // Afterwards the border window stands around the form at its new size, directly below it.
        EXPECT_EQ(win::GetWindow(f->Handle(), win::GW_HWNDNEXT), border);
        win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(win::GetWindowRgn(border, rgn), win::ERROR);
        EXPECT_FALSE(win::PtInRegion(rgn, left + f->ClientWidth() - 1, top + f->ClientHeight() - 1));
        EXPECT_TRUE(win::PtInRegion(rgn, left + f->ClientWidth(), top + 5));
        win::DeleteObject(rgn);
    }
}

TEST_F(BorderTest, AClickOnTheShadowReachesTheWindowBelow) {
    auto* below = new PressForm(fw::Application);
    below->SetBorderStyle(fw::bsNone);
    below->SetBounds(100, 100, 600, 500);
    below->Show();
    ShowWithBorders();
    win::SetWindowPos(below->Handle(), Border(), 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    const win::RECT br = RectOf(Border());
    const win::POINT shadow{br.left + 3, br.top + 120};  // in the left shadow margin
    ASSERT_EQ(win::WindowFromPoint(shadow), Border());
    Click(shadow);
    EXPECT_EQ(below->presses, 1);
    EXPECT_EQ(below->last.x, shadow.x - 100);
    EXPECT_EQ(below->last.y, shadow.y - 100);
    // The one-pixel hole lets the next press there reach the window below directly.
    EXPECT_EQ(win::WindowFromPoint(shadow), below->Handle());
    EXPECT_EQ(win::GetCapture(), nullptr);
    Click(shadow);
    EXPECT_EQ(below->presses, 2);
    // A press on the frame is no shadow: it is the form's.
    fw::TMessage hit{win::WM_NCHITTEST, 0,
                     win::MAKELPARAM(static_cast<win::WORD>(br.left + kShadow.left + 2),
                                     static_cast<win::WORD>(br.top + 120)),
                     0};
    EXPECT_FALSE(p->ExBorder->MouseAboveTheShadow(hit));
    hit.LParam = win::MAKELPARAM(static_cast<win::WORD>(shadow.x), static_cast<win::WORD>(shadow.y));
    EXPECT_TRUE(p->ExBorder->MouseAboveTheShadow(hit));
    delete below;
}

TEST_F(BorderTest, DoubleClickOnAFrameEdgeStretchesTheFormToTheWorkArea) {
    ShowWithBorders();
    win::RECT work{};
    win::SystemParametersInfo(win::SPI_GETWORKAREA, 0, &work, 0);
    const int diffBorder = kBorder - win::GetSystemMetrics(win::SM_CXFRAME);
    const int diffTitle =
        p->CaptionHeight(true) - p->CaptionHeight(false) - win::GetSystemMetrics(win::SM_CXFRAME);
    auto doubleClick = [this](int x, int y) {
        const win::RECT br = RectOf(Border());
        win::SendMessage(
            Border(), win::WM_NCLBUTTONDBLCLK, win::HTOBJECT,
            win::MAKELPARAM(static_cast<win::WORD>(br.left + x), static_cast<win::WORD>(br.top + y)));
    };
    const win::RECT start = RectOf(form->Handle());
    const win::RECT b0 = RectOf(Border());
    const int bw = b0.right - b0.left, bh = b0.bottom - b0.top;

    doubleClick(kShadow.left + 1, bh / 2);  // the left edge
    win::RECT r = RectOf(form->Handle());
    EXPECT_EQ(r.left, work.left + diffBorder);
    EXPECT_EQ(r.right - r.left, work.right - work.left - 2 * diffBorder);
    EXPECT_EQ(r.top, start.top);
    EXPECT_EQ(r.bottom - r.top, start.bottom - start.top);
    const win::RECT b1 = RectOf(Border());
    doubleClick(b1.right - b1.left - kShadow.right - 1, bh / 2);  // the right edge: back
    r = RectOf(form->Handle());
    EXPECT_EQ(r.left, start.left);
    EXPECT_EQ(r.right, start.right);

    doubleClick(bw / 2, kShadow.top + 1);  // the top edge
    r = RectOf(form->Handle());
    EXPECT_EQ(r.top, work.top + diffTitle);
    EXPECT_EQ(r.bottom - r.top, work.bottom - work.top - diffTitle - diffBorder);
    EXPECT_EQ(r.left, start.left);
    doubleClick(bw / 2, kShadow.top + 1);
    r = RectOf(form->Handle());
    EXPECT_EQ(r.top, start.top);
    EXPECT_EQ(r.bottom, start.bottom);

    // A form that cannot be sized keeps its size.
    form->SetBorderStyle(fw::bsSingle);
    p->InitExBorders(false);
    p->InitExBorders(true);
    ASSERT_NE(p->ExBorder, nullptr);
    const win::RECT before = RectOf(form->Handle());
    SendMessage(Border(), win::WM_NCLBUTTONDBLCLK, win::HTOBJECT, 0);
    EXPECT_EQ(RectOf(form->Handle()).right, before.right);
}

TEST_F(BorderTest, TurningAllowExtBordersOffFreesTheBorderWindow) {
    ShowWithBorders();
    p->SetAllowExtBorders(false);
    EXPECT_EQ(p->ExBorder, nullptr);
    p->SetAllowExtBorders(true);
    EXPECT_NE(p->ExBorder, nullptr);
    // Hiding the form frees the window; showing makes it again.
    form->Hide();
    p->ExBorder->UpdateExBordersPos(true, 255);
    EXPECT_EQ(p->ExBorder->BorderWindow, nullptr);
}

// A system dialog skinned by handle, owned by the application's form, carries the border window:
// the dialog owns it, it stands directly below the dialog (so above the dialog's owner) and is
// topmost with a topmost dialog; its region's hole and its title buttons follow the dialog's rules.
TEST_F(BorderTest, ADialogOwnsItsBorderWindowWhichStandsBetweenItAndItsOwner) {
    form->Show();
    Pump();
    win::WNDCLASSEX wc{};
    wc.lpfnWndProc = win::DefWindowProc;
    wc.lpszClassName = "QorvelTestDialog";
    win::RegisterClassEx(&wc);
    struct Row {
        const char* what;
        win::DWORD exStyle;
    };
    for (const Row& r : {Row{"dialog", 0}, Row{"topmost dialog", win::WS_EX_TOPMOST},
                         Row{"dialog with context help", win::WS_EX_CONTEXTHELP}}) {
        SCOPED_TRACE(r.what);
        const win::HWND dlg =
            win::CreateWindowEx(win::WS_EX_DLGMODALFRAME | r.exStyle, "QorvelTestDialog", "Диалог",
                                win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME, 300,
                                200, 320, 200, form->Handle(), nullptr, nullptr, nullptr);
        ASSERT_NE(dlg, nullptr);
        auto* d = TmvMainWnd::Create<TmvDialogWnd>(dlg, nullptr, manager, "FORM", false);
        // Hidden: no border window yet.
        d->InitExBorders(true);
        ASSERT_NE(d->ExBorder, nullptr);
        EXPECT_FALSE(d->ExBorder->BorderWindow != nullptr &&
                     win::IsWindowVisible(d->ExBorder->BorderWindow->Handle()));
        win::ShowWindow(dlg, win::SW_SHOW);
        win::SetActiveWindow(dlg);
        Pump();
        d->SkinData->BackgroundStale = true;
        d->ExBorder->UpdateExBordersPos(true, 255);
        ASSERT_NE(d->ExBorder->BorderWindow, nullptr);
        const win::HWND bw = d->ExBorder->BorderWindow->Handle();
        EXPECT_TRUE(win::IsWindowVisible(bw));
        EXPECT_EQ(reinterpret_cast<win::HWND>(win::GetWindowLongPtr(bw, win::GWL_HWNDPARENT)), dlg);

        // Geometry: the dialog inside its border window at the skin's frame and shadow offsets.
        const int frame = win::GetSystemMetrics(win::SM_CXFRAME);
        const int caption = win::GetSystemMetrics(win::SM_CYCAPTION);
        const win::RECT dr = RectOf(dlg), br = RectOf(bw);
        EXPECT_EQ(dr.left - br.left, kBorder + kShadow.left - frame);
        EXPECT_EQ(dr.top - br.top, kShadow.top + kTitleHeight - frame - caption);
        EXPECT_EQ(br.right - dr.right, kBorder + kShadow.right - frame);

        // Z-order: dialog, its border window, then the dialog's owner.
        const bool topmost = (r.exStyle & win::WS_EX_TOPMOST) != 0;
        EXPECT_EQ((win::GetWindowLong(bw, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0, topmost);
        if (!topmost) {
            EXPECT_TRUE(Below(dlg, bw)) << "directly below the dialog";
        }
        win::HWND w = bw;
        while (w != nullptr && w != form->Handle()) w = win::GetWindow(w, win::GW_HWNDNEXT);
        EXPECT_EQ(w, form->Handle()) << "the dialog's owner stays below the border window";
        // Moving the dialog and bringing the owner forward keep the order.
        win::SetWindowPos(dlg, nullptr, 340, 230, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        win::SetWindowPos(form->Handle(), win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
        d->ExBorder->UpdateExBordersPos(false, 255);
        EXPECT_EQ(RectOf(bw).left, 340 - (kBorder + kShadow.left - frame));
        if (!topmost) {
            EXPECT_TRUE(Below(dlg, bw));
        }
        w = bw;
        while (w != nullptr && w != form->Handle()) w = win::GetWindow(w, win::GW_HWNDNEXT);
        EXPECT_EQ(w, form->Handle());

        // The region: the hole from the left frame edge over the client width, down to the bottom frame.
        const int cacheHeight = d->SkinData->CacheBitmap->Height();
        const int holeLeft = kShadow.left + kBorder, holeTop = d->OffsetY();
        const int holeRight = holeLeft + GetClientWidth(dlg),
                  holeBottom = cacheHeight - kBorder - kShadow.bottom;
        win::HRGN rgn = d->ExBorder->MakeRgn(0, 0);
        ASSERT_NE(rgn, nullptr);
        struct Probe {
            int x, y;
            bool inRegion;
        };
        for (const Probe& q :
             {Probe{holeLeft - 1, holeTop + 5, true}, Probe{holeLeft, holeTop, false},
              Probe{holeRight - 1, holeBottom - 1, false}, Probe{holeRight, holeTop + 5, true},
              Probe{holeLeft + 5, holeBottom, true}, Probe{holeLeft + 5, holeTop - 1, true}}) {
            SCOPED_TRACE(testing::Message() << q.x << "," << q.y);
            EXPECT_EQ(win::PtInRegion(rgn, q.x, q.y) != 0, q.inRegion);
        }
        win::DeleteObject(rgn);

        // Title buttons: close, and help only with context help; the rest of the caption drags.
        const win::RECT now = RectOf(bw);
        const int bwWidth = now.right - now.left;
        d->CloseButton.BtnRect = {bwWidth - kShadow.right - 30, kShadow.top + 8, bwWidth - kShadow.right - 10,
                                  kShadow.top + 24};
        d->HelpButton.BtnRect = {bwWidth - kShadow.right - 52, kShadow.top + 8, bwWidth - kShadow.right - 32,
                                 kShadow.top + 24};
        auto hit = [&](int x, int y) {
            fw::TMessage m{
                win::WM_NCHITTEST, 0,
                win::MAKELPARAM(static_cast<win::WORD>(now.left + x), static_cast<win::WORD>(now.top + y)),
                0};
            return d->ExBorder->Ex_WMNCHitTest(m);
        };
        EXPECT_EQ(hit(bwWidth - kShadow.right - 20, kShadow.top + 16), win::HTCLOSE);
        EXPECT_EQ(d->HotHitCode, win::HTCLOSE);
        EXPECT_EQ(d->CloseButton.BtnState, 1);
        const bool help = (r.exStyle & win::WS_EX_CONTEXTHELP) != 0;
        EXPECT_EQ(hit(bwWidth - kShadow.right - 40, kShadow.top + 16), help ? win::HTHELP : win::HTCAPTION);
        EXPECT_EQ(d->CloseButton.BtnState, 0);
        EXPECT_EQ(hit(bwWidth / 2, kShadow.top + 16), win::HTCAPTION);
        EXPECT_EQ(hit(kShadow.left + 1, 100), win::HTLEFT);
        // A double-click on a dialog's frame edge changes nothing.
        const win::RECT before = RectOf(dlg);
        win::SendMessage(bw, win::WM_NCLBUTTONDBLCLK, win::HTOBJECT,
                         win::MAKELPARAM(static_cast<win::WORD>(now.left + kShadow.left + 1),
                                         static_cast<win::WORD>(now.top + 100)));
        EXPECT_EQ(RectOf(dlg).right - RectOf(dlg).left, before.right - before.left);

        // Hidden again: the border window goes with its dialog.
        d->InitExBorders(false);
        EXPECT_FALSE(win::IsWindow(bw));
        TmvMainWnd::DestroyHandler(d);
        win::DestroyWindow(dlg);
    }
}

// A form owned by another form (a dialog of the application): its border window goes between the
// two and follows the form's activation.
TEST_F(BorderTest, AnOwnedFormKeepsItsBorderWindowAboveItsOwner) {
    auto* owner = new fw::TForm(fw::Application);
    owner->SetBounds(50, 50, 600, 500);
    owner->Show();
    Pump();
    win::SetWindowLongPtr(form->Handle(), win::GWL_HWNDPARENT,
                          reinterpret_cast<win::LONG_PTR>(owner->Handle()));
    ShowWithBorders();
    win::SetActiveWindow(owner->Handle());
    Pump();
    win::SetWindowPos(owner->Handle(), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    p->ExBorder->UpdateExBordersPos(false, 255);
    EXPECT_TRUE(Below(form->Handle(), Border()));
    win::HWND w = Border();
    while (w != nullptr && w != owner->Handle()) w = win::GetWindow(w, win::GW_HWNDNEXT);
    EXPECT_EQ(w, owner->Handle()) << "the owner stays below the owned form's border window";
    p->InitExBorders(false);
    form->Hide();
    delete owner;
}

// The form's skinned scroll bars lie outside its client area, inside the hole of the border window.
TEST_F(BorderTest, TheHoleTakesInTheFormsScrollBars) {
    // On the test clock no timer of the form or its buttons runs between the measures below.
    TestClock clock;
    ShowWithBorders();
    const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLong(form->Handle(), win::GWL_STYLE));
    const int left = p->OffsetX(), top = p->OffsetY(), header = p->HeaderHeight();
    const int cw = form->ClientWidth(), ch = form->ClientHeight();
    struct Row {
        const char* what;
        win::DWORD bars;
        int extraX, extraY;
    };
    const int vt = win::GetSystemMetrics(win::SM_CXVSCROLL), ht = win::GetSystemMetrics(win::SM_CYHSCROLL);
    p->FreeScrollHandler();  // the one the form got when shown and activated: each row brings its own
    for (const Row& r : {Row{"none", 0, 0, 0}, Row{"vertical", win::WS_VSCROLL, vt, 0},
                         Row{"horizontal", win::WS_HSCROLL, 0, ht},
                         Row{"both", win::WS_VSCROLL | win::WS_HSCROLL, vt, ht}}) {
        SCOPED_TRACE(r.what);
        auto* h = TmvMainWnd::Create<TmvScrollWnd>(form->Handle(), p->SkinData(), manager, "", false);
        p->ScrollHandler.reset(h);
        ASSERT_NE(h->VertBar.get(), nullptr);
        ASSERT_NE(h->HorzBar.get(), nullptr);
        h->VertBar->Visible = (r.bars & win::WS_VSCROLL) != 0;
        h->HorzBar->Visible = (r.bars & win::WS_HSCROLL) != 0;
        // The skin's frame around the client area does not change with the bars.
        EXPECT_EQ(p->OffsetX(), left);
        EXPECT_EQ(p->OffsetY(), top);
        EXPECT_EQ(p->HeaderHeight(), header);
        win::HRGN rgn = p->ExBorder->MakeRgn(0, 0);
        ASSERT_NE(rgn, nullptr);
        // The client size stays as it is: the bars add to it.
        const int right = left + cw + r.extraX, bottom = top + ch + r.extraY;
        EXPECT_FALSE(win::PtInRegion(rgn, right - 1, top + 5));
        EXPECT_TRUE(win::PtInRegion(rgn, right, top + 5));
        EXPECT_FALSE(win::PtInRegion(rgn, left + 5, bottom - 1));
        EXPECT_TRUE(win::PtInRegion(rgn, left + 5, bottom));
        win::DeleteObject(rgn);
        // During a resize the bars do not widen the hole: it follows the size being applied.
        p->StateBits.Include(TsFormState::Resizing);
        p->LastClientRect = {};
        rgn = p->ExBorder->MakeRgn(0, 0);
        EXPECT_TRUE(win::PtInRegion(rgn, left + cw, top + 5));
        win::DeleteObject(rgn);
        p->StateBits.Exclude(TsFormState::Resizing);
        p->ScrollHandler.reset();
    }
    // A handler left to the provider goes with it.
    p->ScrollHandler.reset(
        TmvMainWnd::Create<TmvScrollWnd>(form->Handle(), p->SkinData(), manager, "", false));
    win::SetWindowLong(form->Handle(), win::GWL_STYLE, static_cast<long>(style));
}

// A hide of the border window with the form-hide animation on keeps the form's last image in it,
// whole and opaque; while minimizing, or without the animation, nothing is captured.
// The form's image for its animations (blend on moving, hiding) is the frame image with the form
// printed into it: with extended borders the client area lies further right and down than the
// form's own size, and all of it is printed.
TEST_F(BorderTest, TheFormsImageHoldsTheWholeClientArea) {
    ShowWithBorders();
    fw::TBitmap* cache = p->SkinData()->CacheBitmap.get();
    ASSERT_NE(cache, nullptr);
    const int w = cache->Width(), h = cache->Height();
    auto pixel = [](fw::TBitmap* b, int x, int y) {
        return static_cast<const std::uint32_t*>(b->ScanLine(y))[x];
    };
    win::RECT client{};
    win::GetClientRect(form->Handle(), &client);
    const win::RECT inCache{p->OffsetX(), p->OffsetY(), p->OffsetX() + client.right,
                            p->OffsetY() + client.bottom};
    ASSERT_GT(inCache.right, form->Width()) << "the client area reaches past the form's own width";
    ASSERT_LE(inCache.right, w);
    ASSERT_LE(inCache.bottom, h);

    // The frame image's client area made a colour nobody paints: the print must cover it all.
    const std::uint32_t marker = 0xFF123456;
    for (int y = inCache.top; y < inCache.bottom; ++y)
        for (int x = inCache.left; x < inCache.right; ++x)
            static_cast<std::uint32_t*>(cache->ScanLine(y))[x] = marker;
    std::unique_ptr<fw::TBitmap> image = CreateBmp32(w, h);
    PaintFormTo(image.get(), p);

    int clientLeftOut = 0;
    for (int y = inCache.top; y < inCache.bottom; ++y)
        for (int x = inCache.left; x < inCache.right; ++x)
            if ((pixel(image.get(), x, y) & 0xFFFFFF) != 0xC0C0C0) ++clientLeftOut;
    EXPECT_EQ(clientLeftOut, 0) << "client pixels not printed in the form's colour";
}

TEST_F(BorderTest, AHideKeepsTheFormsImageInTheBorderWindowForTheHideAnimation) {
    TmvAnimEffects* fx = manager->AnimEffects();
    fx->FormHide->Active = true;
    fx->FormHide->Time = 120;
    fx->Minimizing->Active = false;
    TestClock clock;
    ShowWithBorders();
    const win::HWND bw = Border();

    // While the form is minimized by its animation the hide is answered and nothing else happens.
    p->StateBits.Include(TsFormState::Minimizing);
    EXPECT_EQ(win::SendMessage(bw, win::WM_SHOWWINDOW, 0, win::SW_PARENTCLOSING), 0);
    EXPECT_FALSE(p->StateBits.Has(TsFormState::HideCaptured));
    EXPECT_TRUE(win::IsWindowVisible(bw));
    p->StateBits.Exclude(TsFormState::Minimizing);

    // Minimizing the form hides the windows it owns: the border window keeps its image instead.
    win::ShowWindow(form->Handle(), win::SW_MINIMIZE);
    Pump();
    EXPECT_TRUE(p->StateBits.Has(TsFormState::HideCaptured));
    EXPECT_TRUE(win::IsWindowVisible(bw));
    EXPECT_EQ(ShownAlpha(bw), 255);
    EXPECT_TRUE(p->ExBorder->UpdateLocked) << "refreshes leave the captured image alone";
    // The whole window shows: the client hole is gone while the image is kept.
    const win::RECT br = RectOf(bw);
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    const int kind = win::GetWindowRgn(bw, rgn);
    EXPECT_TRUE(kind == 0 || win::PtInRegion(rgn, p->OffsetX() + 5, p->OffsetY() + 5))
        << "region kind " << kind;
    win::DeleteObject(rgn);
    // A second hide is swallowed.
    win::SendMessage(bw, win::WM_SHOWWINDOW, 0, win::SW_PARENTCLOSING);
    EXPECT_TRUE(win::IsWindowVisible(bw));
    EXPECT_EQ(RectOf(bw).left, br.left);

    // The hide animation takes the captured image and runs out on the clock.
    AnimHideForm(p);
    ASSERT_NE(mvHideTimer, nullptr);
    ASSERT_NE(mvHideTimer->HideWindow, nullptr);
    EXPECT_EQ(mvHideTimer->SourceImage->Width(), p->SkinData()->CacheBitmap->Width());
    for (int i = 0; i < 40 && mvHideTimer != nullptr && mvHideTimer->HideWindow != nullptr; ++i) {
        const int step = mvHideTimer->StepNo;
        clock.Advance(12);
        PumpUntilTrue([&] {
            return mvHideTimer == nullptr || mvHideTimer->StepNo != step ||
                   mvHideTimer->HideWindow == nullptr;
        });
    }
    EXPECT_TRUE(mvHideTimer == nullptr || mvHideTimer->HideWindow == nullptr) << "the animation ended";
    DoneHideAnimations();

    // Without the animation the hide takes its ordinary way.
    win::ShowWindow(form->Handle(), win::SW_RESTORE);
    Pump();
    p->StateBits.Exclude(TsFormState::HideCaptured);
    p->ExBorder->UpdateLocked = false;
    p->ExBorder->UpdateExBordersPos(true, 255);
    ASSERT_NE(p->ExBorder->BorderWindow, nullptr);
    fx->FormHide->Active = false;
    win::SendMessage(Border(), win::WM_SHOWWINDOW, 0, win::SW_PARENTCLOSING);
    EXPECT_FALSE(p->StateBits.Has(TsFormState::HideCaptured));
    EXPECT_FALSE(win::IsWindowVisible(Border()));
}

// A press on the caption of the border window drags the form translucent through its border
// window; with ScreenSnap the border window snaps so that the visible frame, not the shadow,
// meets the work area's edge, and the form follows it.
TEST_F(BorderTest, DraggingByTheCaptionBlendsAndSnapsTheFramesEdgeToTheWorkArea) {
    TmvAnimEffects* fx = manager->AnimEffects();
    fx->BlendOnMoving->Active = true;
    fx->BlendOnMoving->Time = 120;
    fx->BlendOnMoving->BlendValue = 155;
    TestClock clock;
    win::MONITORINFO mi;
    ASSERT_TRUE(
        win::GetMonitorInfo(win::MonitorFromWindow(form->Handle(), win::MONITOR_DEFAULTTONEAREST), &mi));
    const win::RECT work = mi.rcWork;
    auto* probe = new LoopProbe(fw::Application);
    probe->HandleNeeded();
    for (const bool snap : {true, false}) {
        SCOPED_TRACE(snap ? "snapping" : "free");
        p->ScreenSnap = snap;
        p->SnapBuffer = 10;
        ShowWithBorders();
        const win::RECT br = RectOf(Border());
        const int bwWidth = br.right - br.left;
        const win::POINT grab{br.left + bwWidth / 2, br.top + kShadow.top + 20};
        // Ends with the frame's left and top edges 4 and 3 pixels inside the work area.
        const int dx = work.left + 4 - kShadow.left - br.left, dy = work.top + 3 - kShadow.top - br.top;
        const win::POINT to{grab.x + dx, grab.y + dy};
        MoveMouse(grab);
        bool blending = false;
        int formAlpha = -1;
        std::vector<int> borderAlphas;
        probe->inLoop = [&] {
            blending = p->StateBits.Has(TsFormState::BlendMoving);
            formAlpha = ShownAlpha(form->Handle());
            auto* t = dynamic_cast<TmvMoveTimer*>(p->AnimTimer.get());
            for (int i = 0; i < 3 && t != nullptr; ++i) {
                const int before = t->AlphaNow;
                clock.Advance(12);
                PumpUntilTrue([&] { return t->AlphaNow != before; });
                borderAlphas.push_back(ShownAlpha(Border()));
            }
            win::presenter::MouseMove(to);
            win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, to);
        };
        win::PostMessage(probe->Handle(), win::WM_APP, 0, 0);
        win::SendMessage(Border(), win::WM_NCLBUTTONDOWN, win::HTOBJECT,
                         win::MAKELPARAM(static_cast<win::WORD>(grab.x), static_cast<win::WORD>(grab.y)));
        Pump();
        EXPECT_TRUE(blending);
        EXPECT_EQ(formAlpha, 0) << "the form waits unseen while its image moves";
        EXPECT_EQ(borderAlphas, (std::vector<int>{255, 245, 235}));
        const win::RECT moved = RectOf(Border());
        if (snap) {
            EXPECT_EQ(moved.left, work.left - kShadow.left);
            EXPECT_EQ(moved.top, work.top - kShadow.top);
        } else {
            EXPECT_EQ(moved.left, br.left + dx);
            EXPECT_EQ(moved.top, br.top + dy);
        }
        const win::RECT fr = RectOf(form->Handle());
        EXPECT_EQ(fr.left, moved.left + ExpectedOffsetX());
        EXPECT_EQ(fr.top, moved.top + ExpectedOffsetY());
        EXPECT_FALSE(p->StateBits.Has(TsFormState::BlendMoving));
        EXPECT_EQ(p->AnimTimer, nullptr);
        EXPECT_EQ(win::GetWindowLong(form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
        EXPECT_EQ(ShownAlpha(Border()), 255);
        p->InitExBorders(false);
        form->Hide();
        form->SetBounds(200, 150, 400, 300);
    }
    delete probe;
}

// Without blending on moving, a press on the border window's caption is handed to the form, which
// finds the element from the border window and moves by the system's move loop; the border window
// follows.
TEST_F(BorderTest, WithoutBlendingTheCaptionOfTheBorderWindowMovesTheForm) {
    manager->AnimEffects()->BlendOnMoving->Active = false;
    auto* probe = new LoopProbe(fw::Application);
    probe->HandleNeeded();
    ShowWithBorders();
    const win::RECT br = RectOf(Border());
    const win::RECT fr = RectOf(form->Handle());
    const win::POINT grab{(br.left + br.right) / 2, br.top + kShadow.top + 10};
    fw::TMessage hit{win::WM_NCHITTEST, 0,
                     win::MAKELPARAM(static_cast<win::WORD>(grab.x), static_cast<win::WORD>(grab.y)), 0};
    ASSERT_EQ(p->ExBorder->Ex_WMNCHitTest(hit), win::HTCAPTION);
    const win::POINT to{grab.x + 37, grab.y + 21};
    MoveMouse(grab);
    bool inLoop = false;
    probe->inLoop = [&] {
        inLoop = true;
        win::presenter::MouseMove(to);
        win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, to);
    };
    MessageSpy spy;
    spy.Watch(form->Handle());
    win::PostMessage(probe->Handle(), win::WM_APP, 0, 0);
    win::SendMessage(Border(), win::WM_NCLBUTTONDOWN, win::HTOBJECT,
                     win::MAKELPARAM(static_cast<win::WORD>(grab.x), static_cast<win::WORD>(grab.y)));
    Pump();
    EXPECT_TRUE(inLoop) << "the press started the move loop";
    bool moveCommand = false;
    for (const SpiedMessage& m : spy.Log())
        if (m.message == win::WM_SYSCOMMAND && (m.wParam & 0xFFF0) == win::SC_MOVE) moveCommand = true;
    EXPECT_TRUE(moveCommand);
    EXPECT_FALSE(p->StateBits.Has(TsFormState::BlendMoving));
    const win::RECT moved = RectOf(form->Handle());
    EXPECT_EQ(moved.left, fr.left + 37);
    EXPECT_EQ(moved.top, fr.top + 21);
    const win::RECT movedBorder = RectOf(Border());
    EXPECT_EQ(movedBorder.left, br.left + 37);
    EXPECT_EQ(movedBorder.top, br.top + 21);

    delete probe;
}

}  // namespace
}  // namespace qorvel::test
