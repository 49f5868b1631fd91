// A form of 200 controls (a mix of edits, buttons, check boxes, radio buttons, labels, panels and
// combo boxes, as a data-entry form holds them) on a real X server (a private Xvfb):
// - showing it: the library's skinned controls on a form with a skin provider against the same form
//   of the framework's plain controls (goal: at most 2 times);
// - changing the skin while it is shown, with the change animation on (goal: at most its set
//   duration plus 20 ms) and off (goal: at most 2 times a skin load plus one repaint of the form);
// - the heap a control takes on a shown form, skinned against plain (goal: at most 2 times);
// - the mouse moved across every control of the shown form, each hovered in turn, skinned against
//   plain (goal: at most 2 times);
// - a form of 800 such controls on a 1341x733 form, made and shown, skinned against plain (goal: at
//   most 2 times), also with its labels reaching over the controls below them; and its first full
//   repaint once shown (goal: at most 2 times).
// Sides that are compared run in turn in one process (bench/support/compare.h).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/controls/check_box.h"
#include "skin/controls/labels.h"
#include "skin/controls/panel.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/core_state.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "support/compare.h"
#include "support/settle.h"
#include "support/skinned_screen.h"
#include "tests/support/x11_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kControls = 200;
constexpr int kColumns = 10;

// Where a form's controls lie: a grid of cells, each control a cell less its gap of 6 pixels.
struct Grid {
    int Columns = kColumns;
    int CellWidth = 98, CellHeight = 30;
    int FormWidth = 8 + kColumns * 98 + 24, FormHeight = 8 + (kControls / kColumns) * 30 + 60;
    // A label's height in cells: above 1 it reaches over the control of the cell below it, as a
    // label of larger type does on a tightly laid form.
    int LabelCells = 1;
};
const Grid kDefaultGrid;
// 800 controls on a 1341x733 form: 20 columns of 40 rows, every one of them in sight.
const Grid kDenseGrid{20, 65, 17, 1341, 733};
// The same with every label two cells high, over the control below it.
const Grid kDenseOverlappingGrid{20, 65, 17, 1341, 733, 2};

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The classes of one side's controls.
struct Kinds {
    std::function<fw::TControl*(fw::TForm*)> Edit, Button, Check, Radio, Label, Panel, Combo;
};

template <class T>
fw::TControl* Make(fw::TForm* f) {
    return new T(f);
}

const Kinds kSkinned{Make<skin::TsEdit>,        Make<skin::TsButton>, Make<skin::TsCheckBox>,
                     Make<skin::TsRadioButton>, Make<skin::TsLabel>,  Make<skin::TsPanel>,
                     Make<skin::TsComboBox>};
const Kinds kPlain{Make<fw::TEdit>,  Make<fw::TButton>, Make<fw::TCheckBox>, Make<fw::TRadioButton>,
                   Make<fw::TLabel>, Make<fw::TPanel>,  Make<fw::TComboBox>};

// Places the controls on the form: each row of ten holds the same mix, in the order a form lists
// them (a label before its edit, a group of options, a pair of buttons).
// Of each 20: 4 edits, 3 labels, 3 check boxes, 3 radio buttons, 3 buttons, 2 combo boxes, 2 panels.
constexpr std::string_view kFormMix = "LELECCRRBBEELCRBOOPP";

void Populate(fw::TForm* form, const Kinds& k, int controls, std::string_view mix, const Grid& grid) {
    for (int i = 0; i < controls; ++i) {
        const int col = i % grid.Columns, row = i / grid.Columns;
        const char kind = mix[static_cast<std::size_t>(i) % mix.size()];
        fw::TControl* c = nullptr;
        const std::string n = std::to_string(i + 1);
        switch (kind) {
            case 'E':
                c = k.Edit(form);
                static_cast<fw::TCustomEdit*>(c)->SetText("Edit " + n);
                break;
            case 'B':
                c = k.Button(form);
                c->SetCaption("Button " + n);
                break;
            case 'C':
                c = k.Check(form);
                c->SetCaption("Check " + n);
                break;
            case 'R':
                c = k.Radio(form);
                c->SetCaption("Option " + n);
                break;
            case 'L':
                c = k.Label(form);
                c->SetCaption("Label " + n);
                break;
            case 'P':
                c = k.Panel(form);
                c->SetCaption("Panel " + n);
                break;
            default:
                c = k.Combo(form);
                static_cast<fw::TCustomComboBox*>(c)->Items()->Add("Item " + n);
                break;
        }
        c->SetParent(form);
        const int cells = kind == 'L' ? grid.LabelCells : 1;
        c->SetBounds(8 + col * grid.CellWidth, 8 + row * grid.CellHeight, grid.CellWidth - 6,
                     cells * grid.CellHeight - 6);
    }
}

// The two sides run in turn (bench::CompareReported), published as counters and printed with the
// goal of at most 2 times.
void CompareSkinnedAgainstPlain(benchmark::State& state, const std::function<double()>& skinned,
                                const std::function<double()>& plain, const bench::CompareOptions& rounds,
                                const char* what) {
    bench::Comparison c;
    for (auto _ : state) c = bench::CompareReported(skinned, plain, rounds);
    bench::Publish(state, c, "skinned", "plain", "skinned_over_plain");
    bench::Print(what, "skinned", "plain", c, "(goal: at most 2)");
}

class Screen {
public:
    // Starts the screen; false (the benchmark marked skipped, with the reason) when it cannot.
    bool Start(benchmark::State& state) {
        error_ = bench::StartSkinnedScreen(xvfb_, 1280, 1024, false, manager_);
        if (error_.empty()) return true;
        state.SkipWithError(error_.c_str());
        return false;
    }
    ~Screen() {
        manager_.reset();
        skin::ClearGlows();
        skin::MessagesShutdown();
        win::x11::Sync();
        win::x11::StopPresenter();
        xvfb_.Stop();
    }
    skin::TsSkinManager& Manager() { return *manager_; }

    // A form of 200 controls, not shown yet: skinned (with a provider) or plain (kept from the skin).
    static fw::TForm* NewForm(bool skinned, int controls = kControls, std::string_view mix = kFormMix,
                              const Grid& grid = kDefaultGrid) {
        auto* f = new fw::TForm(fw::Application);
        // A tag of -98 keeps the skin's automatic hook off the plain form.
        if (!skinned) f->SetTag(-98);
        f->SetBorderStyle(fw::bsSizeable);
        f->SetCaption(skinned ? "Skinned" : "Plain");
        f->SetBounds(20, 20, grid.FormWidth, grid.FormHeight);
        Populate(f, skinned ? kSkinned : kPlain, controls, mix, grid);
        f->HandleNeeded();
        if (skinned) new skin::TsSkinProvider(f);
        return f;
    }

    static void Settle(fw::TForm* form) { bench::SettleOnServer(form->Handle()); }

    // Frees a side's form and waits until its window is off the server, so that no later timed
    // block (of either side) is charged with its removal.
    static void Discard(std::unique_ptr<fw::TForm>& form) {
        form.reset();
        bench::DrainToServer();
    }

    // The loop until no control fades any more, then until everything is done (Settle).
    static void SettleFades(fw::TForm* form) {
        qorvel::test::PumpUntil([] { return skin::CoreState().mvAnimCount == 0; },
                                [] {
                                    win::loop::PumpPending();
                                    win::x11::Sync();
                                });
        Settle(form);
    }

    // The time from Show until the form stands painted on the server.
    static double ShowMs(fw::TForm* form) {
        const auto t0 = Clock::now();
        form->Show();
        Settle(form);
        return MsSince(t0);
    }

private:
    qorvel::x11test::Xvfb xvfb_;
    std::unique_ptr<skin::TsSkinManager> manager_;
    std::string error_;
};

void BM_ShowSkinnedAgainstPlain(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(state)) return;
    // Each call makes its form, times its show and frees it; only the show counts. The freed form's
    // window is taken off the server before the next call, so that no show is charged with the
    // removal of the form before it (of either side).
    auto side = [](bool skinned) {
        std::unique_ptr<fw::TForm> form(Screen::NewForm(skinned));
        const double ms = Screen::ShowMs(form.get());
        Screen::Discard(form);
        return ms;
    };
    CompareSkinnedAgainstPlain(
        state, [&] { return side(true); }, [&] { return side(false); }, {11, 2, 2},
        "showing a form of 200 controls, skinned against plain");
}
BENCHMARK(BM_ShowSkinnedAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// A form of 800 controls on a 1341x733 form, made and shown: the time from the first control made
// until the form stands painted on the server, skinned against plain (goal: at most 2 times); with
// the dense grid's labels one cell high, and two cells high (over the control below each).
void Show800SkinnedAgainstPlain(benchmark::State& state, const Grid& grid, const char* what) {
    Screen screen;
    if (!screen.Start(state)) return;
    auto side = [&](bool skinned) {
        const auto t0 = Clock::now();
        std::unique_ptr<fw::TForm> form(Screen::NewForm(skinned, 800, kFormMix, grid));
        form->Show();
        Screen::Settle(form.get());
        const double ms = MsSince(t0);
        Screen::Discard(form);
        return ms;
    };
    CompareSkinnedAgainstPlain(
        state, [&] { return side(true); }, [&] { return side(false); }, {9, 1, 2}, what);
}

void BM_Show800SkinnedAgainstPlain(benchmark::State& state) {
    Show800SkinnedAgainstPlain(state, kDenseGrid,
                               "making and showing a form of 800 controls, skinned against plain");
}
BENCHMARK(BM_Show800SkinnedAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Show800OverlappingLabelsSkinnedAgainstPlain(benchmark::State& state) {
    Show800SkinnedAgainstPlain(state, kDenseOverlappingGrid,
                               "making and showing a form of 800 controls, labels over the controls below, "
                               "skinned against plain");
}
BENCHMARK(BM_Show800OverlappingLabelsSkinnedAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first full repaint of a shown form of 800 controls (everything in it invalidated and erased),
// until it stands repainted on the server, skinned against plain (goal: at most 2 times). Each side's
// form is made and shown anew, untimed, before its repaint. A round takes three repaints of each
// side, each of a new form: one repaint alone is short enough that a moment of the machine's other
// work falling on it would decide the round.
void BM_FirstRepaint800SkinnedAgainstPlain(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(state)) return;
    auto side = [&](bool skinned) {
        std::unique_ptr<fw::TForm> form(Screen::NewForm(skinned, 800, kFormMix, kDenseGrid));
        form->Show();
        Screen::SettleFades(form.get());
        const auto t0 = Clock::now();
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN);
        Screen::Settle(form.get());
        const double ms = MsSince(t0);
        Screen::Discard(form);
        return ms;
    };
    CompareSkinnedAgainstPlain(
        state, [&] { return side(true); }, [&] { return side(false); }, {9, 3, 2},
        "the first full repaint of a shown form of 800 controls, skinned against plain");
}
BENCHMARK(BM_FirstRepaint800SkinnedAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The skinned side alone, for profiling: the first full repaint of a shown form of 800 controls, the
// form made, shown and freed untimed.
void BM_FirstRepaint800Skinned(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<fw::TForm> form(Screen::NewForm(true, 800, kFormMix, kDenseGrid));
        form->Show();
        Screen::SettleFades(form.get());
        state.ResumeTiming();
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN);
        Screen::Settle(form.get());
        state.PauseTiming();
        Screen::Discard(form);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRepaint800Skinned)->Unit(benchmark::kMillisecond)->Iterations(20);

// The skinned side alone, for profiling.
void BM_Show800Skinned(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(state)) return;
    for (auto _ : state) {
        std::unique_ptr<fw::TForm> form(Screen::NewForm(true, 800, kFormMix, kDenseGrid));
        form->Show();
        Screen::Settle(form.get());
        state.PauseTiming();
        Screen::Discard(form);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Show800Skinned)->Unit(benchmark::kMillisecond)->Iterations(10);

// The skinned side alone, for profiling.
void BM_ShowSkinned(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<fw::TForm> form(Screen::NewForm(true));
        state.ResumeTiming();
        Screen::ShowMs(form.get());
        state.PauseTiming();
        Screen::Discard(form);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowSkinned)->Unit(benchmark::kMillisecond)->Iterations(30);

// One skin change while the skinned form is shown: its wall time (and the process's processor time)
// until the form stands repainted. The change goes back and forth between two skins.
struct Change {
    Screen& screen;
    fw::TForm* form;
    bool daylight = true;
    double lastCpu = 0;
    double operator()() {
        daylight = !daylight;
        const double cpu0 = CpuMs();
        const auto t0 = Clock::now();
        screen.Manager().SetSkinName(daylight ? "Daylight" : "Nightfall");
        Screen::Settle(form);
        const double ms = MsSince(t0);
        lastCpu = CpuMs() - cpu0;
        return ms;
    }
};

void BM_SkinChangeAnimated(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(state)) return;
    skin::TmvSkinChanging* anim = screen.Manager().AnimEffects()->SkinChanging.get();
    anim->Active = true;
    anim->Time = 100;
    std::unique_ptr<fw::TForm> form(Screen::NewForm(true));
    Screen::ShowMs(form.get());
    Change change{screen, form.get()};
    change();
    change();
    std::vector<double> walls, cpus;
    for (auto _ : state) {
        walls.push_back(change());
        cpus.push_back(change.lastCpu);
    }
    const double wall = bench::detail::Median(walls), cpu = bench::detail::Median(cpus);
    state.counters["wall_ms"] = wall;
    state.counters["cpu_ms"] = cpu;
    std::printf(
        "skin change with a %d ms animation, 200-control form: wall %s (%s-%s), cpu %s "
        "(goal: wall at most %d ms)\n",
        anim->Time, bench::FormatMs(wall).c_str(),
        bench::FormatMs(*std::min_element(walls.begin(), walls.end())).c_str(),
        bench::FormatMs(*std::max_element(walls.begin(), walls.end())).c_str(), bench::FormatMs(cpu).c_str(),
        anim->Time + 20);
    std::fflush(stdout);
}
BENCHMARK(BM_SkinChangeAnimated)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_SkinChangeAgainstLoadAndRepaint(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(state)) return;
    screen.Manager().AnimEffects()->SkinChanging->Active = false;
    std::unique_ptr<fw::TForm> form(Screen::NewForm(true));
    Screen::ShowMs(form.get());
    Change change{screen, form.get()};
    // The reference: the same skins loaded by a second manager (which skins no window) and one
    // repaint of the whole form with its controls.
    skin::TsSkinManager loader(nullptr);
    loader.SetSkinDirectory(screen.Manager().SkinDirectory());
    bool daylight = true;
    auto reference = [&] {
        daylight = !daylight;
        const auto t0 = Clock::now();
        loader.SetSkinName(daylight ? "Daylight" : "Nightfall");
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN |
                              win::RDW_UPDATENOW);
        Screen::Settle(form.get());
        return MsSince(t0);
    };
    bench::Comparison c;
    for (auto _ : state) c = bench::CompareReported(change, reference, {11, 1, 2});
    bench::Publish(state, c, "change", "load_and_repaint", "change_over_load_and_repaint");
    bench::Print("skin change without animation, 200-control form, against a skin load and one repaint",
                 "change", "load+repaint", c, "(goal: at most 2)");
}
BENCHMARK(BM_SkinChangeAgainstLoadAndRepaint)->Unit(benchmark::kMillisecond)->Iterations(1);

// The heap a shown form holds: the heap in use after showing it less the heap in use before making it.
double ShownFormHeap(bool skinned, int controls, std::string_view mix) {
    const auto before = mallinfo2().uordblks;
    std::unique_ptr<fw::TForm> form(Screen::NewForm(skinned, controls, mix));
    Screen::ShowMs(form.get());
    const auto after = mallinfo2().uordblks;
    form.reset();
    win::loop::PumpPending();
    return static_cast<double>(after) - static_cast<double>(before);
}

// The heap the controls of a shown form take, per control: the form with its 200 controls less the
// same form without them (its window, frame and caches).
double HeapPerControl(bool skinned, double* wholeForm, std::string_view mix = kFormMix) {
    const double empty = ShownFormHeap(skinned, 0, mix);
    const double full = ShownFormHeap(skinned, kControls, mix);
    if (wholeForm != nullptr) *wholeForm = full;
    return (full - empty) / kControls;
}

void BM_ControlMemorySkinnedAgainstPlain(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(state)) return;
    // Warm-up: the first forms of each side make what every later form shares.
    HeapPerControl(true, nullptr);
    HeapPerControl(false, nullptr);
    double skinnedForm = 0, plainForm = 0, skinned = 0, plain = 0;
    for (auto _ : state) {
        skinned = HeapPerControl(true, &skinnedForm);
        plain = HeapPerControl(false, &plainForm);
    }
    state.counters["skinned_bytes"] = skinned;
    state.counters["plain_bytes"] = plain;
    state.counters["skinned_over_plain"] = plain > 0 ? skinned / plain : 0;
    std::printf(
        "heap per control on a shown form: skinned %.0f B, plain %.0f B, ratio %.2f (goal: at most 2); "
        "whole 200-control form: skinned %.1f kB, plain %.1f kB\n",
        skinned, plain, plain > 0 ? skinned / plain : 0, skinnedForm / 1024, plainForm / 1024);
    // The same per kind of control: a form of 200 controls of that kind alone.
    static const struct {
        char code;
        const char* name;
    } kKinds[] = {{'E', "edit"},   {'L', "label"},     {'C', "check box"}, {'R', "radio button"},
                  {'B', "button"}, {'O', "combo box"}, {'P', "panel"}};
    for (const auto& kind : kKinds) {
        const std::string_view one(&kind.code, 1);
        const double s = HeapPerControl(true, nullptr, one), p = HeapPerControl(false, nullptr, one);
        std::printf("  %-12s skinned %6.0f B, plain %6.0f B\n", kind.name, s, p);
    }
    std::fflush(stdout);
}
BENCHMARK(BM_ControlMemorySkinnedAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The mouse moved over each control of a shown form in turn, from its first to its last, each move
// followed by everything it causes (hover states, glows, repaints) until the loop is idle.
double HoverAcross(fw::TForm* form) {
    const auto t0 = Clock::now();
    for (int i = 0; i < form->ControlCount(); ++i) {
        fw::TControl* c = form->Controls(i);
        win::POINT p{c->Width() / 2, c->Height() / 2};
        win::ClientToScreen(form->Handle(), &p);
        p.x += c->Left();
        p.y += c->Top();
        win::presenter::MouseMove(p);
        win::loop::PumpPending();
    }
    Screen::Settle(form);
    return MsSince(t0);
}

void BM_HoverSkinnedAgainstPlain(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(state)) return;
    std::unique_ptr<fw::TForm> skinned(Screen::NewForm(true)), plain(Screen::NewForm(false));
    plain->SetLeft(skinned->Left() + 20);
    Screen::ShowMs(skinned.get());
    Screen::ShowMs(plain.get());
    // Each side's form brought to the front before its sweep (not timed), so that the mouse is over
    // that form's controls, and every fade the last sweep started run to its end: a fade's frames
    // come on a timer after the sweep that started them, and would otherwise be charged to the
    // sweep after it (of either side).
    auto side = [](fw::TForm* form) {
        win::SetWindowPos(form->Handle(), win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
        Screen::SettleFades(form);
        return HoverAcross(form);
    };
    CompareSkinnedAgainstPlain(
        state, [&] { return side(skinned.get()); }, [&] { return side(plain.get()); }, {9, 2, 2},
        "hover across a form of 200 controls, skinned against plain");
}
BENCHMARK(BM_HoverSkinnedAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// One side alone, for profiling: the sweep across the shown form, again and again.
void HoverAlone(benchmark::State& state, bool skinned) {
    Screen screen;
    if (!screen.Start(state)) return;
    std::unique_ptr<fw::TForm> form(Screen::NewForm(skinned));
    Screen::ShowMs(form.get());
    HoverAcross(form.get());
    // As in the comparison: the fades of the last sweep run to their end before the next one.
    for (auto _ : state) {
        state.PauseTiming();
        Screen::SettleFades(form.get());
        state.ResumeTiming();
        HoverAcross(form.get());
    }
}

// The skinned side alone.
void BM_HoverSkinned(benchmark::State& state) {
    HoverAlone(state, true);
}
BENCHMARK(BM_HoverSkinned)->Unit(benchmark::kMillisecond)->Iterations(40);

// The plain side alone, for profiling against the skinned side.
void BM_HoverPlain(benchmark::State& state) {
    HoverAlone(state, false);
}
BENCHMARK(BM_HoverPlain)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
