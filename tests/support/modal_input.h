// Drives a modal form from a test without timing: the input runs once the modal loop has nothing
// to do, and a form still open when the loop runs dry after the last step ends with kStayedOpen,
// so a dialog that ignores its input fails the test instead of hanging it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "framework/vcl/forms.h"
#include "platform/win/presenter.h"
#include "tests/support/idle_script.h"

namespace qorvel::test {

// What ShowModal returns when the form was still open after the input was all handled.
constexpr fw::TModalResult kStayedOpen = 1000;

// Each step runs when the loop has handled the input of the one before; a step posts input and
// never runs the loop itself.
inline fw::TModalResult RunModal(fw::TForm* form, std::initializer_list<std::function<void()>> steps) {
    Script script;
    for (const auto& step : steps) script.Then(step);
    script.Then([form] {
        form->SetModalResult(kStayedOpen);
        win::PostMessage(form->Handle(), win::WM_NULL, 0, 0);  // the loop waits no longer
    });
    const fw::TModalResult result = form->ShowModal();
    EXPECT_FALSE(script.overran) << "the modal loop went on after the form had ended";
    return result;
}

// A press and, once the loop has handled it, the release of the left mouse button.
inline fw::TModalResult RunModalClick(fw::TForm* form, const std::function<win::POINT()>& where) {
    const auto button = [where](bool down) {
        return [where, down] {
            win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, down, where());
        };
    };
    return RunModal(form, {button(true), button(false)});
}

// A key pressed and released (for a step: the loop has not run yet).
inline void PostKey(win::UINT vk) {
    win::presenter::Key(vk, true);
    win::presenter::Key(vk, false);
}

// Alt + a letter (the dialog character), pressed and released as a user does.
inline void AltKey(win::UINT letter) {
    win::presenter::Key(win::VK_MENU, true);
    win::presenter::Key(letter, true);
    win::presenter::Key(letter, false);
    win::presenter::Key(win::VK_MENU, false);
}

}  // namespace qorvel::test
