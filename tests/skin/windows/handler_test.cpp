// Tying window handlers to windows and giving the windows back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/glow.h"
#include "skin/forms/sb_utils.h"
#include "skin/windows/btn_wnd.h"
#include "skin/windows/edit_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

class HandlerTest : public WindowSkinTest {};

// A scroll handler that counts how many of its kind were freed.
class CountedScrollWnd : public TmvScrollWnd {
    FW_CLASS(CountedScrollWnd, TmvScrollWnd)
public:
    using TmvScrollWnd::TmvScrollWnd;
    static inline int freed = 0;

protected:
    ~CountedScrollWnd() override { ++freed; }
};

win::HANDLE Prop(win::HWND h) {
    return win::GetProp(h, "MVSBSC");
}
win::LRESULT Command(win::HWND h, int cmd, win::LPARAM lp = 0) {
    return win::SendMessage(h, SM_MORVANTCMD, win::MAKEWPARAM(0, static_cast<win::WORD>(cmd)), lp);
}

// How the window is given back, with and without a later subclass on top of the handler.
TEST_F(HandlerTest, DetachRestoresTheProcedureOnlyWhileOnTop) {
    struct Case {
        const char* name;
        bool laterSubclass;
        bool expectDetached;
    };
    for (const Case& c : {Case{"alone", false, true}, Case{"subclassed later", true, false}}) {
        SCOPED_TRACE(c.name);
        win::HWND h = TopLevel();
        const win::WNDPROC original = win::GetWindowProc(h);
        TmvMainWnd* handler = TmvMainWnd::Create<TmvMainWnd>(h, nullptr, manager.get(), "", false);
        EXPECT_EQ(Prop(h), static_cast<win::HANDLE>(handler));
        EXPECT_NE(win::GetWindowProc(h), original);
        EXPECT_EQ(Command(h, SKC_ISSKINNED), 1);

        int laterCalls = 0;
        win::WNDPROC under = win::GetWindowProc(h);
        win::WNDPROC later;
        if (c.laterSubclass) {
            later = win::MakeWndProc([&, under](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
                ++laterCalls;
                return win::CallWindowProc(under, w, m, wp, lp);
            });
            win::SetWindowProc(h, later);
        }
        UninitializeMVWnd(h, false, false, handler);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(Prop(h), nullptr);
        EXPECT_EQ(handler->Detached(), c.expectDetached);
        if (!c.laterSubclass) {
            EXPECT_EQ(win::GetWindowProc(h), original);
        }

        // Freed while still in the chain: the chain keeps working and reaches the window's own
        // procedure; the freed handler answers nothing any more.
        UninitializeMVWnd(h, true, false, handler);
        EXPECT_EQ(handler, nullptr);
        spy->Clear();
        EXPECT_EQ(Command(h, SKC_ISSKINNED), 0);
        EXPECT_EQ(spy->Count(h, SM_MORVANTCMD), 1);
        win::SetWindowText(h, "after");
        EXPECT_EQ(win::GetWindowTextString(h), "after");
        if (c.laterSubclass) {
            EXPECT_GT(laterCalls, 0);
            win::SetWindowProc(h, under);
            win::RetireWndProc(later, under);
        }
        win::DestroyWindow(h);
    }
}

TEST_F(HandlerTest, PropertyOfAnotherHandlerIsLeftAlone) {
    win::HWND h = TopLevel();
    TmvMainWnd* first = TmvMainWnd::Create<TmvMainWnd>(h, nullptr, manager.get(), "", false);
    TmvMainWnd* second = TmvMainWnd::Create<TmvMainWnd>(h, nullptr, manager.get(), "", false);
    EXPECT_EQ(Prop(h), static_cast<win::HANDLE>(second));
    TmvMainWnd::DestroyHandler(
        first);  // below the second one: becomes a pass-through, the property names the second
    EXPECT_EQ(Prop(h), static_cast<win::HANDLE>(second));
    EXPECT_EQ(Command(h, SKC_ISSKINNED), 1);
    TmvMainWnd::DestroyHandler(second);
    EXPECT_EQ(Prop(h), nullptr);
    EXPECT_EQ(Command(h, SKC_ISSKINNED), 0);
}

TEST_F(HandlerTest, DestroyedWindowDetachesItsHandlerOnce) {
    win::HWND h = TopLevel();
    THandlerPtr<> handler(TmvMainWnd::Create<TmvMainWnd>(h, nullptr, manager.get(), "", false));
    win::DestroyWindow(h);
    EXPECT_TRUE(handler->Detached());
    EXPECT_EQ(spy->Count(h, win::WM_DESTROY), 1);
    EXPECT_EQ(spy->Count(h, win::WM_NCDESTROY), 1);
}

// An earlier procedure may answer a window's destruction with anything: every kind of handler
// lets go of the window whatever the answer, for the window goes either way (a handler left
// attached would never count as detached, and a dialog's would never be freed).
TEST_F(HandlerTest, DestroyedWindowDetachesWhateverTheEarlierProcedureAnswers) {
    struct Case {
        const char* name;
        bool scroll;
        win::LRESULT answer;
    };
    for (const Case& c :
         {Case{"window handler, answer 0", false, 0}, Case{"window handler, answer 1", false, 1},
          Case{"scroll handler, answer 0", true, 0}, Case{"scroll handler, answer 1", true, 1}}) {
        SCOPED_TRACE(c.name);
        win::HWND h = TopLevel();
        const win::WNDPROC original = win::GetWindowProc(h);
        const win::WNDPROC answering = win::MakeWndProc(
            [original, answer = c.answer](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
                const win::LRESULT r = win::CallWindowProc(original, w, m, wp, lp);
                return m == win::WM_DESTROY || m == win::WM_NCDESTROY ? answer : r;
            });
        win::SetWindowProc(h, answering);
        THandlerPtr<> handler(c.scroll
                                  ? TmvMainWnd::Create<TmvScrollWnd>(h, nullptr, manager.get(), "EDIT", false)
                                  : TmvMainWnd::Create<TmvMainWnd>(h, nullptr, manager.get(), "", false));
        win::DestroyWindow(h);
        EXPECT_TRUE(handler->Detached());
        EXPECT_EQ(spy->Count(h, win::WM_NCDESTROY), 1);
        win::RetireWndProc(answering, original);
    }
}

// A hover glow shown for a window goes with the window.
TEST_F(HandlerTest, DestroyedWindowTakesItsGlowAlong) {
    win::HWND h = TopLevel();
    THandlerPtr<> handler(TmvMainWnd::Create<TmvMainWnd>(h, nullptr, manager.get(), "BUTTON", false));
    const win::RECT r1{200, 150, 300, 180};
    const int glow = ShowGlow(r1, win::RECT{0, 0, 100, 30}, "BUTTON", "GLOW", 4, 255, nullptr, manager.get());
    ASSERT_GE(glow, 0);
    handler->SkinData->GlowHandle = glow;
    win::DestroyWindow(h);
    EXPECT_EQ(handler->SkinData->GlowHandle, -1);
    EXPECT_EQ(GlowList()[static_cast<std::size_t>(glow)], nullptr);
}

// A handler class that keeps and restores parameters of its own: freeing it through DestroyHandler
// runs its own RestoreStdParams (a base destructor could only reach the base's), once.
TEST_F(HandlerTest, DestroyHandlerRestoresThroughTheDerivedClass) {
    struct Restoring : TmvMainWnd {
        using TmvMainWnd::TmvMainWnd;
        int* restores = nullptr;
        void RestoreStdParams() override { ++*restores; }
    };
    for (bool detachFirst : {false, true}) {
        SCOPED_TRACE(detachFirst ? "detached first" : "attached");
        win::HWND h = TopLevel();
        const win::WNDPROC original = win::GetWindowProc(h);
        int restores = 0;
        auto* handler = TmvMainWnd::Create<Restoring>(h, nullptr, manager.get(), "", false);
        handler->restores = &restores;
        if (detachFirst) handler->Detach();
        TmvMainWnd::DestroyHandler(handler);
        EXPECT_EQ(restores, 1);
        EXPECT_EQ(win::GetWindowProc(h), original);
        EXPECT_EQ(Prop(h), nullptr);
    }
}

TEST_F(HandlerTest, DestroyWithoutRecordedProcedureGoesToTheDefaultProcedure) {
    win::HWND h = TopLevel();
    TmvScrollWnd* handler = Hook(h);
    handler->PrevWndProc = nullptr;  // as for a handler whose window procedure was never recorded
    fw::TMessage m{win::WM_DESTROY, 0, 0, 7};
    static_cast<void>(
        handler->mvWndProc(m));  // must not send WM_DESTROY to itself again (no endless recursion)
    EXPECT_EQ(m.Result, 0);
}

TEST_F(HandlerTest, ControlModeReplacesAndRestoresWindowProc) {
    auto* form = new fw::TForm(fw::Application);
    form->SetBounds(10, 10, 300, 200);
    auto* ctl = new fw::TWinControl(form);
    ctl->SetParent(form);
    ctl->SetBounds(5, 5, 100, 80);
    TsCommonData sd(ctl, true);
    sd.SetSkinSection("PANEL");
    sd.HostControl = ctl;
    const fw::TWndMethod before = ctl->WindowProc;
    TmvMainWnd* handler = TmvMainWnd::Create<TmvMainWnd>(ctl->Handle(), &sd, manager.get(), "EDIT", false);
    EXPECT_EQ(sd.SkinSection(), "PANEL");  // a section already named is kept
    EXPECT_FALSE(ctl->WindowProc == before);
    EXPECT_EQ(Command(ctl->Handle(), SKC_ISSKINNED), 1);
    EXPECT_NE(ctl->ControlStyle() & fw::csOpaque, 0u);
    UninitializeMVWnd(ctl->Handle(), true, false, handler);
    EXPECT_TRUE(ctl->WindowProc == before);
    EXPECT_EQ(Prop(ctl->Handle()), nullptr);
    delete form;
}

TEST_F(HandlerTest, SkinCommandsFollowTheManager) {
    win::HWND h = TopLevel();
    THandlerPtr<> handler(TmvMainWnd::Create<TmvMainWnd>(h, nullptr, manager.get(), "PANEL", false));
    TsSkinManager other(nullptr);
    spy->Clear();
    // SKC_REFRESH of its own manager is answered, of another manager passed on.
    Command(h, SKC_REFRESH, reinterpret_cast<win::LPARAM>(manager.get()));
    EXPECT_EQ(spy->Count(h, SM_MORVANTCMD), 0);
    Command(h, SKC_REFRESH, reinterpret_cast<win::LPARAM>(&other));
    EXPECT_EQ(spy->Count(h, SM_MORVANTCMD), 1);
    // WM_PRINT becomes WM_PAINT with the print DC.
    spy->Clear();
    win::SendMessage(h, win::WM_PRINT, 0x1234, 0);
    ASSERT_EQ(spy->Only({win::WM_PAINT, win::WM_PRINT}, h), std::vector<win::UINT>{win::WM_PAINT});
    EXPECT_EQ(spy->Log().back().wParam, 0x1234u);
    // With the manager inactive the question goes to the window itself.
    manager->SetActive(false);
    EXPECT_EQ(Command(h, SKC_ISSKINNED), 0);
}

// The skin commands the plain handler and the scroll handler answer alike: what each answers and
// whether the window's own procedure is asked as well.
TEST_F(HandlerTest, CommonSkinCommandsAreAnsweredAlikeByBothHandlerKinds) {
    struct Plain : TmvMainWnd {
        using TmvMainWnd::TmvMainWnd;
        int restores = 0;
        void RestoreStdParams() override { ++restores; }
    };
    struct Scroll : TmvScrollWnd {
        using TmvScrollWnd::TmvScrollWnd;
        int restores = 0;
        void RestoreStdParams() override {
            ++restores;
            TmvScrollWnd::RestoreStdParams();
        }
    };
    struct Kind {
        const char* name;
        std::function<TmvMainWnd*(win::HWND)> make;
        std::function<int(TmvMainWnd*)> restores;
    };
    const Kind kinds[] = {
        {"plain handler",
         [&](win::HWND h) { return TmvMainWnd::Create<Plain>(h, nullptr, manager.get(), "EDIT", false); },
         [](TmvMainWnd* t) { return static_cast<Plain*>(t)->restores; }},
        {"scroll handler",
         [&](win::HWND h) { return TmvMainWnd::Create<Scroll>(h, nullptr, manager.get(), "EDIT", true); },
         [](TmvMainWnd* t) { return static_cast<Scroll*>(t)->restores; }},
    };
    constexpr int kEditSection = 23;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        win::HWND h = TopLevel();
        TmvMainWnd* handler = k.make(h);
        Pump();
        const auto own = reinterpret_cast<win::LPARAM>(manager.get());
        struct Case {
            int command;
            win::LPARAM lp;
            win::LRESULT answer;
            int passedOn;
        };
        TmvSectionInfo section;
        section.SectionName = "PANEL";
        const Case cases[] = {
            {SKC_ISSKINNED, own, 1, 0},
            {SKC_GETAPPLICATION, own, reinterpret_cast<win::LRESULT>(fw::Application), 0},
            // The window's own procedure answers no colour: the skin's colour of the section.
            {SKC_GETCOLOR, own,
             static_cast<win::LRESULT>(diag::CodeColor(kEditSection, 0, diag::Back, diag::Colours)), 1},
            {SKC_SETSECTION, reinterpret_cast<win::LPARAM>(&section), 0, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            spy->Clear();
            EXPECT_EQ(Command(h, c.command, c.lp), c.answer);
            EXPECT_EQ(spy->Count(h, SM_MORVANTCMD), c.passedOn);
        }
        EXPECT_EQ(handler->SkinData->SkinSection(), "PANEL");

        // Removing the skin restores the window's parameters for its own manager only; the
        // window is told either way.
        TsSkinManager other(nullptr);
        spy->Clear();
        Command(h, SKC_REMOVESKIN, reinterpret_cast<win::LPARAM>(&other));
        EXPECT_EQ(k.restores(handler), 0);
        Command(h, SKC_REMOVESKIN, own);
        EXPECT_EQ(k.restores(handler), 1);
        EXPECT_EQ(spy->Count(h, SM_MORVANTCMD), 2);
        TmvMainWnd::DestroyHandler(handler);
    }
}

// The end of a parent's update as each kind of handler answers it: whether the command is
// answered or goes on to the window's own procedure, whether the wait ends, and whether the window
// is painted at once or left to the message loop.
TEST_F(HandlerTest, ParentUpdatedEndsTheWaitAsEachHandlerKindRedraws) {
    using Make = std::function<TmvMainWnd*(win::HWND)>;
    const Make plain = [&](win::HWND h) {
        return TmvMainWnd::Create<TmvMainWnd>(h, nullptr, manager.get(), "PANEL", false);
    };
    const Make scroll = [&](win::HWND h) {
        return TmvMainWnd::Create<TmvScrollWnd>(h, nullptr, manager.get(), "EDIT", true);
    };
    const Make edit = [&](win::HWND h) {
        return TmvMainWnd::Create<TmvEditWnd>(h, nullptr, manager.get(), "EDIT", true);
    };
    const Make button = [&](win::HWND h) {
        return TmvMainWnd::Create<TmvBtnWnd>(h, nullptr, manager.get(), "", false);
    };
    struct Case {
        const char* name;
        const Make& make;
        bool waiting;
        bool active;
        bool passedOn;
        bool stillWaiting;
        bool paintedAtOnce;
        bool pending;
    };
    const Case cases[] = {
        {"plain, waiting", plain, true, true, false, false, true, false},
        {"plain, not waiting", plain, false, true, true, false, false, false},
        // Without an active manager the plain handler leaves the window to its own procedure.
        {"plain, manager off", plain, true, false, true, true, false, false},
        // The scroll-bar engine erases and leaves the paint to the loop, and passes the command on.
        {"scroll, waiting", scroll, true, true, true, false, false, true},
        // An edit paints at once (erased) and passes the command on as well.
        {"edit, waiting", edit, true, true, true, false, true, false},
        {"button, waiting", button, true, true, false, false, true, false},
        // A button paints again whatever its manager's state.
        {"button, manager off", button, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->SetActive(true);
        win::HWND h = TopLevel();
        THandlerPtr<> handler(c.make(h));
        ASSERT_NE(handler, nullptr);
        MessageSpy above;
        above.Watch(h);
        Pump();
        manager->SetActive(c.active);
        Pump();
        win::ValidateRect(h, nullptr);
        handler->SkinData->UpdatingFlag = c.waiting;
        spy->Clear();
        above.Clear();
        Command(h, SKC_PARENTUPDATED);
        // Painting asks the window other skin questions: only this command counts.
        const auto passedOn = std::count_if(spy->Log().begin(), spy->Log().end(), [&](const SpiedMessage& m) {
            return m.hwnd == h && m.message == SM_MORVANTCMD && SkinCommandOf(m.wParam) == SKC_PARENTUPDATED;
        });
        EXPECT_EQ(passedOn, c.passedOn ? 1 : 0);
        EXPECT_EQ(handler->SkinData->UpdatingFlag, c.stillWaiting);
        EXPECT_EQ(above.Count(h, win::WM_PAINT) > 0, c.paintedAtOnce);
        EXPECT_EQ(win::GetUpdateRect(h, nullptr, win::FALSE) != win::FALSE, c.pending);
    }
}

// A handler destroyed inside its own message by the procedure it passed the message on to, which
// makes a new handler of the same class in the same call: the old one is retired at once (the window
// is given back and the new one takes it) but freed only when its procedure returns, since that
// still looks at it after passing the message on; the new one answers from then on.
TEST_F(HandlerTest, HandlerFreedInsideItsOwnMessageLivesUntilTheCallReturns) {
    constexpr win::UINT kRenew = win::WM_USER + 31, kDrop = win::WM_USER + 32;
    win::HWND h = TopLevel();
    const win::WNDPROC original = win::GetWindowProc(h);
    CountedScrollWnd* current = nullptr;
    int freedInside = -1;
    // Below the handlers: a procedure that renews or drops the handler when asked.
    win::WNDPROC owner = win::MakeWndProc([&](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
        if (m == kRenew || m == kDrop) {
            TmvMainWnd::DestroyHandler(current);
            current = m == kRenew
                          ? TmvMainWnd::Create<CountedScrollWnd>(w, nullptr, manager.get(), "EDIT", true)
                          : nullptr;
            freedInside = CountedScrollWnd::freed;
            return win::LRESULT{1};
        }
        return win::CallWindowProc(original, w, m, wp, lp);
    });
    win::SetWindowProc(h, owner);
    CountedScrollWnd::freed = 0;
    current = TmvMainWnd::Create<CountedScrollWnd>(h, nullptr, manager.get(), "EDIT", true);
    const CountedScrollWnd* const first = current;

    EXPECT_EQ(win::SendMessage(h, kRenew, 0, 0), 1);
    EXPECT_EQ(freedInside, 0) << "freed while its procedure still ran";
    EXPECT_EQ(CountedScrollWnd::freed, 1) << "kept after its procedure returned";
    ASSERT_NE(current, nullptr);
    EXPECT_NE(static_cast<const void*>(current), static_cast<const void*>(first));
    EXPECT_EQ(Prop(h), static_cast<win::HANDLE>(current));
    EXPECT_FALSE(current->Detached());
    EXPECT_EQ(Command(h, SKC_ISSKINNED), 1);
    win::SendMessage(h, win::WM_NCPAINT, 1, 0);

    // Dropped inside its own message without a successor: the window is given back whole.
    EXPECT_EQ(win::SendMessage(h, kDrop, 0, 0), 1);
    EXPECT_EQ(freedInside, 1);
    EXPECT_EQ(CountedScrollWnd::freed, 2);
    EXPECT_EQ(Prop(h), nullptr);
    EXPECT_EQ(win::GetWindowProc(h), owner);
    EXPECT_EQ(Command(h, SKC_ISSKINNED), 0);

    // Outside any of its messages a handler is freed at once.
    current = TmvMainWnd::Create<CountedScrollWnd>(h, nullptr, manager.get(), "EDIT", true);
    TmvMainWnd::DestroyHandler(current);
    EXPECT_EQ(CountedScrollWnd::freed, 3);
    win::SetWindowProc(h, original);
    win::RetireWndProc(owner, original);
}

// The frame change that attaching a scroll handler asks for may reach a procedure below that frees
// the handler at once: the maker hands back nothing, and nothing touches the freed handler.
TEST_F(HandlerTest, HandlerFreedWhileItAttachesIsNotHandedBack) {
    win::HWND h = TopLevel();
    const win::WNDPROC original = win::GetWindowProc(h);
    int dropped = 0;
    win::WNDPROC below = win::MakeWndProc([&](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
        if (m == win::WM_NCCALCSIZE && dropped == 0) {
            if (TmvMainWnd* found = Mv_GetScrollWndFromHwnd(w)) {
                ++dropped;
                TmvMainWnd::DestroyHandler(found);
            }
        }
        return win::CallWindowProc(original, w, m, wp, lp);
    });
    win::SetWindowProc(h, below);
    CountedScrollWnd::freed = 0;
    CountedScrollWnd* made = TmvMainWnd::Create<CountedScrollWnd>(h, nullptr, manager.get(), "EDIT", true);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(CountedScrollWnd::freed, 1);
    EXPECT_EQ(Prop(h), nullptr);
    EXPECT_EQ(win::GetWindowProc(h), below);
    EXPECT_EQ(Command(h, SKC_ISSKINNED), 0);
    win::SetWindowProc(h, original);
    win::RetireWndProc(below, original);
}

// A handler destroyed while it passes a message on gives the window back whole: what the window
// painted itself stays, with no skinned scroll bar painted over it afterwards.
TEST_F(HandlerTest, HandlerDestroyedWhilePassingNonClientPaintLeavesTheWindowsOwnFrame) {
    win::HWND h = TopLevel();
    const win::WNDPROC original = win::GetWindowProc(h);
    const win::COLORREF own = win::RGB(200, 100, 50);
    THandlerPtr<TmvScrollWnd> handler;
    bool armed = false, dropped = false;
    win::WNDPROC below = win::MakeWndProc([&](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
        if (m == win::WM_NCPAINT && dropped) return win::LRESULT{0};
        if (m == win::WM_NCPAINT && armed) {
            handler.reset();
            dropped = true;
            // The window's own frame: one colour over the whole window.
            win::HDC dc = win::GetWindowDC(w);
            win::HBRUSH brush = win::CreateSolidBrush(own);
            const win::RECT all{0, 0, kWidth, kHeight};
            win::FillRect(dc, &all, brush);
            win::DeleteObject(brush);
            win::ReleaseDC(w, dc);
            return win::LRESULT{0};
        }
        return win::CallWindowProc(original, w, m, wp, lp);
    });
    win::SetWindowProc(h, below);
    handler.reset(TmvMainWnd::Create<TmvScrollWnd>(h, nullptr, manager.get(), "EDIT", true));
    ASSERT_NE(handler, nullptr);
    Pump();
    ASSERT_EQ(At(h, kWidth - kBar + 8, 8), Diag(kBtnTop, 0, diag::Whole, diag::GlyphMask));
    armed = true;
    win::SendMessage(h, win::WM_NCPAINT, 1, 0);
    EXPECT_EQ(handler, nullptr);
    Pump();
    EXPECT_EQ(WindowPixel(h, kWidth - kBar + 8, 8), own) << "a skinned bar painted after the handler went";
    EXPECT_EQ(WindowPixel(h, 8, kHeight - kBar + 8), own);
    EXPECT_EQ(Prop(h), nullptr);
    win::SetWindowProc(h, original);
    win::RetireWndProc(below, original);
}

// An exception thrown below a handler's window procedure goes to the application's exception
// handler, as it does from the framework's own controls, and the message gets an answer.
TEST_F(HandlerTest, ExceptionsBelowAHandlerGoToTheApplication) {
    constexpr win::UINT kFail = win::WM_USER + 33;
    win::HWND h = TopLevel();
    const win::WNDPROC original = win::GetWindowProc(h);
    win::WNDPROC below = win::MakeWndProc([&](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
        if (m == kFail) throw fw::Exception("failed below the handler");
        return win::CallWindowProc(original, w, m, wp, lp);
    });
    win::SetWindowProc(h, below);
    struct Catcher {
        void Handle(fw::TObject* sender, const fw::Exception& e) {
            senders.push_back(sender);
            messages.push_back(e.Message());
        }
        std::vector<fw::TObject*> senders;
        std::vector<std::string> messages;
    } catcher;
    fw::Application->OnException = fw::TExceptionEvent(&catcher, &Catcher::Handle);
    THandlerPtr<TmvScrollWnd> handler(
        TmvMainWnd::Create<TmvScrollWnd>(h, nullptr, manager.get(), "EDIT", true));
    EXPECT_EQ(win::SendMessage(h, kFail, 0, 0), 0);
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_EQ(catcher.messages[0], "failed below the handler");
    EXPECT_EQ(catcher.senders[0], handler.get());
    EXPECT_EQ(Command(h, SKC_ISSKINNED), 1) << "the handler goes on serving its window";
    handler.reset();
    fw::Application->OnException = nullptr;
    win::SetWindowProc(h, original);
    win::RetireWndProc(below, original);
}

TEST_F(HandlerTest, HookScrollWndMakesOneHandlerPerWindow) {
    win::HWND h = TopLevel();
    TsCommonData sd(nullptr, true);
    sd.SetSkinSection("EDIT");
    THandlerPtr<TmvScrollWnd> first(HookScrollWnd(h, manager.get(), &sd));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(HookScrollWnd(h, manager.get(), &sd), nullptr);
    EXPECT_EQ(Mv_GetScrollBarFromHwnd(h, 1), first->VertBar.get());
    EXPECT_EQ(Mv_GetScrollBarFromHwnd(h, 2), nullptr);
    EXPECT_TRUE(Scrolls_SetStyle(h, 3, 0x10005));
    EXPECT_EQ(first->VertBar->DrawStyle, 5);
    first.reset();
    EXPECT_FALSE(Scrolls_SetStyle(h, 3, 1));
    EXPECT_FALSE(Mv_SetMinThumbSize(h, 3, 12));
}

}  // namespace
}  // namespace qorvel::test
