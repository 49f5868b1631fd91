// The parts of the main window that decide rather than draw: the port button (open and configure
// the port, or close it, with the poll timer following) and the log panel switch. The window
// provides the small views below; tests provide recording ones.
#pragma once

#include <string>

#include "app/engine.h"
#include "platform/sys/wintypes.h"

namespace app {

// Port button colours (framework colour values 0x00BBGGRR).
constexpr win::COLORREF kPortClosedColor = 0xFFFFFF;  // white
constexpr win::COLORREF kPortOpenColor = 0x008000;    // green

inline constexpr const char* kPortOpenError = "Ошибка открытия порта";
inline constexpr const char* kPortSetupError = "Ошибка инициализации порта";

class IPortButtonView {
public:
    virtual ~IPortButtonView() = default;
    virtual win::COLORREF PortButtonColor() const = 0;
    virtual void SetPortButtonColor(win::COLORREF color) = 0;
    // A plain message box.
    virtual void ShowPortMessage(const std::string& text) = 0;
};

// A press on the port button (any mouse button). White: opens PortName and configures it
// (19200 baud, 8 data bits, odd parity, 2 stop bits); on success the button turns green and the
// poll timer runs; a failure shows its message (which names the port and the system's reason),
// writes it to the log as well and leaves the port closed. Any other colour:
// closes the port, turns the button white and stops the poll timer.
void PressPortButton(IPortButtonView& view, IPollTimer& timer);

// Closes the port if it is open (the window's close handler).
void ClosePortIfOpen();

class ILogPanelView {
public:
    virtual ~ILogPanelView() = default;
    // Hides the log panel; the frame panel fills the rest of the window.
    virtual void HideLogPanel() = 0;
    // The frame panel at the top (height 416), the splitter at 417, the log panel below it
    // (height 209) filling the rest.
    virtual void ShowLogPanel() = 0;
};

// The log panel switch. The start-up check flag is set at construction; while it is set a check
// only clears it, so the layout read from the settings file stays when the window checks the box
// at start-up. The window clears it at the end of its first show as well, so that with logging
// off the operator's first check shows the panel.
class LogPanelSwitch {
public:
    explicit LogPanelSwitch(ILogPanelView& view) : view_(view) {}
    void Clicked(bool checked);
    bool StartupCheckPending() const { return startupCheck_; }
    void EndOfStartup() { startupCheck_ = false; }

private:
    ILogPanelView& view_;
    bool startupCheck_ = true;
};

}  // namespace app
