// Freeing a component from its own events: Free leaves a component in use to the message loop,
// which frees it when the dispatch that used it ends; a plain delete is survived where a watch
// guards the frames above. Run under the address sanitizer, a use of freed memory fails the row.
#include <memory>
#include <string>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

// How the handler frees its victim.
enum class How { Free, Delete };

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
        else
            delete v;
    }
};

template <class... A>
void Bind(TMethod<void(A...)>& event, Freer& f) {
    event = TMethod<void(A...)>(&f, &Freer::Run<A...>);
}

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
#endif

}  // namespace
}  // namespace qorvel::test
