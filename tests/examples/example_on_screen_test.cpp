// The example program in its own process on a private X server: it comes up with the Daylight
// skin found beside it, F2 switches it to the dark Nightfall and back to Daylight (the users' skins
// only: the diagnostic skin, whose caption would carry its colour code, is never offered), and the
// window manager's close request ends it cleanly.
// Screenshots: <build>/screenshots/example_<skin>.png.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

// The skin's colour code before Xlib's headers, whose macros would rename its declarations.
#include "tests/skin/graphics/diagnostic_skin.h"
// Then Xlib, through the X test fixture.
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace qorvel::x11test;

class ExampleOnScreen : public OnScreenTest {
protected:
    ExampleOnScreen()
        : OnScreenTest(ScreenOptions().Size(1024, 700).Tools({"xwd", "xdotool"}).WithoutPresenter()) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        other_ = std::make_unique<OtherClient>();
        ASSERT_NE(other_->dpy(), nullptr);
        ::unsetenv("QORVEL_HEADLESS");
        ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    }
    void TearDown() override {
        if (pid_ > 0) EndProcess(pid_);
        other_.reset();
        OnScreenTest::TearDown();
    }

    // The example's visible top-level window (0 while there is none).
    Window FindWindow() {
        ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Qorvel example$"});
        return found.exitCode == 0 && !found.out.empty() ? std::stoul(found.out) : 0;
    }

    // The top centre of the window's frame in a fresh screenshot, saved under `name`.
    bool Shoot(Window id, const std::string& name, Screenshot* shot, win::RECT* where) {
        if (!other_->Geometry(id, where) || !TakeScreenshot(shot)) return false;
        qorvel::test::WritePng(std::string(QORVEL_BINARY_DIR "/screenshots/example_") + name + ".png",
                               shot->pixels.data(), shot->width, shot->height);
        return true;
    }

    // The caption's top edge shows the diagnostic skin's code of the form's title section.
    static bool DiagnosticCaption(const Screenshot& shot, const win::RECT& r) {
        const std::uint32_t p = shot.At((r.left + r.right) / 2, r.top + 1) & ~0x80u;
        for (int state : {0, 1})
            if (p == (diag::Code(3, state, diag::T, diag::BordersMask) & 0xFFFFFFu)) return true;
        return false;
    }

    // The mean brightness (0..255) of the pixels inside `r`: a light skin's frame and form lie well
    // above the middle, a dark skin's well below.
    static int Brightness(const Screenshot& shot, const win::RECT& r) {
        std::uint64_t sum = 0, count = 0;
        for (int y = std::max(0, r.top); y < std::min(shot.height, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(shot.width, r.right); ++x) {
                const std::uint32_t p = shot.At(x, y);
                sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                count += 3;
            }
        return count ? static_cast<int>(sum / count) : 0;
    }

    std::unique_ptr<OtherClient> other_;
    pid_t pid_ = 0;
};

TEST_F(ExampleOnScreen, StartsSkinnedAndSwitchesSkinsWithF2) {
    pid_ = StartProgram({QORVEL_EXAMPLE});
    ASSERT_GT(pid_, 0);
    Window id = 0;
    ASSERT_TRUE(PumpUntil([&] { return (id = FindWindow()) != 0; }, 30000)) << "the example shows no window";

    Screenshot shot;
    win::RECT r{};
    // Daylight: a skinned frame of many colours without the diagnostic code, and the form's
    // controls drawn.
    auto daylight = [&](const char* name) {
        return Shoot(id, name, &shot, &r) && !DiagnosticCaption(shot, r) &&
               ColoursIn(shot, win::RECT{r.left, r.top, r.right, r.top + 30}).size() >= 6 &&
               ColoursIn(shot, r).size() >= 12 && Brightness(shot, r) > 128;
    };
    ASSERT_TRUE(PumpUntil([&] { return daylight("daylight"); }, 30000))
        << "the example does not show Daylight";

    // F2 goes to the window with the keyboard focus: a click into the form gives it.
    ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(r.left + 40), std::to_string(r.bottom - 20),
                       "click", "1"})
                  .exitCode,
              0);
    ASSERT_TRUE(PumpUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(other_->dpy(), &focus, &revert);
        return focus == id;
    }));
    // The skins come in the order of their names: Daylight, Nightfall, then round again.
    ASSERT_EQ(RunTool({"xdotool", "key", "F2"}).exitCode, 0);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return Shoot(id, "nightfall", &shot, &r) && !DiagnosticCaption(shot, r) &&
                   ColoursIn(shot, win::RECT{r.left, r.top, r.right, r.top + 30}).size() >= 6 &&
                   ColoursIn(shot, r).size() >= 12 && Brightness(shot, r) < 100;
        },
        30000))
        << "F2 did not switch to Nightfall";
    ASSERT_EQ(RunTool({"xdotool", "key", "F2"}).exitCode, 0);
    EXPECT_TRUE(PumpUntil([&] { return daylight("daylight_again"); }, 30000))
        << "a second F2 did not switch back to Daylight";
    // The skin folder beside the program, which the menu and F2 offer, holds the users' skins.
    std::set<std::string> offered;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QORVEL_EXAMPLE).parent_path() / "skins"))
        offered.insert(entry.path().filename().string());
    EXPECT_EQ(offered, (std::set<std::string>{"Daylight.tsz", "Nightfall.tsz"}));

    // The window manager's close request ends the program with status 0.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = other_->Intern("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(other_->Intern("WM_DELETE_WINDOW"));
    XSendEvent(other_->dpy(), id, False, NoEventMask, &e);
    XSync(other_->dpy(), False);
    int status = -1;
    ASSERT_TRUE(PumpUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 30000));
    pid_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
