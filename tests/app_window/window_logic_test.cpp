// The port button and the log panel switch.
#include <termios.h>

#include "app/comport.h"
#include "app/window_logic.h"
#include "tests/app/app_test_support.h"
#include "tests/app_window/window_test_support.h"

namespace {

class FakeButton : public app::IPortButtonView, public app::IPollTimer {
public:
    win::COLORREF PortButtonColor() const override { return color; }
    void SetPortButtonColor(win::COLORREF c) override { color = c; }
    void ShowPortMessage(const std::string& text) override { messages.push_back(text); }
    void SetPollTimerEnabled(bool enabled) override { timer.push_back(enabled); }

    win::COLORREF color = app::kPortClosedColor;
    std::vector<std::string> messages;
    std::vector<bool> timer;
};

using PortButtonTest = wintest::ScratchDirTest;

TEST_F(PortButtonTest, MissingPortShowsTheMessageAndStaysClosed) {
    for (const char* name : {"/dev/qorvel-no-such-port", "COM250", ""}) {
        app::PortName = name;
        FakeButton b;
        app::PressPortButton(b, b);
        EXPECT_EQ(b.messages, std::vector<std::string>{app::kPortOpenError}) << name;
        EXPECT_EQ(b.color, app::kPortClosedColor);
        EXPECT_TRUE(b.timer.empty());
        EXPECT_EQ(app::PortHandle, nullptr);
    }
}

TEST_F(PortButtonTest, OpensConfiguresAndClosesAPseudoTerminal) {
    apptest::PtyPair pty;
    app::PortName = pty.path();
    FakeButton b;
    app::PressPortButton(b, b);
    ASSERT_TRUE(b.messages.empty()) << b.messages.front();
    EXPECT_EQ(b.color, app::kPortOpenColor);
    EXPECT_EQ(b.timer, std::vector<bool>{true});
    ASSERT_NE(app::PortHandle, nullptr);

    // The line is set up: 8 data bits, 2 stop bits, 19200 baud (a pseudo-terminal keeps no
    // parity setting).
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));

    // Bytes written by the program arrive at the other end.
    const std::uint8_t reply[] = {0x50, 0x05, 0x00, 0x01};
    EXPECT_EQ(app::ComWrite(app::PortHandle, reply, 4, 200), 4);
    EXPECT_EQ(pty.Receive(4, 1000), (apptest::Bytes{0x50, 0x05, 0x00, 0x01}));

    // A second press (any colour but white) closes.
    app::PressPortButton(b, b);
    EXPECT_EQ(b.color, app::kPortClosedColor);
    EXPECT_EQ(b.timer, (std::vector<bool>{true, false}));
    EXPECT_EQ(app::PortHandle, nullptr);

    // And a third opens again.
    app::PressPortButton(b, b);
    EXPECT_EQ(b.color, app::kPortOpenColor);
    app::ClosePortIfOpen();
    EXPECT_EQ(app::PortHandle, nullptr);
    app::ClosePortIfOpen();  // harmless when closed
}

class FakeLogPanel : public app::ILogPanelView {
public:
    void HideLogPanel() override { calls.push_back("hide"); }
    void ShowLogPanel() override { calls.push_back("show"); }
    std::vector<std::string> calls;
};

TEST(LogPanelSwitch, Cases) {
    struct Case {
        const char* name;
        bool endStartup;           // the window's first show has ended
        std::vector<bool> clicks;  // successive states of the box
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"start-up check keeps the stored layout", false, {true}, {}},
        {"then unchecking hides, checking shows", false, {true, false, true}, {"hide", "show"}},
        {"logging off at start: the first check shows", true, {true}, {"show"}},
        {"unchecking always hides", true, {false, false}, {"hide", "hide"}},
        {"without the end of start-up the first check is swallowed", false, {false, true}, {"hide"}},
    };
    for (const Case& c : cases) {
        FakeLogPanel view;
        app::LogPanelSwitch sw(view);
        EXPECT_TRUE(sw.StartupCheckPending());
        if (c.endStartup) sw.EndOfStartup();
        for (bool checked : c.clicks) sw.Clicked(checked);
        EXPECT_EQ(view.calls, c.calls) << c.name;
        EXPECT_FALSE(sw.StartupCheckPending() && !c.clicks.empty() && c.clicks.front()) << c.name;
    }
}

}  // namespace
