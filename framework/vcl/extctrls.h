/// @file
/// TTimer: a component that runs OnTimer every Interval milliseconds through the message loop.
#pragma once

#include "framework/vcl/controls.h"

namespace fw {

class TTimer : public TComponent {
    FW_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    /// Setting Enabled (to true again, too) or Interval starts a new period; 0 never fires.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned value);
    TNotifyEvent OnTimer;
    void Loaded() override;
    static void Publish(TPublisher<TTimer>& p);

protected:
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
