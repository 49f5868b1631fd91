// The port button and the log panel switch.
#include <termios.h>

#include <cerrno>

#include "app/comport.h"
#include "app/messages.h"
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

// A port that does not open: the message names the port (and the device it stands for) and says
// why; the button stays white and the poll timer off.
TEST_F(PortButtonTest, PortThatDoesNotOpenIsNamedWithTheReason) {
    apptest::PtyPair held;  // another program holds this one
    win::HANDLE other = win::OpenCommPort(held.path().c_str());
    ASSERT_NE(other, nullptr);
    const std::string prefix = "Ошибка открытия порта ";
    const struct {
        std::string port;
        std::string message;
    } cases[] = {
        {"/dev/qorvel-no-such-port", prefix + "«/dev/qorvel-no-such-port»: нет такого файла или устройства"},
        {"COM250", prefix + "«COM250» (/dev/ttyS249): нет такого файла или устройства"},
        {"ttyQ9", prefix + "«ttyQ9» (/dev/ttyQ9): нет такого файла или устройства"},
        {"/dev/null", prefix + "«/dev/null»: не является последовательным портом"},
        {"/dev", prefix + "«/dev»: это папка"},
        {held.path(), prefix + "«" + held.path() + "»: занято другой программой"},
        {"COM0", prefix + "«COM0»: имя не указывает на устройство"},
        {"", "Ошибка открытия порта: порт не выбран (выберите его в разделе «Система»)"},
    };
    for (const auto& c : cases) {
        app::PortName = c.port;
        FakeButton b;
        app::PressPortButton(b, b);
        EXPECT_EQ(b.messages, std::vector<std::string>{c.message}) << c.port;
        EXPECT_EQ(b.color, app::kPortClosedColor);
        EXPECT_TRUE(b.timer.empty());
        EXPECT_EQ(app::PortHandle, nullptr);
    }
    win::CloseCommPort(other);
}

// Without the rights to the device the message says how to get them.
TEST_F(PortButtonTest, PortWithoutRightsSaysHowToGetThem) {
    EXPECT_EQ(app::PortOpenErrorText("/dev/ttyUSB0", EACCES),
              "Ошибка открытия порта «/dev/ttyUSB0»: нет прав доступа (пользователю нужен доступ к "
              "устройству: группа dialout, затем новый вход в систему)");
    EXPECT_EQ(app::PortSetupErrorText("COM2"),
              "Ошибка инициализации порта «COM2» (/dev/ttyS1): устройство не приняло настройки линии "
              "(19200 бод, 8 бит данных, нечётность, 2 стоп-бита)");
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
