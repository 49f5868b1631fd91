// A control (or its form) deleted by a plain delete from one of its own events, at the frames that
// go on after the event: the context menu, the wheel, the drag and the docking survive it and touch
// nothing of what went; the resize, which cannot, stops a build with its checks at once with the way out
// ("use Free()"). Run under the address sanitizer, a use of freed memory fails the case.
#include <memory>
#include <string>
#include <utility>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

// A handler that deletes its victim the first time it runs, whatever the event's signature.
struct Deleter {
    TComponent* victim = nullptr;
    int calls = 0;
    template <class... A>
    void Run(A...) {
        ++calls;
        delete std::exchange(victim, nullptr);
    }
};

template <class... A>
void BindDeleter(TMethod<void(A...)>& event, Deleter& d) {
    event = TMethod<void(A...)>(&d, &Deleter::Run<A...>);
}

// What the handler deletes: the control whose event it is, or the form that holds it.
enum class Gone { Control, Form };

// A shown form with two panels: the control dragged (or whose event it is) and a drop target.
class DeleteFixture : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(nullptr);
        form->SetBounds(50, 50, 320, 220);
        source = new TPanel(form);
        source->SetParent(form);
        source->SetBounds(10, 10, 120, 80);
        target = new TPanel(form);
        target->SetParent(form);
        target->SetBounds(170, 10, 140, 100);
        form->Show();
        Process();
        formWatch = std::make_unique<TFreeWatch>(form);
    }
    void TearDown() override {
        if (!formWatch->Freed()) delete form;
        formWatch.reset();
        Process();
        VclTest::TearDown();
    }
    static win::POINT Centre(TControl* c) {
        return c->ClientToScreen(win::POINT{c->Width() / 2, c->Height() / 2});
    }

    TForm* form = nullptr;
    TPanel* source = nullptr;
    TPanel* target = nullptr;
    std::unique_ptr<TFreeWatch> formWatch;
};

std::string GoneName(const ::testing::TestParamInfo<Gone>& param) {
    return param.param == Gone::Control ? "Control" : "Form";
}

class DeleteFromEventTest : public DeleteFixture, public ::testing::WithParamInterface<Gone> {
protected:
    TComponent* Victim(TControl* control) const {
        return GetParam() == Gone::Control ? static_cast<TComponent*>(control) : form;
    }
};

// The context menu's handler deletes the control: no menu is shown for it, and the message ends.
TEST_P(DeleteFromEventTest, ContextPopupHandlerDeletesItsControl) {
    auto* menu = new TPopupMenu(form);
    menu->Items()->Add(new TMenuItem(menu));
    source->SetPopupMenu(menu);
    Deleter deleter{Victim(source)};
    BindDeleter(source->OnContextPopup, deleter);
    const TFreeWatch watch(deleter.victim);
    const win::POINT at = Centre(source);
    win::SendMessage(source->Handle(), win::WM_CONTEXTMENU, reinterpret_cast<win::WPARAM>(source->Handle()),
                     win::MAKELPARAM(static_cast<win::WORD>(at.x), static_cast<win::WORD>(at.y)));
    Process();
    EXPECT_EQ(deleter.calls, 1);
    EXPECT_TRUE(watch.Freed());
    EXPECT_FALSE(win::InMenuLoop());
}

// The wheel's handler deletes the control without taking the wheel: the wheel is not handed on.
TEST_P(DeleteFromEventTest, WheelHandlerDeletesItsControl) {
    Deleter deleter{Victim(source)};
    BindDeleter(source->OnMouseWheel, deleter);
    const TFreeWatch watch(deleter.victim);
    const win::POINT at = Centre(source);
    const win::LRESULT taken = win::SendMessage(
        source->Handle(), win::WM_MOUSEWHEEL, static_cast<win::WPARAM>(win::WHEEL_DELTA) << 16,
        win::MAKELPARAM(static_cast<win::WORD>(at.x), static_cast<win::WORD>(at.y)));
    Process();
    EXPECT_EQ(deleter.calls, 1);
    EXPECT_TRUE(watch.Freed());
    EXPECT_EQ(taken, 1);
}

// OnStartDrag deletes the control picked up, before the drag has its object: no drag goes on.
TEST_P(DeleteFromEventTest, StartDragHandlerDeletesTheControlPickedUp) {
    Deleter deleter{Victim(source)};
    BindDeleter(source->OnStartDrag, deleter);
    const TFreeWatch watch(deleter.victim);
    source->BeginDrag(true);
    Process();
    EXPECT_EQ(deleter.calls, 1);
    EXPECT_TRUE(watch.Freed());
    EXPECT_EQ(DragControl(), nullptr);
    EXPECT_EQ(CurrentDragObject(), nullptr);
}

// Docked into a larger site, the control is resized there, and its OnResize deletes it: the dock
// ends without it.
TEST_P(DeleteFromEventTest, ResizeOnDockingDeletesTheControl) {
    Deleter deleter{Victim(source)};
    BindDeleter(source->OnResize, deleter);
    const TFreeWatch watch(deleter.victim);
    EXPECT_FALSE(source->ManualDock(target, nullptr, alClient));
    Process();
    EXPECT_EQ(deleter.calls, 1);
    EXPECT_TRUE(watch.Freed());
}

INSTANTIATE_TEST_SUITE_P(Victims, DeleteFromEventTest, ::testing::Values(Gone::Control, Gone::Form),
                         GoneName);

// Records the end of a drag.
struct EndLog {
    int ends = 0;
    TObject* target = reinterpret_cast<TObject*>(1);
    void End(TObject*, TObject* t, int, int) {
        ++ends;
        target = t;
    }
    void Over(TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; }
};

// What the drop's handler deletes.
enum class DropVictim { Target, Source, Form };

class DeleteFromDropTest : public DeleteFixture, public ::testing::WithParamInterface<DropVictim> {
protected:
    TComponent* DropVictimOf(DropVictim v) const {
        switch (v) {
            case DropVictim::Target:
                return target;
            case DropVictim::Source:
                return source;
            case DropVictim::Form:
                return form;
        }
        return nullptr;
    }
    // The pointer picks `source` up, carries it onto `target` and lets go there.
    void DragSourceOntoTarget() {
        using MB = win::presenter::MouseButton;
        const win::POINT from = Centre(source), to = Centre(target);
        win::presenter::MouseMove(from);
        Process();
        win::presenter::MouseButtonEvent(MB::Left, true, from);
        Process();
        source->BeginDrag(false);
        for (int step = 1; step <= 3; ++step) {
            win::presenter::MouseMove(
                win::POINT{from.x + (to.x - from.x) * step / 3, from.y + (to.y - from.y) * step / 3});
            Process();
        }
        win::presenter::MouseButtonEvent(MB::Left, false, to);
        Process();
    }
};

// OnDragDrop deletes the target, the control dragged or their form: the end of the drag is told
// only to a control still there, and never names a target that went.
TEST_P(DeleteFromDropTest, DropHandlerDeletesAPartOfTheDrag) {
    EndLog log;
    source->OnEndDrag = TMethod<void(TObject*, TObject*, int, int)>(&log, &EndLog::End);
    target->OnDragOver = TMethod<void(TObject*, TObject*, int, int, TDragState, bool&)>(&log, &EndLog::Over);
    Deleter deleter{DropVictimOf(GetParam())};
    BindDeleter(target->OnDragDrop, deleter);
    const TFreeWatch watch(deleter.victim);
    DragSourceOntoTarget();
    EXPECT_EQ(deleter.calls, 1);
    EXPECT_TRUE(watch.Freed());
    EXPECT_EQ(DragControl(), nullptr);
    if (GetParam() == DropVictim::Target) {
        EXPECT_EQ(log.ends, 1);
        EXPECT_EQ(log.target, nullptr);
    } else {
        EXPECT_EQ(log.ends, 0);
    }
}

std::string DropVictimName(const ::testing::TestParamInfo<DropVictim>& param) {
    switch (param.param) {
        case DropVictim::Target:
            return "Target";
        case DropVictim::Source:
            return "Source";
        case DropVictim::Form:
            return "Form";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Victims, DeleteFromDropTest,
                         ::testing::Values(DropVictim::Target, DropVictim::Source, DropVictim::Form),
                         DropVictimName);

#ifndef NDEBUG
class DeleteFromResizeTest : public DeleteFromEventTest {};

// OnCanResize deletes the control or its form: the resize (and its caller's alignment) would go on
// with them, so a build with its checks stops at once and names the way out.
TEST_P(DeleteFromResizeTest, CanResizeHandlerDeletingStopsACheckedBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Deleter deleter{Victim(source)};
    BindDeleter(source->OnCanResize, deleter);
    EXPECT_DEATH(source->SetBounds(10, 10, 140, 90), "freed during its own dispatch: use Free\\(\\)");
}

INSTANTIATE_TEST_SUITE_P(Victims, DeleteFromResizeTest, ::testing::Values(Gone::Control, Gone::Form),
                         GoneName);
#endif

}  // namespace
}  // namespace qorvel::test
