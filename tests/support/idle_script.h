// Drives modal loops (menus, move/size, caption buttons) from a test: each time a message loop is
// about to wait with nothing to do, the next scripted step runs (it usually injects input). A
// script that runs dry presses Esc so a stuck loop ends, and records that it overran.
#pragma once

#include <deque>
#include <functional>

#include "platform/win/presenter.h"
#include "platform/win/winuser.h"

namespace qorvel::test {

class Script {
public:
    Script() {
        win::loop::SetIdleHook([this] {
            if (steps_.empty()) {
                overran = true;
                win::presenter::Key(win::VK_ESCAPE, true);
                win::presenter::Key(win::VK_ESCAPE, false);
                return;
            }
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
        });
    }
    ~Script() { win::loop::SetIdleHook(nullptr); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
    bool Done() const { return steps_.empty(); }
    bool overran = false;

private:
    std::deque<std::function<void()>> steps_;
};

}  // namespace qorvel::test
