/*
 * Multiplexes the timer components onto one hidden window: each TTimer takes a unique id, enters a
 * static map under it, and WM_TIMER looks that id up and calls the component's virtual Timer.
 * Changes of state go through UpdateTimer, which kills and restarts the system timer, while
 * running_ records whether one exists. The map holds plain pointers, so the destructor has to take
 * its entry out.
 */
#include "framework/vcl/extctrls.h"

#include <map>

#include "framework/vcl/forms.h"

namespace fw {

using namespace win;

// One hidden window carries the timers of every TTimer.
struct TimerWindow {
    static std::map<UINT_PTR, TTimer*>& Timers() {
        static std::map<UINT_PTR, TTimer*> m;
        return m;
    }
    static LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_TIMER) {
            auto it = Timers().find(wp);
            if (it != Timers().end()) {
                try {
                    it->second->Timer();
                } catch (...) {
                    if (Application) Application->HandleException(it->second);
                }
                return 0;
            }
        }
        return DefWindowProc(h, msg, wp, lp);
    }
    static HWND Handle() {
        static HWND h = nullptr;
        if (h && IsWindow(h)) return h;
        WNDCLASSEX wc;
        if (!GetClassInfoEx(nullptr, "TPUtilWindow", &wc)) {
            WNDCLASSEX n;
            n.lpfnWndProc = &TimerWindow::Proc;
            n.lpszClassName = "TPUtilWindow";
            RegisterClassEx(&n);
        }
        h = CreateWindowEx(0, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
        // A hidden top-level tool window stands in when the message-only window can't be created.
        if (!h)
            h = CreateWindowEx(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               nullptr, nullptr);
        // Timers of the old window are gone with it: start them again.
        for (auto& [id, t] : Timers())
            if (t->running_) SetTimer(h, id, t->interval_, nullptr);
        return h;
    }
    static UINT_PTR NextId() {
        static UINT_PTR n = 1;
        return n++;
    }
};

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    id_ = TimerWindow::NextId();
    // Registered while running_ is still false, so a window made inside UpdateTimer doesn't start
    // this timer a second time.
    TimerWindow::Timers()[id_] = this;
    UpdateTimer();
}

TTimer::~TTimer() {
    // With enabled_ false, UpdateTimer kills the system timer and can't start another.
    enabled_ = false;
    UpdateTimer();
    TimerWindow::Timers().erase(id_);
}

void TTimer::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value) {
    if (interval_ == value) return;
    interval_ = value;
    UpdateTimer();
}

void TTimer::Loaded() {
    TComponent::Loaded();
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    HWND h = TimerWindow::Handle();
    if (running_) KillTimer(h, id_);
    running_ = false;
    // Properties set while loading start nothing; Loaded calls this again, after the base class
    // has had its turn.
    if (HasState(csLoading) || HasState(csDestroying)) return;
    if (interval_ != 0 && enabled_) {
        if (!SetTimer(h, id_, interval_, nullptr)) throw EOutOfResources("Not enough timers available");
        running_ = true;
    }
}

void TTimer::Timer() {
    OnTimer(this);
}

void TTimer::Publish(TPublisher<TTimer>& p) {
    p.Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).SetDefault(1);
    p.Int(
         "Interval", [](const TTimer* t) { return static_cast<std::int64_t>(t->Interval()); },
         [](TTimer* t, std::int64_t v) {
             // A negative value becomes 0, which stops the timer; cast directly, -5 would turn
             // into 4294967291 ms.
             t->SetInterval(static_cast<unsigned>(std::max<std::int64_t>(0, v)));
         })
        .SetDefault(1000);
    p.Event<void(TObject*)>("OnTimer", &TTimer::OnTimer, &TTimer::OnTimer);
}

}  // namespace fw
