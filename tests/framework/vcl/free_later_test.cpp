// Freeing a component from its own events: Free leaves a component in use to the message loop,
// which frees it when the dispatch that used it ends; a plain delete is survived where a watch
// guards the frames above. Run under the address sanitizer, a use of freed memory fails the row.
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

// How the handler frees its victim (Release: a form's).
enum class How { Free, Release, Delete };

// What the handler frees: the control whose event it is, the panel that holds it, its form.
enum class Victim { Control, Parent, Form };

// A handler that frees its victim once, whatever the event's signature.
struct Freer {
    TComponent* victim = nullptr;
    How how = How::Free;
    int calls = 0;
    template <class... A>
    void Run(A...) {
        ++calls;
        TComponent* v = std::exchange(victim, nullptr);
        if (v == nullptr) return;
        if (how == How::Free)
            v->Free();
        else if (how == How::Release)
            static_cast<TCustomForm*>(v)->Release();
        else
            delete v;
    }
};

template <class... A>
void Bind(TMethod<void(A...)>& event, Freer& f) {
    event = TMethod<void(A...)>(&f, &Freer::Run<A...>);
}

// The program's own window procedure, put before the form's: the form's handling first, then the
// freer on WM_SIZE.
struct SizeHook {
    TWndMethod previous;
    Freer* freer = nullptr;
    void Proc(TMessage& m) {
        const win::UINT msg = m.Msg;
        previous(m);
        if (msg == win::WM_SIZE) freer->Run(m);
    }
};

enum class FreedBy { Paint, WindowProc };

class FreeLaterTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(nullptr);
        form->SetBounds(50, 50, 300, 200);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 300, 100);
        first = new TEdit(form);
        first->SetParent(panel);
        first->SetBounds(10, 10, 100, 24);
        second = new TEdit(form);
        second->SetParent(form);
        second->SetBounds(10, 120, 100, 24);
    }
    void TearDown() override {
        if (!formGone()) delete form;
        formWatch.reset();
        Process();
        VclTest::TearDown();
    }
    bool formGone() const { return formWatch != nullptr && formWatch->Freed(); }
    TComponent* VictimOf(Victim v) const {
        switch (v) {
            case Victim::Control:
                return first;
            case Victim::Parent:
                return panel;
            case Victim::Form:
                return form;
        }
        return nullptr;
    }
    // Shows the form, binds the freer to its OnPaint or to the program's WindowProc, and resizes it.
    void ResizeAFormThatFreesItself(FreedBy by, Freer& freer, SizeHook& hook) {
        form->Show();
        Process();
        if (by == FreedBy::Paint)
            Bind(form->OnPaint, freer);
        else
            form->WindowProc = TWndMethod(&hook, &SizeHook::Proc);
        form->SetBounds(form->Left(), form->Top(), form->Width() + 40, form->Height() + 30);
        Process();
    }
    void ShowAndFocusFirst() {
        form->Show();
        Process();
        first->SetFocus();
        Process();
        ASSERT_EQ(win::GetFocus(), first->Handle());
    }

    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TEdit* first = nullptr;
    TEdit* second = nullptr;
    std::unique_ptr<TFreeWatch> formWatch;
};

TEST_F(FreeLaterTest, FreeOutsideAnyDispatchFreesAtOnce) {
    const TFreeWatch watch(first);
    first->Free();
    EXPECT_TRUE(watch.Freed());
    EXPECT_EQ(RetiredComponentCount(), 0);
}

// Tab out of an edit whose OnExit frees the edit, the panel holding it or the form: the key's
// handling above OnExit goes on over live objects, and the victim is gone once the loop ran.
TEST_F(FreeLaterTest, TabOutOfAControlWhoseExitFreesIt) {
    struct Row {
        Victim victim;
        How how;
    };
    for (const Row& r :
         {Row{Victim::Control, How::Free}, Row{Victim::Parent, How::Free}, Row{Victim::Form, How::Free},
          Row{Victim::Control, How::Delete}, Row{Victim::Parent, How::Delete}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(r.victim)) + "/" +
                     std::to_string(static_cast<int>(r.how)));
        TearDown();
        SetUp();
        formWatch = std::make_unique<TFreeWatch>(form);
        ShowAndFocusFirst();
        Freer freer{VictimOf(r.victim), r.how};
        const TFreeWatch victim(freer.victim);
        Bind(first->OnExit, freer);
        PressKey(win::VK_TAB);
        Process();
        EXPECT_EQ(freer.calls, 1);
        EXPECT_TRUE(victim.Freed());
        EXPECT_EQ(RetiredComponentCount(), 0);
        if (r.victim != Victim::Form) {
            EXPECT_EQ(win::GetFocus(), second->Handle());
        }
    }
}

// What the program changes on a shown form whose OnPaint (or WindowProc on WM_SIZE) frees it.
enum class Change { Resize, Maximize, Caption };

void ChangeForm(TForm* form, Change c) {
    switch (c) {
        case Change::Resize:
            form->SetBounds(form->Left(), form->Top(), form->Width() + 40, form->Height() + 30);
            break;
        case Change::Maximize:
            form->SetWindowState(wsMaximized);
            break;
        case Change::Caption:
            form->SetCaption("Another caption");
            // The frame is painted again with the new caption, the client with it.
            win::RedrawWindow(form->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
            break;
    }
}

// A form resized, maximized or given another caption by the program frees itself from its
// OnPaint, or from the program's WindowProc on WM_SIZE: the change's frames go on over a live form
// (or survive its plain delete), and it is gone once the loop ran.
TEST_F(FreeLaterTest, AFormFreedDuringAChange) {
    struct Row {
        Change change;
        FreedBy by;
        How how;
    };
    std::vector<Row> rows;
    for (Change c : {Change::Resize, Change::Maximize, Change::Caption})
        for (How h : {How::Free, How::Release, How::Delete}) rows.push_back(Row{c, FreedBy::Paint, h});
    for (Change c : {Change::Resize, Change::Maximize})
        for (How h : {How::Free, How::Release}) rows.push_back(Row{c, FreedBy::WindowProc, h});
    for (const Row& r : rows) {
        SCOPED_TRACE("change " + std::to_string(static_cast<int>(r.change)) + ", by " +
                     std::to_string(static_cast<int>(r.by)) + ", how " +
                     std::to_string(static_cast<int>(r.how)));
        TearDown();
        SetUp();
        formWatch = std::make_unique<TFreeWatch>(form);
        Freer freer{form, r.how};
        SizeHook hook{form->WindowProc, &freer};
        form->Show();
        Process();
        if (r.by == FreedBy::Paint)
            Bind(form->OnPaint, freer);
        else
            form->WindowProc = TWndMethod(&hook, &SizeHook::Proc);
        ChangeForm(form, r.change);
        Process();
        EXPECT_GE(freer.calls, 1);
        EXPECT_TRUE(formGone());
        EXPECT_EQ(RetiredComponentCount(), 0);
    }
}

// A custom control that raises its OnPaint from its Paint, as the program's painted controls do.
class TPaintedControl : public TCustomControl {
    FW_CLASS(TPaintedControl, TCustomControl)
public:
    explicit TPaintedControl(TComponent* owner) : TCustomControl(owner) {}
    TNotifyEvent OnPaint;

protected:
    void Paint() override {
        Canvas()->FillRect(ClientRect());
        if (OnPaint) OnPaint(this);
    }
};

// A custom control's OnPaint frees the control, or its form, by Free() or a plain delete, painted
// directly or double-buffered: the paint's frames go on over live objects or survive the delete,
// and the victim is gone once the loop ran.
TEST_F(FreeLaterTest, ACustomControlFreedFromItsOnPaint) {
    for (const bool buffered : {false, true})
        for (const bool wholeForm : {false, true})
            for (const How how : {How::Free, How::Delete}) {
                SCOPED_TRACE(std::string(buffered ? "double-buffered" : "direct") +
                             (wholeForm ? ", form freed" : ", control freed") +
                             (how == How::Delete ? " by delete" : " by Free()"));
                TearDown();
                SetUp();
                formWatch = std::make_unique<TFreeWatch>(form);
                auto* control = new TPaintedControl(form);
                control->SetParent(form);
                control->SetBounds(150, 120, 100, 60);
                control->SetDoubleBuffered(buffered);
                form->Show();
                Process();
                const TFreeWatch controlWatch(control);
                Freer freer{wholeForm ? static_cast<TComponent*>(form) : control, how};
                Bind(control->OnPaint, freer);
                win::RedrawWindow(control->Handle(), nullptr, nullptr,
                                  win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
                Process();
                EXPECT_GE(freer.calls, 1);
                EXPECT_TRUE(controlWatch.Freed());
                EXPECT_EQ(formGone(), wholeForm);
                EXPECT_EQ(RetiredComponentCount(), 0);
            }
}

// A component retired by Free raises no event any more, though it lives until the loop frees it.
TEST_F(FreeLaterTest, ARetiredControlRaisesNoEvent) {
    ShowAndFocusFirst();
    int changes = 0;
    struct Counter {
        int* n;
        void Changed(TObject*) { ++*n; }
    } counter{&changes};
    first->OnChange = TNotifyEvent(&counter, &Counter::Changed);
    struct Freeing {
        TEdit* edit;
        bool pending = false;
        void Exit(TObject*) {
            edit->Free();
            pending = edit->FreePending();
            edit->SetText("after");
        }
    } freeing{first};
    const TFreeWatch watch(first);
    first->OnExit = TNotifyEvent(&freeing, &Freeing::Exit);
    PressKey(win::VK_TAB);
    Process();
    EXPECT_TRUE(freeing.pending);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(watch.Freed());
}

// A handler running inside a modal loop frees a control of the modal form: the modal loop frees it
// once that handler is done, while the form is still shown.
TEST_F(FreeLaterTest, AModalLoopFreesWhatItsHandlersFreed) {
    auto* dialog = new TForm(nullptr);
    auto* panelOfDialog = new TPanel(dialog);
    panelOfDialog->SetParent(dialog);
    struct Steps {
        TForm* modal;
        TPanel* doomed;
        std::unique_ptr<TFreeWatch> watch;
        int step = 0;
        bool pendingAfterFree = false;
        bool freedWhileShown = false;
        void Idle(TObject*, bool& done) {
            done = false;
            if (step == 0) {
                watch = std::make_unique<TFreeWatch>(doomed);
                doomed->Free();
                pendingAfterFree = !watch->Freed();
            } else if (watch->Freed()) {
                freedWhileShown = modal->Visible();
                modal->SetModalResult(mrOk);
            }
            ++step;
        }
    } steps{dialog, panelOfDialog, nullptr};
    Application->OnIdle = TIdleEvent(&steps, &Steps::Idle);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    Application->OnIdle = nullptr;
    EXPECT_TRUE(steps.pendingAfterFree);
    EXPECT_TRUE(steps.freedWhileShown);
    delete dialog;
}

// The loop of the program frees what its last handler freed before it returns.
TEST_F(FreeLaterTest, LeavingTheLoopFreesWhatTheLastHandlerFreed) {
    Application->SetMainForm(form);
    struct Last {
        TEdit* edit;
        void Idle(TObject*, bool&) {
            edit->Free();
            Application->Terminate();
        }
    } last{first};
    const TFreeWatch watch(first);
    Application->OnIdle = TIdleEvent(&last, &Last::Idle);
    Application->Run();
    Application->OnIdle = nullptr;
    Application->ClearTerminated();
    Application->SetMainForm(nullptr);
    EXPECT_TRUE(watch.Freed());
    Process();
}

#ifndef NDEBUG
// A frame that touches its component after the call says so with its hold: a plain delete there
// stops a debug build at once with the way out, not later with a use of freed memory.
TEST_F(FreeLaterTest, DeleteUnderAHoldThatMustLiveStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const TDispatchHold hold(first, true);
            delete first;
        },
        "freed during its own dispatch: use Free\\(\\)");
}

// The scroll bars' work cannot survive the form deleted by the resize it causes (a bar shown
// narrows the client area): the program's WindowProc deleting it on WM_SIZE stops the build.
TEST_F(FreeLaterTest, DeleteFromWindowProcInAResizeStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Freer freer{form, How::Delete};
    SizeHook hook{form->WindowProc, &freer};
    EXPECT_DEATH(ResizeAFormThatFreesItself(FreedBy::WindowProc, freer, hook),
                 "freed during its own dispatch: use Free\\(\\)");
}
#endif

}  // namespace
}  // namespace qorvel::test
