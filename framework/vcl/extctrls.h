/// @file
/// TTimer: a component that runs OnTimer every Interval milliseconds through the message loop.
#pragma once

#include "framework/vcl/controls.h"

namespace fw {

/// A timer component: OnTimer runs every Interval milliseconds while Enabled, through the message loop.
class TTimer : public TComponent {
    FW_CLASS(TTimer, TComponent)
public:
    /// A timer owned by owner, enabled with an interval of 1000 ms.
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    /// Setting Enabled (to true again, too) or Interval starts a new period; 0 never fires.
    bool Enabled() const { return enabled_; }
    /// Starts (true) or stops the timer.
    void SetEnabled(bool value);
    /// The period in milliseconds.
    unsigned Interval() const { return interval_; }
    /// Sets the period in milliseconds and starts a new period.
    void SetInterval(unsigned value);
    /// Raised every period.
    TNotifyEvent OnTimer;
    void Loaded() override;
    /// Publishes Enabled, Interval and OnTimer for form descriptions.
    static void Publish(TPublisher<TTimer>& p);

protected:
    /// Raises OnTimer.
    virtual void Timer();

private:
    friend struct TimerWindow;
    void UpdateTimer();
    bool enabled_ = true;
    unsigned interval_ = 1000;
    win::UINT_PTR id_ = 0;
    bool running_ = false;
};

}  // namespace fw
