// The emulator as a person runs it: the program starts on an X server from a folder holding its own
// settings file and a configuration written by an independent script; a click on the port button
// opens the serial line, a real MODBUS master reads from the other end, and closing the window
// writes the settings back.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/app_test_support.h"
#include "tests/platform/x11/x11_fixture.h"

// libmodbus defines TRUE and FALSE as macros; the platform's names of those come first.
#include <modbus/modbus.h>
#undef TRUE
#undef FALSE

namespace {

namespace fs = std::filesystem;
using qorvel::x11test::RunTool;
using qorvel::x11test::ToolResult;

using apptest::NullModem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using apptest::FloatAt;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qorvel::x11test::ProgramExists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(xvfb_.Start(1600, 1000)) << "Xvfb did not start";
        // The server ends with its last client: this connection keeps it up between the tools' runs.
        other_ = std::make_unique<qorvel::x11test::OtherClient>();
        ASSERT_NE(other_->dpy(), nullptr);
        char pattern[] = "/tmp/qorvel-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::copy_file(QORVEL_PROGRAM, dir_ / "qorvel");
        const std::string script = std::string(QORVEL_SOURCE_DIR) + "/tests/app/conf_fixture.py";
        ASSERT_EQ(std::system(("python3 '" + script + "' '" + (dir_ / "conf.dat").string() + "'").c_str()),
                  0);
        // Windows-style settings with the port set to the program's end of the line.
        std::ofstream ini(dir_ / "qorvel.ini");
        ini << "[Система]\r\nLastConf=conf.dat\r\nCOM=" << programEnd_.path()
            << "\r\nAddrSlave=80\r\nIntervTimer=20\r\n";
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        other_.reset();
        xvfb_.Stop();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    void StartProgram() {
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            // Run from the temporary folder: the configuration's name resolves against it.
            if (::chdir(dir_.c_str()) != 0) ::_exit(126);
            const std::string program = (dir_ / "qorvel").string();
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    // Waits for the program's window; returns its X id and top-left corner on the screen.
    std::string WaitForWindow(int* x, int* y) {
        ToolResult found;
        qorvel::test::PumpUntil(
            [&] {
                found = RunTool({"xdotool", "search", "--name", "Эмулятор протокола"});
                return found.exitCode == 0 && !found.out.empty();
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        std::string id = found.out.substr(0, found.out.find('\n'));
        if (id.empty()) return id;
        ToolResult geometry = RunTool({"xdotool", "getwindowgeometry", "--shell", id});
        std::istringstream lines(geometry.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("X=", 0) == 0) *x = std::stoi(line.substr(2));
            if (line.rfind("Y=", 0) == 0) *y = std::stoi(line.substr(2));
        }
        return id;
    }

    qorvel::x11test::Xvfb xvfb_;
    std::unique_ptr<qorvel::x11test::OtherClient> other_;
    fs::path dir_;
    pid_t pid_ = -1;
    apptest::PtyPair programEnd_;
    apptest::PtyPair masterEnd_;
};

TEST_F(ProgramTest, MasterReadsTheLoadedConfigurationAfterThePortButtonIsClicked) {
    NullModem cable(programEnd_, masterEnd_);
    StartProgram();
    int wx = 0, wy = 0;
    const std::string id = WaitForWindow(&wx, &wy);
    if (id.empty()) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        FAIL() << "the program's window did not appear"
               << (ended == pid_ ? " (the program ended with status " + std::to_string(status) + ")" : "");
    }

    // The port button is the round shape at the left of the top strip (client 8,4, 41 x 41), below
    // the caption and the menu bar.
    ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(wx + 4 + 28), std::to_string(wy + 42 + 24),
                       "click", "1"})
                  .exitCode,
              0);

    modbus_t* ctx = modbus_new_rtu(masterEnd_.path().c_str(), 19200, 'O', 8, 2);
    ASSERT_NE(ctx, nullptr);
    modbus_set_slave(ctx, 80);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    modbus_set_response_timeout(ctx, 1, 0);

    // Channel 1 of the scripted file is a connected probe channel: select it, read its header and
    // its level. The line opens once the click has been handled, so the first request may go
    // unanswered.
    int rc = -1;
    for (int attempt = 0; attempt < 30 && rc != 1; ++attempt) rc = modbus_write_register(ctx, 0, 1);
    ASSERT_EQ(rc, 1) << "no answer to function 06: " << modbus_strerror(errno);
    std::uint16_t regs[8] = {};
    ASSERT_EQ(modbus_read_input_registers(ctx, 0, 3, regs), 3) << modbus_strerror(errno);
    EXPECT_EQ(regs[0], 0x0001) << "type 0 (probe), channel 1";
    ASSERT_EQ(modbus_read_input_registers(ctx, 3, 3, regs), 3) << modbus_strerror(errno);
    EXPECT_FLOAT_EQ(FloatAt(regs), 100.25f) << "the level the script wrote for channel 1";
    EXPECT_EQ(regs[2], 0x0002) << "its status";
    // A header read with a count other than 3 gets exception 03.
    errno = 0;
    EXPECT_EQ(modbus_read_input_registers(ctx, 0, 4, regs), -1);
    EXPECT_EQ(errno, EMBXILVAL);
    modbus_close(ctx);
    modbus_free(ctx);

    // Closing the window (the window manager's close request) writes the settings file again.
    const std::string before = ReadFile(dir_ / "qorvel.ini");
    qorvel::x11test::OtherClient& other = *other_;
    {
        const Window w = static_cast<Window>(std::stoul(id));
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = other.Intern("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(other.Intern("WM_DELETE_WINDOW"));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(other.dpy(), w, False, NoEventMask, &e);
        XSync(other.dpy(), False);
    }
    int status = 0;
    pid_t done = 0;
    qorvel::test::PumpUntil([&] { return (done = ::waitpid(pid_, &status, WNOHANG)) != 0; },
                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    ASSERT_EQ(done, pid_) << "the program did not end when its window was closed";
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string after = ReadFile(dir_ / "qorvel.ini");
    EXPECT_NE(after, before) << "closing rewrote the settings";
    EXPECT_NE(after.find("LastConf=conf.dat"), std::string::npos);
    EXPECT_NE(after.find("COM=" + programEnd_.path()), std::string::npos);
    EXPECT_NE(after.find("[Form]"), std::string::npos);
}

// The commands of the README's pseudo-terminal section, as an operator copies them.
struct ReadmeLine {
    std::string socat;                // the line that makes the pair (run without root)
    std::string com;                  // the settings line that names the line's end
    std::vector<std::string> mbpoll;  // the master's commands, in order
};

ReadmeLine ReadmePseudoTerminalSection() {
    std::istringstream readme(ReadFile(fs::path(QORVEL_SOURCE_DIR) / "README.md"));
    ReadmeLine r;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("### ", 0) == 0) inside = line.find("pseudo-terminal pair") != std::string::npos;
        if (!inside) continue;
        const std::size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos || text < 4) continue;  // commands are indented blocks
        line = line.substr(text);
        if (line.rfind("socat ", 0) == 0 && r.socat.empty()) r.socat = line;
        if (line.rfind("COM=", 0) == 0) r.com = line;
        if (line.rfind("mbpoll ", 0) == 0) r.mbpoll.push_back(line);
    }
    return r;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The README's pseudo-terminal instructions, followed word for word (the /tmp names moved into
// the test's folder): socat makes the pair, the settings file names the line's end, the port
// button opens it, and the README's mbpoll lines read the header, the level and the temperature
// of the first channel, get exception 03 for a count that is not a multiple of 3, and select a
// channel.
TEST_F(ProgramTest, ReadmeMasterLinesAnswerOverAPseudoTerminalPair) {
    if (!qorvel::x11test::ProgramExists("socat") || !qorvel::x11test::ProgramExists("mbpoll"))
        GTEST_SKIP() << "socat or mbpoll is not installed";
    const ReadmeLine readme = ReadmePseudoTerminalSection();
    ASSERT_FALSE(readme.socat.empty());
    ASSERT_EQ(readme.com, "COM=/tmp/qorvel-line");
    ASSERT_EQ(readme.mbpoll.size(), 5u);
    auto here = [&](const std::string& command) {
        return Replace(Replace(command, "/tmp/qorvel-line", (dir_ / "line").string()), "/tmp/qorvel-master",
                       (dir_ / "master").string());
    };

    // The first channel: a connected probe with a level of 679.8 mm and a temperature of -19.23 °C
    // (record layout: number, index, type, connected; the value pairs of the probe block at 60).
    std::string conf(59648, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) conf[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    auto putFloat = [&](std::size_t at, float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, sizeof v);
        put32(at, v);
    };
    put32(0, 1);
    put32(12, 1);
    putFloat(60 + 8 * 0, 679.8f);
    putFloat(60 + 8 * 4, -19.23f);
    std::ofstream(dir_ / "conf.dat", std::ios::binary) << conf;
    std::ofstream(dir_ / "qorvel.ini") << "[Система]\n" << here(readme.com) << "\n";

    std::string socat = here(readme.socat);
    if (socat.size() > 2 && socat.compare(socat.size() - 2, 2, " &") == 0) socat.resize(socat.size() - 2);
    const pid_t pair = ::fork();
    ASSERT_GE(pair, 0);
    if (pair == 0) {
        ::execl("/bin/sh", "sh", "-c", ("exec " + socat + " 2>/dev/null").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    struct EndPair {
        pid_t pid;
        ~EndPair() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } endPair{pair};
    qorvel::test::PumpUntil([&] { return fs::exists(dir_ / "line") && fs::exists(dir_ / "master"); },
                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    ASSERT_TRUE(fs::exists(dir_ / "line") && fs::exists(dir_ / "master")) << "socat made no pair: " << socat;

    StartProgram();
    int wx = 0, wy = 0;
    ASSERT_FALSE(WaitForWindow(&wx, &wy).empty()) << "the program's window did not appear";
    ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(wx + 4 + 28), std::to_string(wy + 42 + 24),
                       "click", "1"})
                  .exitCode,
              0);

    auto run = [&](const std::string& command) {
        return RunTool({"/bin/sh", "-c", here(command) + " 2>&1"}, 15000);
    };
    // The line opens once the click has been handled: the header read is repeated until it answers.
    ToolResult header;
    for (int attempt = 0; attempt < 20 && header.exitCode != 0; ++attempt) header = run(readme.mbpoll[0]);
    ASSERT_EQ(header.exitCode, 0) << header.out;
    // A probe on channel position 0; thirteen values present, none off.
    for (const char* reg : {"[0]: \t0x0000", "[1]: \t0x1FFF", "[2]: \t0x0D00"})
        EXPECT_NE(header.out.find(reg), std::string::npos) << reg << " in\n" << header.out;
    const ToolResult level = run(readme.mbpoll[1]);
    EXPECT_EQ(level.exitCode, 0);
    EXPECT_NE(level.out.find("[3]: \t679.8\n"), std::string::npos) << level.out;
    const ToolResult temperature = run(readme.mbpoll[2]);
    EXPECT_EQ(temperature.exitCode, 0);
    EXPECT_NE(temperature.out.find("[15]: \t-19.23\n"), std::string::npos) << temperature.out;
    const ToolResult two = run(readme.mbpoll[3]);
    EXPECT_NE(two.exitCode, 0);
    EXPECT_NE(two.out.find("Illegal data value"), std::string::npos) << two.out;
    const ToolResult select = run(readme.mbpoll[4]);
    EXPECT_EQ(select.exitCode, 0);
    EXPECT_NE(select.out.find("Written 1 references."), std::string::npos) << select.out;
    EXPECT_NE(run(readme.mbpoll[1]).out.find("[3]: \t679.8\n"), std::string::npos) << "Канал 1 still served";
}

}  // namespace
