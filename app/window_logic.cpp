#include "app/window_logic.h"

#include "app/comport.h"
#include "app/messages.h"
#include "app/state.h"

namespace app {

namespace {

// The log keeps what the message box says once it is gone, as it keeps a lost line.
void ReportPortFailure(IPortButtonView& view, const std::string& text) {
    LogEvent(text);
    view.ShowPortMessage(text);
}

}  // namespace

void PressPortButton(IPortButtonView& view, IPollTimer& timer) {
    if (view.PortButtonColor() == kPortClosedColor) {
        ComClose(PortHandle);  // a handle still held from before
        win::DCB dcb{};
        PortHandle = ComOpen(PortName.c_str(), dcb, 1024, 1024);
        if (PortHandle == nullptr) {
            ReportPortFailure(view, PortOpenErrorText(PortName, win::CommLastError()));
            return;
        }
        if (ComSetup(PortHandle, dcb, 19200, 8, 0, 1, 0, 0) != 0) {
            ComClose(PortHandle);
            ReportPortFailure(view, PortSetupErrorText(PortName));
            return;
        }
        view.SetPortButtonColor(kPortOpenColor);
        timer.SetPollTimerEnabled(true);
        return;
    }
    view.SetPortButtonColor(kPortClosedColor);
    ComClose(PortHandle);
    timer.SetPollTimerEnabled(false);
}

void ClosePortIfOpen() {
    ComClose(PortHandle);
}

void LogPanelSwitch::Clicked(bool checked) {
    if (!checked) {
        view_.HideLogPanel();
        return;
    }
    if (startupCheck_) {
        startupCheck_ = false;
        return;
    }
    view_.ShowLogPanel();
}

}  // namespace app
