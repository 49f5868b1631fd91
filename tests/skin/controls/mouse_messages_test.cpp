// The mouse messages the skin of the edits, check boxes, radio buttons, push buttons and panels
// leaves to their framework classes: each control answers the hit test as its framework class does,
// on its frame, inside it and beside it, with the skin on and off; and a control freed by a handler
// of the mouse moving over it is not touched afterwards (run under the address sanitizer).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "skin/controls/check_box.h"
#include "skin/controls/panel.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_edit.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

// The skinned classes, each with its framework class.
struct MouseKind {
    const char* what;
    std::function<fw::TWinControl*(fw::TForm*)> skinned, plain;
};

template <class Skinned, class Plain>
MouseKind MouseKindOf(const char* what) {
    return MouseKind{what, [](fw::TForm* f) -> fw::TWinControl* { return new Skinned(f); },
                     [](fw::TForm* f) -> fw::TWinControl* { return new Plain(f); }};
}

const MouseKind kMouseKinds[] = {
    MouseKindOf<skin::TsEdit, fw::TEdit>("edit"), MouseKindOf<skin::TsCheckBox, fw::TCheckBox>("check box"),
    MouseKindOf<skin::TsRadioButton, fw::TRadioButton>("radio button"),
    MouseKindOf<skin::TsButton, fw::TButton>("button"), MouseKindOf<skin::TsPanel, fw::TPanel>("panel")};

class SkinnedMouseMessages : public DiagnosticFormTest {
protected:
    // The answers at points of the control's window, by their place relative to its top-left
    // corner: the corner, the frame's inner edge, the middle, the last pixel and just beside it.
    static std::string Answers(fw::TWinControl* c) {
        win::RECT r{};
        win::GetWindowRect(c->Handle(), &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        const win::POINT at[] = {{0, 0}, {2, 2}, {w / 2, h / 2}, {w - 1, h - 1}, {w, h / 2}};
        std::string s;
        for (const win::POINT& p : at) {
            const auto x = static_cast<win::WORD>(r.left + p.x), y = static_cast<win::WORD>(r.top + p.y);
            s += std::to_string(win::SendMessage(c->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(x, y))) +
                 " ";
        }
        return s;
    }
};

TEST_F(SkinnedMouseMessages, ControlsAnswerTheHitTestAsTheirFrameworkClasses) {
    for (const MouseKind& row : kMouseKinds) {
        SCOPED_TRACE(row.what);
        fw::TWinControl* skinned = row.skinned(form);
        fw::TWinControl* plain = row.plain(form);
        skinned->SetParent(form);
        plain->SetParent(form);
        skinned->SetBounds(10, 10, 120, 40);
        plain->SetBounds(10, 60, 120, 40);
        Process();
        const std::string expected = Answers(plain);
        EXPECT_EQ(Answers(skinned), expected) << "skinned";
        manager->SetActive(false);
        Process();
        EXPECT_EQ(Answers(skinned), expected) << "skin off";
        manager->SetActive(true);
        Process();
        EXPECT_EQ(Answers(skinned), expected) << "skin on again";
        delete skinned;
        delete plain;
        Process();
    }
}

// A handler of the mouse moving over the control frees it: nothing of it is touched afterwards, and
// the next control there hears the mouse.
TEST_F(SkinnedMouseMessages, AControlFreedByItsMouseMoveIsNotTouchedAfterwards) {
    struct Freer {
        fw::TWinControl** c;
        int moves = 0;
        void Move(fw::TObject*, fw::TShiftState, int, int) {
            delete *c;
            *c = nullptr;
        }
        void Count(fw::TObject*, fw::TShiftState, int, int) { ++moves; }
    };
    const win::POINT away = ClientPoint(form->Handle(), 300, 250);
    for (const MouseKind& kind : kMouseKinds) {
        SCOPED_TRACE(kind.what);
        // A control of the kind, put where the mouse is not.
        auto placed = [&] {
            MoveMouse(away);
            fw::TWinControl* c = kind.skinned(form);
            c->SetParent(form);
            c->SetBounds(10, 10, 120, 40);
            Process();
            return c;
        };
        fw::TWinControl* c = placed();
        Freer freer{&c};
        c->OnMouseMove = fw::TMouseMoveEvent(&freer, &Freer::Move);
        MoveMouse(ClientPoint(c->Handle(), 60, 20));
        Process();
        EXPECT_EQ(c, nullptr);
        delete c;
        fw::TWinControl* next = placed();
        Freer counter{&next};
        next->OnMouseMove = fw::TMouseMoveEvent(&counter, &Freer::Count);
        MoveMouse(ClientPoint(next->Handle(), 60, 20));
        Process();
        EXPECT_EQ(counter.moves, 1);
        delete next;
        Process();
    }
}

}  // namespace
}  // namespace qorvel::test
