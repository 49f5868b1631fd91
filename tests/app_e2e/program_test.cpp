// The emulator as a person runs it: the program starts on an X server from a folder holding its own
// settings file and a configuration written by an independent script; a click on the port button
// opens the serial line, a real MODBUS master reads from the other end, and closing the window
// writes the settings back.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/app_test_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/x11_fixture.h"

// libmodbus defines TRUE and FALSE as macros; the platform's names of those come first.
#include <modbus/modbus.h>
#undef TRUE
#undef FALSE

namespace {

namespace fs = std::filesystem;
using qorvel::x11test::RunTool;
using qorvel::x11test::ToolResult;

using apptest::NullModem;
using qorvel::test::ScopedEnv;

// How long a started program may take to show its window or to end: a whole process start, which a
// sanitizer build on a busy machine slows far more than one step of a form. Only a failing run waits
// this long.
constexpr std::chrono::milliseconds kProgramDeadline{120000};

// How long a master waits for an answer it expects, in seconds and microseconds as libmodbus takes
// them: the shared deadline of a wait on a condition, as the program answers at once when it works.
void ExpectAnswersWithin(modbus_t* ctx, std::chrono::milliseconds deadline) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(deadline).count();
    modbus_set_response_timeout(ctx, static_cast<std::uint32_t>(us / 1000000),
                                static_cast<std::uint32_t>(us % 1000000));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using apptest::FloatAt;

class ProgramTest : public qorvel::x11test::OnScreenTest {
protected:
    ProgramTest() : OnScreenTest(qorvel::x11test::ScreenOptions().Size(1600, 1000).WithoutPresenter()) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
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
        OnScreenTest::TearDown();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    void StartProgram() {
        // Everything the child needs is made before the fork: the test runs threads (the null-modem
        // cable), and one of them may hold the allocator's lock at the fork, which the child would
        // then wait on for ever (a sanitizer's allocator has no fork handler). Between fork and exec
        // only async-signal-safe calls.
        const std::string folder = dir_.string();
        const std::string program = (dir_ / "qorvel").string();
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            // Run from the temporary folder: the configuration's name resolves against it.
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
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
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }, kProgramDeadline);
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

    // Starts the program, waits for its window and clicks its port button (the round shape at the
    // left of the top strip, client 8,4, 41 x 41, below the caption and the menu bar).
    void StartAndPressPortButton() {
        StartProgram();
        int wx = 0, wy = 0;
        const std::string id = WaitForWindow(&wx, &wy);
        if (id.empty()) {
            int status = 0;
            const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            // What the screen holds instead says why (a message box of the program, another title).
            const ToolResult shown = RunTool({"xdotool", "search", "--name", ".", "getwindowname", "%@"});
            FAIL() << "the program's window did not appear"
                   << (ended == pid_ ? " (the program ended with status " + std::to_string(status) + ")" : "")
                   << "; windows on the screen: " << shown.out;
        }
        windowId_ = id;
        ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(wx + 4 + 28), std::to_string(wy + 42 + 24),
                           "click", "1"})
                      .exitCode,
                  0);
    }

    std::string windowId_;
    std::unique_ptr<qorvel::x11test::OtherClient> other_;
    fs::path dir_;
    pid_t pid_ = -1;
    apptest::PtyPair programEnd_;
    apptest::PtyPair masterEnd_;
};

TEST_F(ProgramTest, MasterReadsTheLoadedConfigurationAfterThePortButtonIsClicked) {
    NullModem cable(programEnd_, masterEnd_);
    ASSERT_NO_FATAL_FAILURE(StartAndPressPortButton());
    const std::string id = windowId_;

    modbus_t* ctx = modbus_new_rtu(masterEnd_.path().c_str(), 19200, 'O', 8, 2);
    ASSERT_NE(ctx, nullptr);
    modbus_set_slave(ctx, 80);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    modbus_set_response_timeout(ctx, 1, 0);

    // Channel 1 of the scripted file is a connected probe channel: select it, read its header and
    // its level. The line opens once the click has been handled, so the first requests may go
    // unanswered.
    int rc = -1;
    qorvel::test::PumpUntil([&] { return rc == 1; }, [&] { rc = modbus_write_register(ctx, 0, 1); },
                            kProgramDeadline);
    ASSERT_EQ(rc, 1) << "no answer to function 06: " << modbus_strerror(errno);
    ExpectAnswersWithin(ctx, qorvel::test::PumpDeadline());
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
                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); },
                            kProgramDeadline);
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
    std::string section;              // the whole section
    std::string dir;                  // the line that names the folder of the pair's links
    std::string socat;                // the line that makes the pair (run without root)
    std::string settings;             // the line that writes the settings file naming the line's end
    std::vector<std::string> mbpoll;  // the master's commands, in order
};

ReadmeLine ReadmePseudoTerminalSection() {
    std::istringstream readme(ReadFile(fs::path(QORVEL_SOURCE_DIR) / "README.md"));
    ReadmeLine r;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("### ", 0) == 0) inside = line.find("pseudo-terminal pair") != std::string::npos;
        if (!inside) continue;
        r.section += line + "\n";
        const std::size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos || text < 4) continue;  // commands are indented blocks
        line = line.substr(text);
        if (line.rfind("dir=", 0) == 0) r.dir = line;
        if (line.rfind("socat ", 0) == 0 && r.socat.empty()) r.socat = line;
        if (line.rfind("printf ", 0) == 0) r.settings = line;
        if (line.rfind("mbpoll ", 0) == 0) r.mbpoll.push_back(line);
    }
    return r;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The README's pseudo-terminal instructions, followed word for word, with the user's runtime
// folder being the test's own: the links of the pair lie in a folder of the user's (never a
// shared /tmp name), socat makes the pair, the README's line writes the settings file naming the
// line's end, the port button opens it, and the README's mbpoll lines read the header, the level
// and the temperature of the first channel, get exception 03 for a count that is not a multiple
// of 3, and select a channel.
TEST_F(ProgramTest, ReadmeMasterLinesAnswerOverAPseudoTerminalPair) {
    if (!qorvel::x11test::ProgramExists("socat") || !qorvel::x11test::ProgramExists("mbpoll"))
        GTEST_SKIP() << "socat or mbpoll is not installed";
    const ReadmeLine readme = ReadmePseudoTerminalSection();
    EXPECT_EQ(readme.section.find("/tmp"), std::string::npos) << "a path every user of the machine shares";
    ASSERT_EQ(readme.dir, "dir=\"${XDG_RUNTIME_DIR:-$HOME}\"");
    ASSERT_FALSE(readme.socat.empty());
    ASSERT_NE(readme.settings.find(" > build/app/app/qorvel.ini"), std::string::npos) << readme.settings;
    ASSERT_EQ(readme.mbpoll.size(), 5u);
    const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", dir_.string());
    // Each command as typed into a terminal where the README's first line was given; the settings
    // file is the test program's.
    auto here = [&](const std::string& command) {
        return readme.dir + "; " +
               Replace(command, "build/app/app/qorvel.ini", (dir_ / "qorvel.ini").string());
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
    ASSERT_EQ(RunTool({"/bin/sh", "-c", here(readme.settings)}).exitCode, 0);
    EXPECT_EQ(ReadFile(dir_ / "qorvel.ini"), "[Система]\nCOM=" + (dir_ / "qorvel-line").string() + "\n");

    std::string socat = here(readme.socat);
    if (socat.size() > 2 && socat.compare(socat.size() - 2, 2, " &") == 0) socat.resize(socat.size() - 2);
    socat = Replace(socat, "; socat ", "; exec socat ");
    const std::string pairCommand = socat + " 2>/dev/null";
    const pid_t pair = ::fork();
    ASSERT_GE(pair, 0);
    if (pair == 0) {
        ::execl("/bin/sh", "sh", "-c", pairCommand.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    struct EndPair {
        pid_t pid;
        ~EndPair() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } endPair{pair};
    const fs::path line = dir_ / "qorvel-line", master = dir_ / "qorvel-master";
    qorvel::test::PumpUntil([&] { return fs::exists(line) && fs::exists(master); },
                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    ASSERT_TRUE(fs::exists(line) && fs::exists(master)) << "socat made no pair: " << socat;

    ASSERT_NO_FATAL_FAILURE(StartAndPressPortButton());

    auto run = [&](const std::string& command) {
        return RunTool({"/bin/sh", "-c", here(command) + " 2>&1"}, 15000);
    };
    // The line opens once the click has been handled: the header read is repeated until it answers.
    ToolResult header;
    qorvel::test::PumpUntil([&] { return header.exitCode == 0; }, [&] { header = run(readme.mbpoll[0]); },
                            kProgramDeadline);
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

// ---- The README's register map against the program ----

enum Kind { kProbe, kPressure, kGas };

// One row of the README's register map table.
struct MapRow {
    std::string text;
    int first = 0, last = 0;
    std::vector<int> kinds;
    enum Unit { Header, Groups, Registers } unit = Header;
    bool absent = false;                        // the row's content is absent sensors
    int atMost = 0;                             // the largest count (0: none given)
    int limit = 0, limitFrom = 0, limitTo = 0;  // start + count <= limit for a start of from..to
    int exception = 3;                          // the exception code past the limit
};

// "1, 2, 296..399 and 408..1023" as ranges.
std::vector<std::pair<int, int>> Ranges(const std::string& text) {
    std::vector<std::pair<int, int>> out;
    static const std::regex number(R"((\d+)(?:\.\.(\d+))?)");
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
        out.emplace_back(std::stoi((*it)[1]), (*it)[2].matched ? std::stoi((*it)[2]) : std::stoi((*it)[1]));
    return out;
}

// The first and last number of each range.
std::set<int> Ends(const std::vector<std::pair<int, int>>& ranges) {
    std::set<int> out;
    for (const auto& [from, to] : ranges) out.insert({from, to});
    return out;
}

struct RegisterMap {
    std::vector<MapRow> rows;
    std::string prose;  // the text after the table, its lines joined by spaces
};

RegisterMap ReadmeRegisterMap() {
    std::istringstream readme(ReadFile(fs::path(QORVEL_SOURCE_DIR) / "README.md"));
    RegisterMap map;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("##", 0) == 0) inside = line == "### Register map";
        if (!inside) continue;
        if (line.rfind("| ", 0) != 0) {
            const std::size_t text = line.find_first_not_of(' ');
            if (text != std::string::npos && !map.rows.empty()) map.prose += line.substr(text) + " ";
            continue;
        }
        // The cells, split at the bars that are not escaped.
        std::vector<std::string> cells{""};
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (line[i] == '|' && line[i - 1] != '\\') {
                cells.emplace_back();
                continue;
            }
            cells.back() += line[i];
        }
        for (std::string& c : cells) {
            c.erase(0, c.find_first_not_of(' '));
            c.erase(c.find_last_not_of(' ') + 1);
        }
        if (cells.size() < 4 || cells[0] == "Registers" || cells[0].rfind("---", 0) == 0) continue;
        MapRow row;
        row.text = line;
        const auto registers = Ranges(cells[0]);
        row.first = registers.at(0).first;
        row.last = registers.at(0).second;
        if (cells[1] == "any") row.kinds = {kProbe, kPressure, kGas};
        if (cells[1] == "probe") row.kinds = {kProbe};
        if (cells[1] == "pressure group") row.kinds = {kPressure};
        if (cells[1] == "gas group") row.kinds = {kGas};
        row.absent = cells[2].rfind("absent sensors", 0) == 0;
        const std::string& count = cells[3];
        row.unit = count.rfind("exactly 3", 0) == 0       ? MapRow::Header
                   : count.rfind("multiple of 3", 0) == 0 ? MapRow::Groups
                                                          : MapRow::Registers;
        std::smatch m;
        if (std::regex_search(count, m, std::regex(R"(at most (\d+))"))) row.atMost = std::stoi(m[1]);
        if (std::regex_search(count, m,
                              std::regex(R"(start \+ count ≤ (\d+) for a start of (\d+)\.\.(\d+))"))) {
            row.limit = std::stoi(m[1]);
            row.limitFrom = std::stoi(m[2]);
            row.limitTo = std::stoi(m[3]);
        }
        if (std::regex_search(count, m, std::regex(R"(else exception 0(\d))")))
            row.exception = std::stoi(m[1]);
        map.rows.push_back(row);
    }
    return map;
}

// A MODBUS master over the test's end of the line.
class Master {
public:
    explicit Master(const std::string& device) : ctx_(modbus_new_rtu(device.c_str(), 19200, 'O', 8, 2)) {}
    ~Master() {
        if (ctx_ == nullptr) return;
        modbus_close(ctx_);
        modbus_free(ctx_);
    }
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    // Connects and waits for the program's first answer (the line opens once the port button's
    // click has been handled, so the first requests may go unanswered); from then on an answer is
    // awaited as long as the shared deadline of a wait.
    bool Connect() {
        if (ctx_ == nullptr || modbus_set_slave(ctx_, 80) != 0 || modbus_connect(ctx_) != 0) return false;
        Timeout(std::chrono::milliseconds(1000));
        if (!qorvel::test::PumpUntil([&] { return selected_ == kProbe; }, [&] { Select(kProbe); },
                                     kProgramDeadline))
            return false;
        Timeout(qorvel::test::PumpDeadline());
        return true;
    }
    // Function 06 selects the channel at position `kind`.
    bool Select(int kind) {
        if (selected_ == kind) return true;
        if (modbus_write_register(ctx_, 0, kind) != 1) return false;
        selected_ = kind;
        return true;
    }

    struct Answer {
        int rc = -1;
        int error = 0;  // errno of a failed read
        std::vector<std::uint16_t> regs;
    };
    // A read that expects an answer (data or an exception) waits for it as long as a wait on a
    // condition; one that expects none passes `silence`, how long the line must stay quiet.
    Answer Read(int kind, int start, int count, std::optional<std::chrono::milliseconds> silence = {}) {
        Answer a;
        if (!Select(kind)) {
            a.error = errno;
            return a;
        }
        Timeout(silence.value_or(qorvel::test::PumpDeadline()));
        a.regs.assign(static_cast<std::size_t>(std::max(count, 1)) + 8, 0);
        errno = 0;
        a.rc = modbus_read_input_registers(ctx_, start, count, a.regs.data());
        a.error = errno;
        a.regs.resize(a.rc > 0 ? static_cast<std::size_t>(a.rc) : 0);
        if (silence) Timeout(qorvel::test::PumpDeadline());
        if (a.rc < 0 && a.error == ETIMEDOUT) {
            // A late answer must not be taken for the next request's.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            modbus_flush(ctx_);
        }
        return a;
    }

private:
    void Timeout(std::chrono::milliseconds deadline) { ExpectAnswersWithin(ctx_, deadline); }
    modbus_t* ctx_;
    int selected_ = -1;
};

const char* KindName(int kind) {
    return kind == kProbe ? "probe" : kind == kPressure ? "pressure group" : "gas group";
}

// Every row of the README's register map and its lists of exceptions and of starts without a
// reply, read by a real master from the program over its serial line: a probe with every sensor
// at position 0, a pressure group of nine sensors at 1 and a gas group of five at 2, all
// connected, every control-output section present.
TEST_F(ProgramTest, ReadmeRegisterMapMatchesTheProgram) {
    const RegisterMap map = ReadmeRegisterMap();
    ASSERT_GE(map.rows.size(), 10u) << "the README's register map table";

    // Record layout: number, index, type, connected, physically connected, then the ДТ, ДП, ДД
    // and ДЗО counts, 32-bit each; 932 bytes a record.
    std::string conf(59648, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) conf[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    const std::uint32_t counts[3][4] = {{21, 5, 0, 0}, {0, 0, 9, 0}, {0, 0, 0, 5}};
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::size_t r = 932 * k;
        put32(r + 0, k + 1);
        put32(r + 4, k);
        put32(r + 8, k);
        put32(r + 12, 1);
        for (std::size_t c = 0; c < 4; ++c) put32(r + 20 + 4 * c, counts[k][c]);
    }
    std::ofstream(dir_ / "conf.dat", std::ios::binary) << conf;
    {
        std::ofstream ini(dir_ / "qorvel.ini");
        ini << "[Система]\nLastConf=conf.dat\nCOM=" << programEnd_.path()
            << "\nAddrSlave=80\nIntervTimer=20\n";
        for (int k = 1; k <= 8; ++k) ini << "NalSec" << k << "=1\n";
    }
    NullModem cable(programEnd_, masterEnd_);
    ASSERT_NO_FATAL_FAILURE(StartAndPressPortButton());
    Master master(masterEnd_.path());
    ASSERT_TRUE(master.Connect()) << "no answer to function 06: " << modbus_strerror(errno);

    auto data = [&](int kind, int start, int count, const std::string& why) {
        const Master::Answer a = master.Read(kind, start, count);
        EXPECT_EQ(a.rc, count) << KindName(kind) << ": start " << start << " count " << count << ": "
                               << modbus_strerror(a.error) << "\n  " << why;
        return a.regs;
    };
    auto refused = [&](int kind, int start, int count, int code, const std::string& why) {
        const Master::Answer a = master.Read(kind, start, count);
        EXPECT_EQ(a.rc, -1) << KindName(kind) << ": start " << start << " count " << count << "\n  " << why;
        EXPECT_EQ(a.error, code == 2 ? EMBXILADD : EMBXILVAL)
            << KindName(kind) << ": start " << start << " count " << count << ": " << modbus_strerror(a.error)
            << "\n  " << why;
    };
    auto silent = [&](int kind, int start, const std::string& why) {
        const int count = start >= 194 && start < 256 ? 1 : 3;  // within every limit
        const Master::Answer a = master.Read(kind, start, count, std::chrono::milliseconds(500));
        EXPECT_TRUE(a.rc == -1 && a.error == ETIMEDOUT)
            << KindName(kind) << ": start " << start << " count " << count << " answered (" << a.rc << ", "
            << modbus_strerror(a.error) << ")\n  " << why;
    };

    for (const MapRow& row : map.rows) {
        const int step = row.unit == MapRow::Groups ? 3 : 1;
        for (int kind : row.kinds) {
            SCOPED_TRACE(std::string(KindName(kind)) + ": " + row.text);
            if (row.unit == MapRow::Header) {
                EXPECT_EQ(data(kind, row.first, 3, "the header").size(), 3u);
                refused(kind, row.first, 6, 3, "a header read of other than 3");
                if (row.kinds.size() == 1)
                    for (int other : {kPressure, kGas})
                        if (other != kind) refused(other, row.first, 3, 3, "a header of another kind");
                continue;
            }
            const std::vector<std::uint16_t> first = data(kind, row.first, step, "the row's first item");
            const int lastItem = row.last - (step - 1);
            data(kind, lastItem, step, "the row's last item");
            if (row.unit == MapRow::Groups) {
                EXPECT_EQ(data(kind, row.first + 1, 3, "a start inside the first group"), first);
                refused(kind, row.first, 2, 3, "a count that is not a multiple of 3");
            }
            if (row.absent) {
                EXPECT_EQ(first, (std::vector<std::uint16_t>{0, 0, 0x40}));
            }
            if (row.atMost > 0) refused(kind, row.first, row.atMost + step, 3, "a count above the most");
            if (row.limit > 0) {
                // Past the limit from the range's last start, and up to it from the row's last item.
                int over = step;
                while (row.limitTo + over <= row.limit) over += step;
                if (over <= 42) refused(kind, row.limitTo, over, row.exception, "past the limit");
                const int from = std::min(lastItem, row.limitTo);
                const int upTo = std::min((row.limit - from) / step * step, 42);
                if (upTo > 0) data(kind, from, upTo, "up to the limit");
            }
        }
    }

    // The lists below the table.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(map.prose, m, std::regex(R"(starts ([\d., and]+) \(`-r 408 -c 1` too\))")))
        << map.prose;
    for (int start : Ends(Ranges(m[1])))
        for (int kind : {kProbe, kPressure, kGas}) refused(kind, start, 3, 3, "a start past the table");
    refused(kProbe, 408, 1, 3, "-r 408 -c 1");
    ASSERT_TRUE(std::regex_search(map.prose, m, std::regex(R"(on a probe, starts ([\d, and]+) \()")));
    const auto probeRefused = Ranges(m[1]);
    for (int start : Ends(probeRefused)) {
        refused(kProbe, start, 3, 3, "a probe's start that runs past its block");
        for (int kind : {kPressure, kGas}) silent(kind, start, "a group's start between the blocks");
    }
    ASSERT_TRUE(std::regex_search(
        map.prose, m,
        std::regex(
            R"(passes the checks above: ([\d., and]+), and on a pressure or gas group ([\d, and]+) as well)")))
        << map.prose;
    for (int start : Ends(Ranges(m[1])))
        for (int kind : {kProbe, kPressure, kGas}) silent(kind, start, "a start between the blocks");
    EXPECT_EQ(Ranges(m[2]), probeRefused);
}

}  // namespace
