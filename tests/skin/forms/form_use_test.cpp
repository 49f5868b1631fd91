// Skinned forms used the way a program uses them, on the diagnostic skin: a provider made before
// or after the form's window, the menu bar around popup menus, and what the screen shows of a form
// that is shown, hidden, closed or minimized.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/menu.h"
#include "platform/sys/clock.h"
#include "platform/win/messages.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/glow.h"
#include "skin/forms/menus.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/idle_script.h"
#include "tests/support/pump.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kGlobalSection = 1;
constexpr int kMenuItemSection = 9;
constexpr int kMenuLineSection = 10;

void Settle() {
    for (int i = 0; i < 5; ++i) fw::Application->ProcessMessages();
}
int RedOfColour(win::COLORREF c) {
    return static_cast<int>(win::GetRValue(c));
}

class FormUseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sm_ = diag::LoadDiagnostic().release(); }
    static void TearDownTestSuite() {
        delete sm_;
        sm_ = nullptr;
    }
    void TearDown() override {
        delete form_;
        form_ = nullptr;
        ResetLibraryState();
    }
    fw::TForm* NewForm(const std::string& caption = "Used") {
        form_ = new fw::TForm(fw::Application);
        form_->SetBounds(100, 120, 320, 240);
        form_->SetCaption(caption);
        return form_;
    }
    static TsSkinManager* sm_;
    fw::TForm* form_ = nullptr;
};
TsSkinManager* FormUseTest::sm_ = nullptr;

// A label and a check box on a skinned form stand on the skin's global colour (the form's colour
// follows the skin), whether the provider was made before the form's window or after it.
TEST_F(FormUseTest, ControlsStandOnTheSkinColourWhicheverComesFirst) {
    const win::COLORREF global = diag::CodeColor(kGlobalSection, 0, diag::Back, diag::Colours);
    for (const bool handleFirst : {true, false}) {
        SCOPED_TRACE(handleFirst ? "window first" : "provider first");
        fw::TForm* f = NewForm();
        auto* label = new fw::TLabel(f);
        label->SetParent(f);
        label->SetAutoSize(false);
        label->SetBounds(20, 20, 120, 30);
        label->SetCaption("Level");
        auto* check = new fw::TCheckBox(f);
        check->SetParent(f);
        check->SetBounds(20, 80, 160, 24);
        check->SetCaption("Alarm");
        if (handleFirst) f->HandleNeeded();
        auto* p = new TsSkinProvider(f);
        if (!handleFirst) f->HandleNeeded();
        f->Show();
        Settle();
        EXPECT_TRUE(p->PaintAll());
        win::RedrawWindow(f->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        Settle();
        EXPECT_EQ(static_cast<win::COLORREF>(f->Color()), global);
        EXPECT_NE(p->CtrlAdapter, nullptr);
        EXPECT_EQ(label->ControlStyle() & fw::csOpaque, 0u);
        // Right of the label's text and at the check box's right end only the background shows.
        const win::POINT labelEnd = label->ClientToScreen(win::POINT{115, 25});
        win::RECT wr{};
        win::GetWindowRect(f->Handle(), &wr);
        EXPECT_EQ(WindowPixel(f->Handle(), labelEnd.x - wr.left, labelEnd.y - wr.top) & 0xFFFFFF, global);
        EXPECT_EQ(WindowPixel(check->Handle(), 155, 12) & 0xFFFFFF, global);
        delete form_;
        form_ = nullptr;
    }
}

// The number of text pixels (drawn in a font colour, key 0: blue 0) in a band of the window that
// lie on the menu line or its items.
int MenuTextPixels(win::HWND wnd, int top, int bottom, int width) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x) {
            const win::COLORREF c = WindowPixel(wnd, x, y);
            n += win::GetBValue(c) == 0 &&
                         (RedOfColour(c) == kMenuLineSection || RedOfColour(c) == kMenuItemSection)
                     ? 1
                     : 0;
        }
    return n;
}

// The menu line keeps its items after a popup menu of the form opened and closed.
TEST_F(FormUseTest, MenuLineKeepsItsItemsAfterAPopupMenuCloses) {
    fw::TForm* f = NewForm();
    auto* menu = new fw::TMainMenu(f);
    for (const char* c : {"&File", "&Edit", "&Help"}) {
        auto* i = new fw::TMenuItem(f);
        i->SetCaption(c);
        auto* sub = new fw::TMenuItem(f);
        sub->SetCaption("Item");
        i->Add(sub);
        menu->Items()->Add(i);
    }
    auto* popup = new fw::TPopupMenu(f);
    for (const char* c : {"&Copy", "&Paste"}) {
        auto* i = new fw::TMenuItem(f);
        i->SetCaption(c);
        popup->Items()->Add(i);
    }
    f->SetMenu(menu);
    f->SetPopupMenu(popup);
    f->HandleNeeded();
    auto* p = new TsSkinProvider(f);
    f->Show();
    Settle();
    EXPECT_TRUE(p->PaintAll());
    win::RedrawWindow(f->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Settle();
    win::RECT wr{}, cr{};
    win::GetWindowRect(f->Handle(), &wr);
    win::GetClientRect(f->Handle(), &cr);
    win::POINT client{0, 0};
    win::ClientToScreen(f->Handle(), &client);
    // The menu line lies between the caption and the client area.
    const int clientTop = client.y - wr.top;
    const int lineTop = clientTop - win::GetSystemMetrics(win::SM_CYMENU);
    const int width = wr.right - wr.left;
    const int before = MenuTextPixels(f->Handle(), lineTop, clientTop, width);
    ASSERT_GT(before, 20) << "the menu line shows its captions";

    // A popup menu over the menu line, a right click's context menu and the drop-down of a menu
    // line item, each opened and closed twice.
    enum Way { PopupOver, ContextClick, DropDown };
    for (const Way way : {PopupOver, ContextClick, DropDown})
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "way " << way << " round " << round);
            Script script;
            bool opened = false;
            script.Then([&] {
                opened = win::FindWindow(win::kPopupMenuClass, nullptr) != nullptr;
                PressKey(win::VK_ESCAPE);
                if (way == DropDown) PressKey(win::VK_ESCAPE);
            });
            if (way == PopupOver) {
                popup->Popup(wr.left + 20, wr.top + lineTop + 2);
            } else if (way == ContextClick) {
                Click(win::POINT{wr.left + 60, wr.top + clientTop + 40}, win::presenter::MouseButton::Right);
            } else {
                // A different item each round: two clicks on one spot would be a double click.
                win::RECT item{};
                win::GetMenuItemRect(f->Handle(), menu->Handle(), static_cast<win::UINT>(round), &item);
                Click(win::POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
            }
            Settle();
            EXPECT_TRUE(opened);
            win::UpdateWindow(f->Handle());
            Settle();
            EXPECT_EQ(MenuTextPixels(f->Handle(), lineTop, clientTop, width), before);
            EXPECT_EQ(RedOfColour(WindowPixel(f->Handle(), width - 30, clientTop - 3)), kMenuLineSection);
        }
}

// A form whose content is wider than its client area shows a horizontal scroll bar below the
// client area. The skinned frame still finds its client area where the window has it, so the menu
// line's background copy holds the menu line, not client-area pixels, from the first paint on.
TEST_F(FormUseTest, MenuLineBackgroundOfAFormWithAScrollBar) {
    fw::TForm* f = NewForm();
    auto* menu = new fw::TMainMenu(f);
    auto* item = new fw::TMenuItem(f);
    item->SetCaption("&File");
    menu->Items()->Add(item);
    f->SetMenu(menu);
    auto* wide = new fw::TPanel(f);
    wide->SetParent(f);
    wide->SetBounds(10, 10, 900, 40);
    f->HandleNeeded();
    auto* p = new TsSkinProvider(f);
    f->Show();
    Settle();
    ASSERT_NE(win::GetWindowLongPtr(f->Handle(), win::GWL_STYLE) & win::WS_HSCROLL, 0);
    win::RECT wr{};
    win::GetWindowRect(f->Handle(), &wr);
    win::POINT client{0, 0};
    win::ClientToScreen(f->Handle(), &client);
    EXPECT_EQ(p->OffsetY(), client.y - wr.top);
    EXPECT_EQ(p->OffsetX(), client.x - wr.left);
    ASSERT_NE(p->MenuBarBmp, nullptr);
    fw::TBitmap* bar = p->MenuBarBmp.get();
    for (const int x : {2, bar->Width() / 2, bar->Width() - p->OffsetX() - 3})
        EXPECT_EQ(RedOfColour(win::GetPixel(bar->Canvas()->Handle(), x, bar->Height() / 2)), kMenuLineSection)
            << x;
}

// In the complete skin the strip behind the title buttons leaves no black pixel on the title bar:
// its corners are laid over the title, not cut out of it.
TEST(DaylightTitle, StripBehindTheTitleButtonsHasNoBlackCorners) {
    std::unique_ptr<TsSkinManager> sm = diag::LoadDiagnostic("Daylight");
    ASSERT_TRUE(sm->SkinGlobals()->SkinActive);
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBounds(60, 50, 420, 300);
    form->SetCaption("Daylight");
    form->HandleNeeded();
    auto* p = new TsSkinProvider(form.get());
    form->Show();
    Settle();
    EXPECT_TRUE(p->PaintAll());
    win::RedrawWindow(form->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Settle();
    win::POINT client{0, 0};
    win::ClientToScreen(form->Handle(), &client);
    win::RECT wr{};
    win::GetWindowRect(form->Handle(), &wr);
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    const bool hasRegion = win::GetWindowRgn(form->Handle(), rgn) != 0;
    std::vector<win::POINT> black;
    for (int y = 0; y < client.y - wr.top; ++y)
        for (int x = 0; x < wr.right - wr.left; ++x) {
            if (hasRegion && !win::PtInRegion(rgn, x, y)) continue;
            if ((WindowPixel(form->Handle(), x, y) & 0xFFFFFF) == 0) black.push_back({x, y});
        }
    win::DeleteObject(rgn);
    EXPECT_TRUE(black.empty()) << black.size() << " black pixels, the first at " << black.front().x << ","
                               << black.front().y;
    form.reset();
}

// The animation windows (Tag -98) the screen shows, each with the alphas it was shown at, in order.
class AnimationLog {
public:
    // Every layered window when AnyWindow is set, else only the animations' own windows.
    explicit AnimationLog(bool AnyWindow = false) {
        win::presenter::SetChangeListener([this, AnyWindow] {
            for (const win::presenter::TopLevelView& v : win::presenter::VisibleTopLevels()) {
                fw::TWinControl* c = fw::TWinControl::FindControl(v.hwnd);
                if (c == nullptr || (!AnyWindow && c->Tag() != -98) || !v.perPixelAlpha) continue;
                std::vector<int>& seen = alphas[v.hwnd];
                if (seen.empty() || seen.back() != v.constantAlpha) seen.push_back(v.constantAlpha);
            }
        });
    }
    ~AnimationLog() { win::presenter::SetChangeListener(nullptr); }
    AnimationLog(const AnimationLog&) = delete;
    AnimationLog& operator=(const AnimationLog&) = delete;
    std::map<win::HWND, std::vector<int>> alphas;
};

struct AnimationEvents : fw::TObject {
    std::vector<TmvAnimEvent> seen;
    void After(TmvAnimEvent e) { seen.push_back(e); }
};

class FormAnimationUse : public FormUseTest {
protected:
    void SetUp() override {
        TmvAnimEffects* fx = sm_->AnimEffects();
        saved_ = {fx->FormShow->Active, fx->FormShow->Time, fx->FormShow->Mode,    fx->FormHide->Active,
                  fx->FormHide->Time,   fx->FormHide->Mode, fx->Minimizing->Active};
        fx->FormShow->Active = fx->FormHide->Active = true;
        fx->FormShow->Time = fx->FormHide->Time = 120;
        fx->FormShow->Mode = fx->FormHide->Mode = atFading;
        fx->Minimizing->Active = false;
    }
    void TearDown() override {
        FormUseTest::TearDown();
        TmvAnimEffects* fx = sm_->AnimEffects();
        fx->FormShow->Active = saved_.showActive;
        fx->FormShow->Time = saved_.showTime;
        fx->FormShow->Mode = saved_.showMode;
        fx->FormHide->Active = saved_.hideActive;
        fx->FormHide->Time = saved_.hideTime;
        fx->FormHide->Mode = saved_.hideMode;
        fx->Minimizing->Active = saved_.minimizing;
    }
    TsSkinProvider* MakeShown(bool extendedBorders) {
        fw::TForm* f = NewForm("Animated");
        f->HandleNeeded();
        auto* p = new TsSkinProvider(f);
        p->OnAfterAnimation = TmvAfterAnimation(&events_, &AnimationEvents::After);
        f->Show();
        Settle();
        if (extendedBorders) {
            p->InitExBorders(true);
            Settle();
        }
        return p;
    }
    // Turns the skin-change animation on (a fade of Time ms) and the show animation off; the guard
    // puts the animation back as it was and the Diagnostic skin back on.
    [[nodiscard]] auto AnimateSkinChanges(std::uint16_t Time) {
        TmvAnimEffects* fx = sm_->AnimEffects();
        fx->FormShow->Active = false;
        const bool active = fx->SkinChanging->Active;
        const std::uint16_t time = fx->SkinChanging->Time;
        const TmvAnimType mode = fx->SkinChanging->Mode;
        fx->SkinChanging->Active = true;
        fx->SkinChanging->Time = Time;
        fx->SkinChanging->Mode = atFading;
        return fw::OnScopeExit([fx, active, time, mode] {
            fx->SkinChanging->Active = active;
            fx->SkinChanging->Time = time;
            fx->SkinChanging->Mode = mode;
            sm_->OnBeforeChange = fw::TNotifyEvent();
            if (sm_->SkinName() != "Diagnostic") sm_->SetSkinName("Diagnostic");
        });
    }
    // Runs the hide animation's steps on the test clock until it has freed its window.
    bool RunHideToTheEnd() {
        for (int i = 0; i < 40 && mvHideTimer != nullptr && mvHideTimer->HideWindow != nullptr; ++i) {
            const int step = mvHideTimer->StepNo;
            clock_.clock().Advance(kAnimStep);
            PumpUntil([&] { return mvHideTimer->StepNo != step || mvHideTimer->HideWindow == nullptr; },
                      [] {
                          fw::Application->ProcessMessages();
                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      });
        }
        return mvHideTimer == nullptr || mvHideTimer->HideWindow == nullptr;
    }
    struct Saved {
        bool showActive;
        std::uint16_t showTime;
        TmvAnimType showMode;
        bool hideActive;
        std::uint16_t hideTime;
        TmvAnimType hideMode;
        bool minimizing;
    } saved_{};
    win::clock::ScopedManualClock clock_;
    AnimationEvents events_;
};

// Showing a skinned form fades its image in one animation window over eleven steps (120 ms of
// 12 ms steps from 0 to 255); then the form shows itself, drawn, and the window is gone.
TEST_F(FormAnimationUse, ShowingFadesTheImageInThroughOneWindow) {
    AnimationLog log;
    TsSkinProvider* p = MakeShown(false);
    ASSERT_EQ(log.alphas.size(), 1u);
    EXPECT_EQ(log.alphas.begin()->second,
              (std::vector<int>{0, 26, 51, 76, 102, 128, 153, 178, 204, 230, 255}));
    EXPECT_FALSE(win::IsWindow(log.alphas.begin()->first));
    EXPECT_EQ(win::GetWindowLong(form_->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
    EXPECT_TRUE(win::IsWindowVisible(form_->Handle()));
    EXPECT_FALSE(p->ShowAnimating);
    EXPECT_FALSE(CoreState().InAnimationProcess);
    EXPECT_EQ(events_.seen, (std::vector<TmvAnimEvent>{aeShowing}));
    // Switched off, or shorter than a step, a show needs no window.
    for (const bool off : {true, false}) {
        delete form_;
        form_ = nullptr;
        sm_->AnimEffects()->FormShow->Active = !off;
        sm_->AnimEffects()->FormShow->Time = off ? 120 : 11;
        AnimationLog quiet;
        MakeShown(false);
        EXPECT_TRUE(quiet.alphas.empty());
        EXPECT_TRUE(win::IsWindowVisible(form_->Handle()));
    }
}

// Hiding, closing and minimizing leave no image of the form on the screen: hiding and closing fade
// it out in a window of its own (the border window with extended borders) that goes at the end.
TEST_F(FormAnimationUse, HiddenClosedOrMinimizedFormsLeaveNoImage) {
    enum Way { Hide, Close, Minimize };
    for (const bool ex : {false, true})
        for (const Way way : {Hide, Close, Minimize}) {
            SCOPED_TRACE(testing::Message() << (ex ? "extended borders, " : "") << "way " << way);
            sm_->AnimEffects()->FormShow->Active = false;
            TsSkinProvider* p = MakeShown(ex);
            if (ex) {
                ASSERT_NE(p->ExBorder, nullptr);
                ASSERT_NE(p->ExBorder->BorderWindow, nullptr);
            }
            const win::HWND borderWnd = ex ? p->ExBorder->BorderWindow->Handle() : nullptr;
            events_.seen.clear();
            AnimationLog log;
            if (way == Hide) {
                form_->Hide();
            } else if (way == Close) {
                form_->Close();
            } else {
                win::SendMessage(form_->Handle(), win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
            }
            Settle();
            EXPECT_FALSE(win::IsWindowVisible(form_->Handle()) && !win::IsIconic(form_->Handle()));
            if (way != Minimize) {
                ASSERT_NE(mvHideTimer, nullptr);
                ASSERT_NE(mvHideTimer->HideWindow, nullptr);
                if (ex) {
                    EXPECT_EQ(mvHideTimer->HideWindow->Handle(), borderWnd) << "the border window fades";
                }
                const win::HWND fading = mvHideTimer->HideWindow->Handle();
                EXPECT_TRUE(RunHideToTheEnd());
                EXPECT_FALSE(win::IsWindow(fading));
                // Shown whole, then ten steps of 12 ms down to nothing (the first one at once).
                ASSERT_EQ(log.alphas.count(fading), 1u);
                EXPECT_EQ(log.alphas[fading],
                          (std::vector<int>{255, 230, 204, 178, 153, 128, 102, 76, 51, 26, 0}));
                EXPECT_EQ(events_.seen, (std::vector<TmvAnimEvent>{aeHiding}));
            }
            if (ex) {
                EXPECT_FALSE(win::IsWindow(borderWnd) && win::IsWindowVisible(borderWnd))
                    << "the border window shows nothing of the form";
            }
            // Nothing of the library's own stays on the screen.
            for (const win::presenter::TopLevelView& v : win::presenter::VisibleTopLevels()) {
                fw::TWinControl* c = fw::TWinControl::FindControl(v.hwnd);
                EXPECT_FALSE(c != nullptr && c->Tag() == -98 && v.constantAlpha > 0);
            }
            delete form_;
            form_ = nullptr;
        }
}

// With extended borders and no hide animation, the border window stands exactly while the form
// shows: a hide takes it away and every new show brings it back. A minimize still flying when the
// form is hidden does not outlive the next show: the form is on the screen, not left transparent.
TEST_F(FormAnimationUse, BorderWindowStandsExactlyWhileTheFormShows) {
    TmvAnimEffects* fx = sm_->AnimEffects();
    fx->FormShow->Active = false;
    fx->FormHide->Active = false;
    sm_->SetExtendedBorders(true);
    const auto back = fw::OnScopeExit([] { sm_->SetExtendedBorders(false); });
    ASSERT_TRUE(sm_->GetExtendedBorders());
    TsSkinProvider* p = MakeShown(false);
    auto borderShown = [&] {
        return p->ExBorder != nullptr && p->ExBorder->BorderWindow != nullptr &&
               win::IsWindowVisible(p->ExBorder->BorderWindow->Handle());
    };
    ASSERT_TRUE(borderShown());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const win::HWND border = p->ExBorder->BorderWindow->Handle();
        form_->Hide();
        Settle();
        EXPECT_EQ(p->ExBorder, nullptr);
        EXPECT_FALSE(win::IsWindow(border));
        form_->Show();
        Settle();
        EXPECT_TRUE(borderShown());
    }

    // The application minimized with its main form, which is hidden and shown again meanwhile.
    fx->Minimizing->Active = true;
    fw::TCustomForm* savedMain = fw::Application->MainForm();
    fw::Application->SetMainForm(form_);
    const auto main = fw::OnScopeExit([savedMain] {
        fw::Application->Restore();
        fw::Application->SetMainForm(savedMain);
    });
    fw::TMessage minimize{};
    minimize.Msg = win::WM_SYSCOMMAND;
    minimize.WParam = win::SC_MINIMIZE;
    ASSERT_TRUE(sm_->MainWindowHook(minimize));
    auto* flying = dynamic_cast<TmvMinTimer*>(p->AnimTimer.get());
    ASSERT_NE(flying, nullptr);
    ASSERT_TRUE(flying->Enabled());
    form_->Hide();
    Settle();
    form_->Show();
    Settle();
    EXPECT_EQ(p->AnimTimer, nullptr);
    EXPECT_FALSE(p->StateBits.HasAny({TsFormState::Minimizing, TsFormState::Restoring}));
    EXPECT_EQ(win::GetWindowLong(form_->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0)
        << "the form is not left all but transparent";
}

// Changing the skin fades each form's new look in through one window, and the title buttons show
// the new skin's pictures: in the diagnostic skin the middle of each names its picture.
TEST_F(FormAnimationUse, SkinChangeFadesTheNewLookInAndButtonsTakeTheNewPictures) {
    constexpr int kBigClose = 32, kBigMax = 33, kBigMin = 34;
    const auto restore = AnimateSkinChanges(120);
    TsSkinProvider* p = MakeShown(false);
    TsTitleButton* user = p->TitleButtons()->Add();
    auto pictureAt = [&](const TsCaptionButton& b) {
        const win::RECT r = b.BtnRect;
        return WindowPixel(form_->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2) & 0xFFFFFF;
    };
    for (const char* name : {"Daylight", "Diagnostic"}) {
        SCOPED_TRACE(name);
        events_.seen.clear();
        AnimationLog log;
        sm_->SetSkinName(name);
        Settle();
        ASSERT_EQ(sm_->SkinName(), name);
        ASSERT_EQ(log.alphas.size(), 1u) << "one window fades the form's new look in";
        EXPECT_EQ(log.alphas.begin()->second,
                  (std::vector<int>{0, 26, 51, 76, 102, 128, 153, 178, 204, 230, 255}));
        EXPECT_FALSE(win::IsWindow(log.alphas.begin()->first));
        EXPECT_EQ(events_.seen, (std::vector<TmvAnimEvent>{aeSkinChanging}));
        EXPECT_FALSE(CoreState().InAnimationProcess);
        EXPECT_EQ(user->CaptionBtn.MaskIndex, sm_->GetMaskIndex("GLOBALINFO", "TITLEBUTTON"));
        for (const auto& [button, key] :
             {std::pair{&p->CloseButton, kBigClose}, std::pair{&p->MaxButton, kBigMax},
              std::pair{&p->MinButton, kBigMin}}) {
            EXPECT_EQ(button->MaskIndex, sm_->GetMaskIndex("GLOBALINFO", key == kBigClose ? "BICONCLOSE"
                                                                         : key == kBigMax ? "BICONMAX"
                                                                                          : "BICONMIN"));
            const bool diagnostic = std::string(name) == "Diagnostic";
            EXPECT_EQ(pictureAt(*button) == diag::CodeColor(1, 0, diag::Whole, key), diagnostic) << key;
        }
    }
}

// A skin change's animation runs its set duration from the change's start: time the change spends
// before the fade (its handlers, the load) is taken from the fade's first steps, not added after.
TEST_F(FormAnimationUse, SkinChangeAnimationCountsFromTheChangesStart) {
    const auto restore = AnimateSkinChanges(120);
    struct ClockPusher : fw::TObject {
        win::clock::ManualClock* clock = nullptr;
        int pushMs = 0;
        void Push(fw::TObject*) { clock->Advance(pushMs); }
    } pusher;
    pusher.clock = &clock_.clock();
    MakeShown(false);
    sm_->OnBeforeChange = fw::TNotifyEvent(&pusher, &ClockPusher::Push);
    const struct {
        int pushMs;
        std::vector<int> alphas;
    } cases[] = {
        {0, {0, 26, 51, 76, 102, 128, 153, 178, 204, 230, 255}},
        // Three steps spent before the fade: steps 1 and 2 are overdue when it starts.
        {3 * kAnimStep, {0, 76, 102, 128, 153, 178, 204, 230, 255}},
    };
    const char* names[] = {"Daylight", "Diagnostic"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pushMs);
        pusher.pushMs = cases[i].pushMs;
        AnimationLog log;
        sm_->SetSkinName(names[i % 2]);
        Settle();
        ASSERT_EQ(log.alphas.size(), 1u);
        EXPECT_EQ(log.alphas.begin()->second, cases[i].alphas);
    }
}

// After an animated skin change the form and its controls stand painted whole in the new look: a
// full repaint afterwards changes no pixel of the window.
TEST_F(FormAnimationUse, AnimatedSkinChangeLeavesNothingForARepaint) {
    const auto restore = AnimateSkinChanges(48);
    fw::TForm* f = NewForm("Changing");
    auto* label = new fw::TLabel(f);
    label->SetParent(f);
    label->SetBounds(16, 16, 120, 20);
    label->SetCaption("Level");
    auto* check = new fw::TCheckBox(f);
    check->SetParent(f);
    check->SetBounds(16, 60, 160, 24);
    check->SetCaption("Alarm");
    auto* panel = new fw::TPanel(f);
    panel->SetParent(f);
    panel->SetBounds(16, 100, 200, 60);
    f->HandleNeeded();
    new TsSkinProvider(f);
    f->Show();
    Settle();
    win::RECT wr{};
    win::GetWindowRect(f->Handle(), &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    auto pixels = [&] {
        std::vector<win::COLORREF> all;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) all.push_back(WindowPixel(f->Handle(), x, y));
        return all;
    };
    for (const char* name : {"Daylight", "Diagnostic"}) {
        SCOPED_TRACE(name);
        sm_->SetSkinName(name);
        Settle();
        ASSERT_EQ(sm_->SkinName(), name);
        const std::vector<win::COLORREF> changed = pixels();
        win::RedrawWindow(f->Handle(), nullptr, nullptr,
                          win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN |
                              win::RDW_UPDATENOW);
        Settle();
        const std::vector<win::COLORREF> repainted = pixels();
        ASSERT_EQ(changed.size(), repainted.size());
        for (std::size_t i = 0; i < changed.size(); ++i)
            ASSERT_EQ(changed[i], repainted[i]) << "pixel " << i % w << "," << i / w;
    }
}

// With extended borders a skin change cross-fades: a new border window fades the new look in while
// the old one fades out, and the new one then stays as the form's border.
TEST_F(FormAnimationUse, SkinChangeCrossFadesTheBorderWindows) {
    // The manager asks for the border windows: a skin change keeps them.
    sm_->SetExtendedBorders(true);
    const auto plain = fw::OnScopeExit([] { sm_->SetExtendedBorders(false); });
    const auto restore = AnimateSkinChanges(120);
    TsSkinProvider* p = MakeShown(true);
    ASSERT_NE(p->ExBorder, nullptr);
    ASSERT_NE(p->ExBorder->BorderWindow, nullptr);
    const win::HWND before = p->ExBorder->BorderWindow->Handle();
    AnimationLog log(true);
    sm_->SetSkinName("Daylight");
    Settle();
    ASSERT_NE(p->ExBorder, nullptr);
    ASSERT_NE(p->ExBorder->BorderWindow, nullptr);
    const win::HWND after = p->ExBorder->BorderWindow->Handle();
    EXPECT_NE(after, before);
    EXPECT_FALSE(win::IsWindow(before)) << "the old border window is freed";
    EXPECT_TRUE(win::IsWindowVisible(after));
    ASSERT_EQ(log.alphas.count(after), 1u);
    EXPECT_EQ(log.alphas[after], (std::vector<int>{0, 26, 51, 76, 102, 128, 153, 178, 204, 230, 255}));
    ASSERT_EQ(log.alphas.count(before), 1u);
    const std::vector<int>& fading = log.alphas[before];
    ASSERT_GE(fading.size(), 2u);
    EXPECT_EQ(fading.back(), 0) << "the old look fades out";
    EXPECT_TRUE(std::is_sorted(fading.rbegin(), fading.rend()));
}

// A skinned button of the simplest kind: its skin state in section BUTTON sees every message first.
class GlowingButton : public fw::TCustomControl {
    FW_CLASS(GlowingButton, fw::TCustomControl)
public:
    explicit GlowingButton(fw::TComponent* owner)
        : fw::TCustomControl(owner), skinData(std::make_unique<TsCtrlSkinData>(this, true)) {
        skinData->SetSkinSection("BUTTON");
        skinData->CtrlCode = 4;
    }
    void WndProc(fw::TMessage& m) override {
        CommonWndProc(m, skinData.get());
        fw::TCustomControl::WndProc(m);
    }
    std::unique_ptr<TsCtrlSkinData> skinData;
};

int ShownGlows() {
    int n = 0;
    for (const auto& g : GlowList())
        if (g != nullptr && g->GlowWindow != nullptr && g->GlowWindow->HandleAllocated() &&
            win::IsWindowVisible(g->GlowWindow->Handle()))
            ++n;
    return n;
}

// The mouse over a skinned control shows its section's glow, and leaving it, moving or resizing the
// control or disabling it takes the glow off the screen.
TEST_F(FormUseTest, HoverShowsTheGlowAndLeavingOrChangesTakeItAway) {
    enum Change { Leave, Move, Resize, Disable };
    for (const Change change : {Leave, Move, Resize, Disable}) {
        SCOPED_TRACE(change);
        fw::TForm* f = NewForm();
        f->HandleNeeded();
        new TsSkinProvider(f);
        auto* button = new GlowingButton(f);
        button->SetParent(f);
        button->SetBounds(40, 40, 120, 30);
        f->Show();
        Settle();
        ASSERT_TRUE(button->skinData->Skinned(false));
        const win::POINT outside = f->ClientToScreen(win::POINT{250, 150});
        MoveMouse(outside);
        Settle();
        MoveMouse(button->ClientToScreen(win::POINT{60, 15}));
        Settle();
        EXPECT_TRUE(button->skinData->Hovered);
        EXPECT_GE(button->skinData->GlowHandle, 0);
        EXPECT_EQ(ShownGlows(), 1);
        if (change == Leave) {
            MoveMouse(outside);
        } else if (change == Move) {
            button->SetBounds(50, 40, 120, 30);
        } else if (change == Resize) {
            button->SetBounds(40, 40, 130, 40);
        } else {
            button->SetEnabled(false);
        }
        Settle();
        EXPECT_EQ(button->skinData->GlowHandle, -1);
        EXPECT_EQ(ShownGlows(), 0) << "no glow stays on the screen";
        delete form_;
        form_ = nullptr;
        ClearGlows();
    }
}

// A form as an application describes it: a provider with two user title buttons whose release
// the form handles.
class TitledForm : public fw::TForm {
    FW_CLASS(TitledForm, fw::TForm)
public:
    explicit TitledForm(fw::TComponent* owner) : fw::TForm(owner) {}
    std::vector<std::string> ups, downs;
    void TitleDown(fw::TObject* s, fw::TMouseButton, fw::TShiftState, int, int) {
        downs.push_back(static_cast<TsTitleButton*>(s)->Name);
    }
    void TitleUp(fw::TObject* s, fw::TMouseButton, fw::TShiftState, int, int) {
        ups.push_back(static_cast<TsTitleButton*>(s)->Name);
    }
    static void Publish(fw::TPublisher<TitledForm>& p) {
        p.Method("TitleDown", &TitledForm::TitleDown);
        p.Method("TitleUp", &TitledForm::TitleUp);
    }
};

const char* const kTitledForm = R"(object TitledMain: TitledForm
  Left = 80
  Top = 90
  Width = 420
  Height = 300
  Caption = 'Titles'
  object Provider1: TsSkinProvider
    AddedTitle.Text = ' - tank 3'
    CaptionAlignment = taCenter
    ScreenSnap = True
    SnapBuffer = 12
    TitleButtons = <
      item
        Hint = 'Pin'
        Name = 'PinButton'
        OnMouseDown = TitleDown
        OnMouseUp = TitleUp
      end
      item
        Name = 'HelpButton'
        UseSkinData = False
        OnMouseUp = TitleUp
      end>
  end
end
)";

TsSkinProvider* ProviderOf(fw::TComponent* form) {
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* p = dynamic_cast<TsSkinProvider*>(form->Components(i))) return p;
    return nullptr;
}

// The description reads back into a working provider, writes out as it was read, and a click on a
// user title button reaches the form's handlers.
TEST_F(FormUseTest, DescribedProviderReadsBackAndItsTitleButtonsReachTheForm) {
    fw::RegisterVisualClasses();
    fw::RegisterClasses<TitledForm>();
    auto* f = new TitledForm(fw::Application);
    form_ = f;
    fw::ReadComponentFromText(f, kTitledForm, "titled.form");
    TsSkinProvider* p = ProviderOf(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->AddedTitle()->Text, " - tank 3");
    EXPECT_EQ(p->CaptionAlignment, fw::taCenter);
    EXPECT_TRUE(p->ScreenSnap);
    EXPECT_EQ(p->SnapBuffer, 12);
    ASSERT_EQ(p->TitleButtons()->Count(), 2);
    EXPECT_EQ(p->TitleButtons()->Items(0)->Name, "PinButton");
    EXPECT_EQ(p->TitleButtons()->Items(0)->Hint, "Pin");
    EXPECT_FALSE(p->TitleButtons()->Items(1)->UseSkinData);
    EXPECT_EQ(p->TitleButtons()->Items(1)->DisplayName(), "HelpButton");
    EXPECT_EQ(p->TitleButtons()->Add()->Name, "TsTitleButton") << "a new button's default name";
    p->TitleButtons()->Delete(2);

    // Written out and read into a second form, it writes the same text again.
    const std::string written = fw::WriteComponentToText(f);
    EXPECT_NE(written.find("object Provider1: TsSkinProvider"), std::string::npos) << written;
    EXPECT_NE(written.find("OnMouseUp = TitleUp"), std::string::npos) << written;
    {
        TitledForm second(nullptr);
        fw::ReadComponentFromText(&second, written, "again.form");
        EXPECT_EQ(fw::WriteComponentToText(&second), written);
    }

    f->Show();
    Settle();
    EXPECT_TRUE(p->PaintAll());
    Settle();
    win::RECT wr{};
    win::GetWindowRect(f->Handle(), &wr);
    for (int i = 0; i < 2; ++i) {
        const win::RECT b = p->TitleButtons()->Items(i)->CaptionBtn.BtnRect;
        ASSERT_GT(b.right, b.left) << "the button is laid out";
        Click(win::POINT{wr.left + (b.left + b.right) / 2, wr.top + (b.top + b.bottom) / 2});
        Settle();
    }
    EXPECT_EQ(f->downs, (std::vector<std::string>{"PinButton"}));
    EXPECT_EQ(f->ups, (std::vector<std::string>{"PinButton", "HelpButton"}));
}

}  // namespace
}  // namespace qorvel::test
