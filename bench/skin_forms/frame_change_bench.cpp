// A form's frame made again after what changes it, on a real X server (a private Xvfb): the sample
// form of 1341x733 (a menu and 20 controls) given a new caption, losing and taking back the
// activation, and given a new size, each followed by the program's loop until the form stands
// repainted on the server. Skinned (the Daylight skin, and the Diagnostic skin, whose form texture
// is laid whole) against the same form unskinned, side by side on the screen, in turn in one process
// (bench/support/compare.h); printed per change: each side's median time and the median ratio with
// its spread.
//
// BM_ActivationAgainstBodyRepaint: the floors of the activation change where the body differs by
// look: the unskinned form's client area painted anew and pushed, twice; and, below any program's
// painting, a window of the form's size given new pixels twice by another client, nothing painted
// (two shared-memory puts, each waited for). Each against the unskinned activation change, and
// the skinned activation change against the first, in every skin the program ships.
//
// BM_ActivationAlone: one side of the activation row alone, again and again, for profiling.
//
// BM_InactiveFrameOnX: the whole inactive form (frame rebuilt, client and controls) repainted until
// it stands on the server, skinned against unskinned, in every skin the program ships.
//
// BM_AsAUserMakesThem: the changes as a user makes them, in small steps paced as a pointer's
// events come, the fades on: the caption typed and taken back, the corner dragged in and out, the
// form dragged, the pointer moved over the title buttons and over the body's controls; the busy
// time per step until the server has the pixels, skinned against unskinned, in every skin.
//
// BM_SkinChangeAnimatedLargeForm: the skin of the shown sample form changed back and forth between
// two skins with the change's 100 ms animation on; the wall time until the form stands repainted,
// median and range.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/core/core_state.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "support/compare.h"
#include "support/settle.h"
#include "tests/support/x11_fixture.h"
#include "tools/skintool/sample_form.h"

// After the platform's headers, as Xlib's macros would rename their declarations.
#include "support/shared_image.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1341, kHeight = 733, kControls = 20;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void Settle(fw::TForm* form) {
    bench::SettleOnServer(form->Handle());
}

// The screen with the two measured forms side by side (the unskinned one made and shown before
// the skin is loaded, its controls the framework's own) and a small third form below them that
// takes the activation from them.
class Screen {
public:
    // `roomBelow`: a free band of that height below the forms (for another client's window).
    bool Start(const char* skinName, int roomBelow = 0) {
        if (!qorvel::x11test::ProgramExists("Xvfb")) return Fail("Xvfb is not installed");
        if (!xvfb_.Start(2 * kWidth + 60, kHeight + 300 + roomBelow)) return Fail("Xvfb did not start");
        if (!qorvel::x11test::StartTestPresenter()) return Fail("the presenter did not start");
        fw::InitApplicationObjects();
        skin::MessagesStartup();
        skin::SetSkinNoticeHandler([](int, const std::string&) {});
        manager_ = std::make_unique<skin::TsSkinManager>(nullptr);
        skintool::SampleForm plainSample =
            skintool::MakeSampleForm(kWidth, kHeight, "Unskinned form", kControls);
        plain_.reset(plainSample.Form);
        delete plainSample.Provider;  // the form gets its own procedure back
        // A tag of -98 keeps the skin's automatic hook off the unskinned form.
        plain_->SetTag(-98);
        plain_->SetBounds(kWidth + 40, 20, kWidth, kHeight);
        plain_->Show();
        manager_->SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
        manager_->SetSkinName(skinName);
        if (!manager_->Active()) return Fail("the skin did not load");
        skintool::SampleForm sample = skintool::MakeSampleForm(kWidth, kHeight, "Skinned form", kControls);
        skinned_.reset(sample.Form);
        provider_ = sample.Provider;
        skinned_->SetBounds(20, 20, kWidth, kHeight);
        skinned_->Show();
        other_.reset(new fw::TForm(fw::Application));
        other_->SetTag(-98);  // unskinned: its own frame costs both sides alike
        other_->SetCaption("Other form");
        other_->SetBounds(40, kHeight + 60, 300, 200);
        other_->Show();
        Settle(skinned_.get());
        Settle(plain_.get());
        Settle(other_.get());
        return true;
    }
    ~Screen() {
        skinned_.reset();
        plain_.reset();
        other_.reset();
        skin::ClearGlows();
        manager_.reset();
        skin::MessagesShutdown();
        win::x11::Sync();
        win::x11::StopPresenter();
        xvfb_.Stop();
    }
    const std::string& Error() const { return error_; }
    skin::TsSkinManager& Manager() { return *manager_; }
    fw::TForm* Skinned() { return skinned_.get(); }
    fw::TForm* Plain() { return plain_.get(); }
    fw::TForm* Other() { return other_.get(); }
    skin::TsSkinProvider* Provider() { return provider_; }

private:
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }

    qorvel::x11test::Xvfb xvfb_;
    std::unique_ptr<skin::TsSkinManager> manager_;
    std::unique_ptr<fw::TForm> plain_, skinned_, other_;
    skin::TsSkinProvider* provider_ = nullptr;  // the skinned form's, owned by it
    std::string error_;
};

// One change of a form, the form's repaint on the server included; alternate calls undo it.
struct Change {
    const char* Name;
    void (*Make)(fw::TForm* form, fw::TForm* other, bool there);
    // What the printed ratio is held to, in every skin.
    const char* Goal;
};

void NewCaption(fw::TForm* form, fw::TForm*, bool there) {
    form->SetCaption(there ? "A caption a little longer than the first" : "The first caption");
    Settle(form);
}

// The form takes the activation and gives it back to the other form: two frames made again.
void ActivateAndBack(fw::TForm* form, fw::TForm* other, bool) {
    win::SetActiveWindow(form->Handle());
    Settle(form);
    win::SetActiveWindow(other->Handle());
    Settle(form);
}

void NewSize(fw::TForm* form, fw::TForm*, bool there) {
    form->SetBounds(form->Left(), form->Top(), there ? kWidth - 40 : kWidth, there ? kHeight - 30 : kHeight);
    Settle(form);
}

constexpr Change kChanges[] = {
    {"caption change", NewCaption, "(goal: at most 1.5)"},
    // A skinned activation repaints the body in the other look, which the unskinned change does not:
    // its goal is held against the unskinned body repaint (BM_ActivationAgainstBodyRepaint).
    {"activation change", ActivateAndBack, "(for reference: the goal is against the body repaint)"},
    {"resize", NewSize, "(goal: at most 1.5)"},
};

// Every skin the program ships; the row of changes takes the first two.
const char* const kSkins[] = {"Daylight", "Diagnostic", "Nightfall"};

void BM_FrameChangeSkinnedAgainstUnskinned(benchmark::State& state) {
    const char* skinName = kSkins[state.range(0)];
    Screen screen;
    if (!screen.Start(skinName)) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    for (auto _ : state) {
        for (const Change& change : kChanges) {
            bool skinnedThere = false, plainThere = false;
            const bench::Comparison c = bench::Compare(
                [&] {
                    skinnedThere = !skinnedThere;
                    change.Make(screen.Skinned(), screen.Other(), skinnedThere);
                },
                [&] {
                    plainThere = !plainThere;
                    change.Make(screen.Plain(), screen.Other(), plainThere);
                },
                bench::CompareOptions{15, 2, 2});
            // Each side ends as it began.
            if (skinnedThere) change.Make(screen.Skinned(), screen.Other(), false);
            if (plainThere) change.Make(screen.Plain(), screen.Other(), false);
            const std::string what =
                std::string(change.Name) + " on X, 1341x733 form, " + skinName + " skin against unskinned";
            bench::Print(what.c_str(), "skinned", "unskinned", c, change.Goal);
            bench::Publish(state, c, std::string(change.Name) + " skinned",
                           std::string(change.Name) + " unskinned", change.Name);
        }
    }
}
BENCHMARK(BM_FrameChangeSkinnedAgainstUnskinned)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("diagnostic")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The whole frame and client of the inactive form painted anew (the skinned frame's picture rebuilt
// each time), until the form stands repainted on the server: the skinned form against the same form
// unskinned, both inactive (the small form holds the activation), in turn, by the wall clock.
void RepaintWhole(fw::TForm* form) {
    win::RedrawWindow(
        form->Handle(), nullptr, nullptr,
        win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    Settle(form);
}

void BM_InactiveFrameOnX(benchmark::State& state) {
    const char* skinName = kSkins[state.range(0)];
    Screen screen;
    if (!screen.Start(skinName)) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    win::SetActiveWindow(screen.Other()->Handle());
    Settle(screen.Other());
    if (win::GetActiveWindow() != screen.Other()->Handle()) {
        state.SkipWithError("the small form did not take the activation");
        return;
    }
    for (auto _ : state) {
        const bench::Comparison c = bench::Compare(
            [&] {
                screen.Provider()->SkinData()->BackgroundStale = true;
                RepaintWhole(screen.Skinned());
            },
            [&] { RepaintWhole(screen.Plain()); }, bench::CompareOptions{15, 2, 2});
        const std::string what = std::string("inactive form repainted on X, 1341x733, frame rebuilt, ") +
                                 skinName + " skin against unskinned";
        bench::Print(what.c_str(), "skinned", "unskinned", c, "(goal: at most 1.5)");
        bench::Publish(state, c, "skinned", "unskinned", "skinned_over_unskinned");
    }
}
BENCHMARK(BM_InactiveFrameOnX)
    ->DenseRange(0, 2)
    ->ArgName("skin")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One side of the row above alone, again and again, for profiling: the skin's index, then 0 for
// the skinned form and 1 for the unskinned one.
void BM_InactiveFrameOnXAlone(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(kSkins[state.range(0)])) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    win::SetActiveWindow(screen.Other()->Handle());
    Settle(screen.Other());
    const bool skinned = state.range(1) == 0;
    for (auto _ : state) {
        if (skinned) screen.Provider()->SkinData()->BackgroundStale = true;
        RepaintWhole(skinned ? screen.Skinned() : screen.Plain());
    }
}
BENCHMARK(BM_InactiveFrameOnXAlone)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"skin", "unskinned"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500);

// ---- As a user makes the changes --------------------------------------------------------------
// A gesture is a run of small steps, one every kStepMs (a pointer's events come about that often),
// with the program's loop running in between as it runs for a user: the fades a step starts make
// their frames on their timers there. What counts is the program's work until the server has it:
// each step from its input until the form stands repainted on the server (one round trip that
// waits until the server has handled every request so far, the frames' of the wait before it
// too), and every wake of the loop between steps (a fade's frame, say) from the wake until its
// requests are sent, as the program's loop sends them. The waits count on neither side; a frame
// is not charged a round trip of its own, as the program does not wait for one (the latency a
// round trip per frame adds is the title-button fade benchmark's second line). A gesture ends when no fade
// runs any more. Printed per gesture: each side's busy time per step and the median ratio with its spread.
constexpr int kStepMs = 8;

int gWakes = 0;
double gWakeMs = 0, gStepMs = 0;
// The busy time of the loop's wakes until `due` (the waits themselves not counted); for profiling,
// the wakes and their time are counted in gWakes and gWakeMs, the steps' time in gStepMs.
double BusyUntil(Clock::time_point due) {
    double busy = 0;
    for (;;) {
        const auto now = Clock::now();
        if (now >= due) return busy;
        const int left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
        win::x11::WaitForEvents(left);
        if (Clock::now() >= due) return busy;  // nothing woke the loop before the next step
        const auto t0 = Clock::now();
        win::loop::PumpPending();
        win::x11::Sync();
        busy += MsSince(t0);
        ++gWakes;
        gWakeMs += MsSince(t0);
    }
}

// Runs the steps of a gesture paced; its busy time per step in milliseconds.
template <class Step>
double Paced(int steps, fw::TForm* form, Step&& step) {
    double busy = 0;
    auto next = Clock::now();
    for (int i = 0; i < steps; ++i) {
        next += std::chrono::milliseconds(kStepMs);
        const auto t0 = Clock::now();
        step(i);
        Settle(form);
        busy += MsSince(t0);
        gStepMs += MsSince(t0);
        busy += BusyUntil(next);
        if (Clock::now() > next) next = Clock::now();
    }
    // The fades the last steps started run to their end, paced as before.
    for (int i = 0; i < 1000 && skin::CoreState().mvAnimCount != 0; ++i) {
        next += std::chrono::milliseconds(kStepMs);
        busy += BusyUntil(next);
        if (Clock::now() > next) next = Clock::now();
    }
    const auto t0 = Clock::now();
    Settle(form);
    busy += MsSince(t0);
    return busy / steps;
}

// A point of the form's window, in screen coordinates.
win::POINT At(fw::TForm* form, int x, int y) {
    win::RECT r{};
    win::GetWindowRect(form->Handle(), &r);
    return win::POINT{r.left + x, r.top + y};
}

// The pointer's path: from (x0, y0) to (x1, y1) of the form's window in steps of `by` pixels, then
// off the form (onto the desktop below it).
int PointerPath(fw::TForm* form, int x0, int y0, int x1, int y1, int by, int step) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / by;
    win::POINT p{};
    if (step < steps)
        p = At(form, x0 + (x1 - x0) * step / steps, y0 + (y1 - y0) * step / steps);
    else
        p = At(form, x1, form->Height() + 20);
    win::presenter::MouseMove(p);
    return steps + 1;
}

// The height in the form's window where its close button is, found by asking the window.
int TitleButtonsY(fw::TForm* form) {
    const win::POINT right = At(form, form->Width() - 24, 0);
    for (int y = 0; y < 80; ++y) {
        const win::LRESULT hit =
            win::SendMessage(form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(right.x, right.y + y));
        if (hit == win::HTCLOSE || hit == win::HTMAXBUTTON || hit == win::HTMINBUTTON) return y;
    }
    return 12;
}

struct Gesture {
    const char* Name;
    int Steps;
    // Step i of the gesture on the form.
    void (*Make)(fw::TForm* form, int i);
};

// The caption typed in, a letter a step, then taken back letter by letter.
void TypeCaption(fw::TForm* form, int i) {
    static const std::string kTyped = "Channel 12 - slave 80 - 9600 baud";
    const int n = static_cast<int>(kTyped.size());
    const int shown = i < n ? i + 1 : 2 * n - i - 1;
    form->SetCaption(kTyped.substr(0, static_cast<std::size_t>(shown)));
}

// The bottom right corner dragged in by 4 pixels a step, then out again.
void DragCorner(fw::TForm* form, int i) {
    const int d = i < 15 ? -4 : 4;
    form->SetBounds(form->Left(), form->Top(), form->Width() + d, form->Height() + d);
}

// The form dragged by 4 pixels a step, away from the other measured form and back.
void DragForm(fw::TForm* form, int i) {
    const int away = form->Left() < kWidth ? -4 : 4;
    win::RECT r{};
    win::GetWindowRect(form->Handle(), &r);
    win::SetWindowPos(form->Handle(), nullptr, r.left + (i < 5 ? away : -away), r.top, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

// The pointer moved along the title bar over the title buttons, and off the form.
void HoverTitle(fw::TForm* form, int i) {
    static std::map<win::HWND, int> heights;  // found once per form, before its first timed step
    const auto [at, added] = heights.try_emplace(form->Handle(), 0);
    if (added) at->second = TitleButtonsY(form);
    const int y = at->second;
    PointerPath(form, form->Width() - 200, y, form->Width() - 4, y, 4, i);
}

// The pointer moved across the first row of buttons and edits of the body, and off the form.
void HoverControls(fw::TForm* form, int i) {
    win::POINT origin{0, 0};
    win::ClientToScreen(form->Handle(), &origin);
    const win::POINT corner = At(form, 0, 0);
    const int cx = origin.x - corner.x, cy = origin.y - corner.y;
    PointerPath(form, cx, cy + 213, cx + 340, cy + 213, 4, i);
}

const Gesture kGestures[] = {
    {"caption typed", 66, TypeCaption},
    {"corner dragged", 30, DragCorner},
    {"form dragged", 10, DragForm},
    {"hover over title buttons", 50, HoverTitle},
    {"hover over controls", 86, HoverControls},
};

void BM_AsAUserMakesThem(benchmark::State& state) {
    const char* skinName = kSkins[state.range(0)];
    Screen screen;
    if (!screen.Start(skinName)) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    for (auto _ : state) {
        for (const Gesture& g : kGestures) {
            auto side = [&](fw::TForm* form) {
                return Paced(g.Steps, form, [&](int i) { g.Make(form, i); });
            };
            const bench::Comparison c =
                bench::CompareReported([&] { return side(screen.Skinned()); },
                                       [&] { return side(screen.Plain()); }, bench::CompareOptions{9, 1, 1});
            const std::string what = std::string(g.Name) + " as a user makes it (steps of " +
                                     std::to_string(kStepMs) + " ms, fades on) on X, 1341x733 form, " +
                                     skinName + " skin against unskinned, per step";
            bench::Print(what.c_str(), "skinned", "unskinned", c, "(goal: at most 1.5)");
            bench::Publish(state, c, std::string(g.Name) + " skinned", std::string(g.Name) + " unskinned",
                           g.Name);
        }
    }
}
BENCHMARK(BM_AsAUserMakesThem)
    ->DenseRange(0, 2)
    ->ArgName("skin")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One side of a gesture of the row above alone, again and again, for profiling: the skin's index,
// the gesture's, and 0 for the skinned form or 1 for the unskinned one.
void BM_AsAUserMakesThemAlone(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(kSkins[state.range(0)])) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    const Gesture& g = kGestures[state.range(1)];
    fw::TForm* form = state.range(2) == 0 ? screen.Skinned() : screen.Plain();
    const int wakes0 = gWakes;
    const double wakeMs0 = gWakeMs, stepMs0 = gStepMs;
    double perStep = 0;
    for (auto _ : state) perStep += Paced(g.Steps, form, [&](int i) { g.Make(form, i); });
    state.counters["busy_ms_per_step"] = perStep / static_cast<double>(state.iterations());
    const double steps = static_cast<double>(state.iterations()) * g.Steps;
    state.counters["wakes_per_step"] = (gWakes - wakes0) / steps;
    state.counters["wake_ms"] = (gWakeMs - wakeMs0) / std::max(1, gWakes - wakes0);
    state.counters["step_ms"] = (gStepMs - stepMs0) / steps;
}
BENCHMARK(BM_AsAUserMakesThemAlone)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"skin", "gesture", "unskinned"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The unskinned form's body painted in another colour and back: two repaints of the whole client
// area with its controls, each pushed to the server.
void NewBodyAndBack(fw::TForm* form) {
    for (const fw::TColor colour : {fw::TColor{0x00C08040}, fw::TColor{fw::clBtnFace}}) {
        form->SetColor(colour);
        Settle(form);
    }
}

// Another client's window of the form's size on the free band below the forms, and two pictures of
// it in shared memory that differ in every pixel: Swap puts the other picture and waits until the
// server has it, which is all any program has to do to show a body whose every pixel changed.
class PushFloor {
public:
    bool Start(int top) {
        ::Display* d = client_.dpy();
        if (d == nullptr || !XShmQueryExtension(d)) return false;
        const int s = DefaultScreen(d);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        window_ = XCreateWindow(d, RootWindow(d, s), 20, top, kWidth, kHeight, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWOverrideRedirect, &a);
        XMapWindow(d, window_);
        gc_ = XCreateGC(d, window_, 0, nullptr);
        for (int i = 0; i < 2; ++i) {
            if (!pictures_[i].Make(d, kWidth, kHeight)) return false;
            XImage* p = pictures_[i].Image();
            std::memset(p->data, i == 0 ? 0x40 : 0xC0,
                        static_cast<std::size_t>(p->bytes_per_line) * static_cast<std::size_t>(p->height));
        }
        XSync(d, False);
        Swap();
        Swap();
        return true;
    }
    ~PushFloor() {
        ::Display* d = client_.dpy();
        if (d == nullptr) return;
        for (bench::SharedImage& p : pictures_) p.Free();
        if (gc_ != nullptr) XFreeGC(d, gc_);
        if (window_ != 0) XDestroyWindow(d, window_);
        XSync(d, False);
    }
    void Swap() {
        shown_ = 1 - shown_;
        XShmPutImage(client_.dpy(), window_, gc_, pictures_[shown_].Image(), 0, 0, 0, 0, kWidth, kHeight,
                     False);
        XSync(client_.dpy(), False);
    }

private:
    qorvel::x11test::OtherClient client_;
    Window window_ = 0;
    GC gc_ = nullptr;
    bench::SharedImage pictures_[2];
    int shown_ = 0;
};

// What an activation change must cost at least when the skin paints the body differently in the two
// looks: the client area of 1341x733 painted anew and pushed to the server twice (there and back),
// measured as the unskinned form's body changed twice; and the least of all, the form's size of
// new pixels put on the server twice with nothing painted. Printed: each floor against the
// unskinned activation change (the least ratio any skinned activation that changes the body can
// reach), and the skinned activation change against the first floor.
void BM_ActivationAgainstBodyRepaint(benchmark::State& state) {
    const char* skinName = kSkins[state.range(0)];
    Screen screen;
    if (!screen.Start(skinName, kHeight + 20)) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    PushFloor push;
    if (!push.Start(kHeight + 300)) {
        state.SkipWithError("the other client's shared pictures could not be made");
        return;
    }
    const bench::CompareOptions options{15, 2, 2};
    for (auto _ : state) {
        const bench::Comparison floor =
            bench::Compare([&] { NewBodyAndBack(screen.Plain()); },
                           [&] { ActivateAndBack(screen.Plain(), screen.Other(), false); }, options);
        bench::Print("body repainted and back on X, 1341x733 unskinned form, against its activation change",
                     "body repaint", "activation change", floor);
        const bench::Comparison pushed = bench::Compare(
            [&] {
                push.Swap();
                push.Swap();
            },
            [&] { ActivateAndBack(screen.Plain(), screen.Other(), false); }, options);
        bench::Print(
            "1341x733 new pixels put on X twice, nothing painted, against the unskinned activation change",
            "two puts", "activation change", pushed);
        const bench::Comparison skinned =
            bench::Compare([&] { ActivateAndBack(screen.Skinned(), screen.Other(), false); },
                           [&] { NewBodyAndBack(screen.Plain()); }, options);
        const std::string what = std::string("activation change on X, 1341x733 form, ") + skinName +
                                 " skin against the unskinned body repaint";
        bench::Print(what.c_str(), "skinned", "body repaint", skinned, "(goal: at most 1.2)");
        bench::Publish(state, floor, "body repaint", "activation unskinned", "floor");
        bench::Publish(state, pushed, "two puts", "activation unskinned", "put floor");
        bench::Publish(state, skinned, "activation skinned", "body repaint unskinned", "over floor");
    }
}
BENCHMARK(BM_ActivationAgainstBodyRepaint)
    ->DenseRange(0, 2)
    ->ArgName("skin")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One side of the activation change alone, again and again, for profiling: the skin's index, then
// 0 for the skinned form's activation change and 1 for the unskinned form's body repainted and back.
void BM_ActivationAlone(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(kSkins[state.range(0)])) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    const bool skinned = state.range(1) == 0;
    for (auto _ : state) {
        if (skinned)
            ActivateAndBack(screen.Skinned(), screen.Other(), false);
        else
            NewBodyAndBack(screen.Plain());
    }
}
BENCHMARK(BM_ActivationAlone)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"skin", "unskinned"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500);

void BM_SkinChangeAnimatedLargeForm(benchmark::State& state) {
    Screen screen;
    if (!screen.Start("Daylight")) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    skin::TmvSkinChanging* anim = screen.Manager().AnimEffects()->SkinChanging.get();
    anim->Active = true;
    anim->Time = 100;
    bool daylight = true;
    auto change = [&] {
        daylight = !daylight;
        const auto t0 = Clock::now();
        screen.Manager().SetSkinName(daylight ? "Daylight" : "Nightfall");
        Settle(screen.Skinned());
        return MsSince(t0);
    };
    change();
    change();
    std::vector<double> walls;
    for (auto _ : state) walls.push_back(change());
    const double wall = bench::detail::Median(walls);
    state.counters["wall_ms"] = wall;
    std::printf(
        "skin change with a %d ms animation on X, 1341x733 form: wall %s (%s-%s, %zu changes) "
        "(goal: at most %d ms)\n",
        anim->Time, bench::FormatMs(wall).c_str(),
        bench::FormatMs(*std::min_element(walls.begin(), walls.end())).c_str(),
        bench::FormatMs(*std::max_element(walls.begin(), walls.end())).c_str(), walls.size(),
        anim->Time + 20);
    std::fflush(stdout);
}
BENCHMARK(BM_SkinChangeAnimatedLargeForm)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
