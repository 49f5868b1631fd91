// A skinned form with extended borders and a glowing control on a real X server: the border window
// shows around the form, the form's edit is adapted, dragging the form by its caption carries the
// border window along, and the shadow and the glows show as the skin's pixels blended over what
// lies below them. Screenshots: build/<preset>/screenshots/ext_border_*.png.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/presenter.h"
#include "platform/x11/presenter_x11.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/title_buttons.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/library.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

using qorvel::x11test::Screenshot;

class BorderOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    BorderOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd", "xdotool"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        skin::ResetLibraryState();
        skin::MessagesStartup();
        manager_ = std::make_unique<skin::TsSkinManager>(nullptr);
        manager_->SetExtendedBorders(true);
        manager_->SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
        manager_->SetSkinName("Daylight");
        ASSERT_TRUE(manager_->Active());
        manager_->ThirdPartyLists[skin::tpEdit]->SetText("TEdit");
    }
    void TearDown() override {
        skin::ResetLibraryState();
        delete form_;
        form_ = nullptr;
        manager_.reset();
        skin::MessagesShutdown();
        OnScreenTest::TearDown();
    }
    // A shown form with extended borders whose title is taller than the system's, so the border
    // window's caption shows above the form. That strip of the frame image is made opaque, whatever
    // the frame painter draws there: a pixel left fully transparent would let a press through to
    // the window below. `grab` lies in it.
    struct BorderCaption {
        skin::TsSkinProvider* p = nullptr;
        win::HWND border = nullptr;
        win::RECT s{}, fr{}, br{};
        win::POINT grab{};
    };
    void ShowWithBorderCaption(const char* caption, BorderCaption* c) {
        manager_->SkinGlobals()->TitleHeight = 44;
        form_ = new fw::TForm(fw::Application);
        form_->SetBorderStyle(fw::bsSizeable);
        form_->SetCaption(caption);
        form_->SetBounds(200, 160, 360, 240);
        form_->HandleNeeded();
        c->p = new skin::TsSkinProvider(form_);
        form_->Show();
        qorvel::x11test::PumpUntil([&] { return form_->Showing(); });
        c->p->InitExBorders(true);
        ASSERT_NE(c->p->ExBorder, nullptr);
        c->border = c->p->ExBorder->BorderWindow->Handle();
        ASSERT_TRUE(win::IsWindowVisible(c->border));
        c->s = c->p->ShadowSize();
        c->fr = RectOf(form_->Handle());
        c->br = RectOf(c->border);
        ASSERT_GT(c->fr.top - c->br.top, c->s.top + 7) << "the border window's caption shows above the form";
        fw::TBitmap* cache = c->p->SkinData()->CacheBitmap.get();
        ASSERT_NE(cache, nullptr);
        const win::RECT strip{c->s.left, c->s.top, (c->br.right - c->br.left) - c->s.right,
                              c->fr.top - c->br.top};
        skin::FillDC(cache->Canvas()->Handle(), strip, 0x00A06040);
        skin::FillAlphaRect(cache, strip, 255, false);
        c->p->ExBorder->UpdateExBordersPos(true, 255);
        c->grab = win::POINT{c->fr.left + 150, (c->br.top + c->s.top + 5 + c->fr.top) / 2};
        ASSERT_EQ(win::WindowFromPoint(c->grab), c->border);
        // The server gets the opaque strip (and with it the window's input shape) before the press.
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
    // The xdotool steps that press the left button at `from`, and those that move the pressed
    // button through `via` to `to` and release it there.
    static std::vector<std::string> Press(win::POINT from) {
        return {"mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1"};
    }
    static std::vector<std::string> MoveAndRelease(win::POINT via, win::POINT to) {
        return {"mousemove",
                std::to_string(via.x),
                std::to_string(via.y),
                "sleep",
                "0.2",
                "mousemove",
                std::to_string(to.x),
                std::to_string(to.y),
                "sleep",
                "0.3",
                "mouseup",
                "1"};
    }
    // Runs xdotool with these steps in the background, while the form's loop serves the server.
    static pid_t StartXdotool(std::vector<std::vector<std::string>> steps) {
        std::vector<std::string> argv{"xdotool"};
        for (const std::vector<std::string>& s : steps) argv.insert(argv.end(), s.begin(), s.end());
        return qorvel::x11test::StartProgram(argv);
    }
    // Drags with the left button from `from` through `via` to `to`.
    static pid_t StartDrag(win::POINT from, win::POINT via, win::POINT to) {
        return StartXdotool({Press(from), {"sleep", "0.3"}, MoveAndRelease(via, to)});
    }
    static void Save(const char* name, const Screenshot& shot) {
        ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
        qorvel::test::WritePng(std::string(QORVEL_BINARY_DIR "/screenshots/") + name, shot.pixels.data(),
                               shot.width, shot.height);
    }
    // A screenshot, taken while the presenter keeps serving the server (the loop runs until the
    // screenshot tool gives one).
    static bool Shoot(Screenshot* shot) {
        return qorvel::x11test::PumpUntil([&] { return qorvel::x11test::TakeScreenshot(shot); });
    }
    // The pixels (0xAARRGGBB) of a 32-bit bitmap.
    static std::vector<std::uint32_t> PixelsOf(fw::TBitmap* bmp) {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < bmp->Height(); ++y) {
            const auto* row = static_cast<const std::uint32_t*>(bmp->ScanLine(y));
            out.insert(out.end(), row, row + bmp->Width());
        }
        return out;
    }
    // The form shows on the screen as painted: its frame as `frame` (the image of the border window
    // at `origin`, `width` pixels a row) holds it, opaque pixels as they are and fully transparent
    // ones leaving the empty screen (black) in view, and its client area as the form's own surface
    // holds it. Pixels outside the screen and half-transparent ones (anti-aliased edges, which only
    // a compositing manager would blend) are not compared.
    static void ExpectShownAsPainted(const Screenshot& shot, win::HWND form,
                                     const std::vector<std::uint32_t>& frame, int width, win::POINT origin) {
        const win::RECT fr = RectOf(form);
        win::RECT client{};
        win::GetClientRect(form, &client);
        win::POINT c0{0, 0};
        win::ClientToScreen(form, &c0);
        const win::RECT cr{c0.x, c0.y, c0.x + client.right, c0.y + client.bottom};
        const std::uint32_t* surface = nullptr;
        int stride = 0;
        for (const win::presenter::TopLevelView& v : win::presenter::VisibleTopLevels())
            if (v.hwnd == form) surface = v.pixels, stride = v.stride;
        ASSERT_NE(surface, nullptr) << "the form is shown";
        int wrong = 0;
        std::string first;
        for (int sy = std::max(0, static_cast<int>(fr.top));
             sy < std::min(shot.height, static_cast<int>(fr.bottom)); ++sy)
            for (int sx = std::max(0, static_cast<int>(fr.left));
                 sx < std::min(shot.width, static_cast<int>(fr.right)); ++sx) {
                std::uint32_t want = 0;
                if (sx >= cr.left && sx < cr.right && sy >= cr.top && sy < cr.bottom) {
                    want = surface[static_cast<std::size_t>(sy - fr.top) * static_cast<std::size_t>(stride) +
                                   static_cast<std::size_t>(sx - fr.left)] &
                           0xFFFFFF;
                } else {
                    const std::size_t at =
                        static_cast<std::size_t>(sy - origin.y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(sx - origin.x);
                    ASSERT_TRUE(sx >= origin.x && sy >= origin.y && sx - origin.x < width &&
                                at < frame.size())
                        << "the frame image covers the form";
                    const std::uint32_t p = frame[at];
                    if ((p >> 24) != 0 && (p >> 24) != 0xFF) continue;
                    want = (p >> 24) == 0 ? 0 : p & 0xFFFFFF;
                }
                if (want == shot.At(sx, sy)) continue;
                if (wrong++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "first at (%d, %d): painted %06x, shown %06x", sx, sy,
                                  want, shot.At(sx, sy));
                    first = text;
                }
            }
        EXPECT_EQ(wrong, 0) << first;
    }
    static win::RECT RectOf(win::HWND h) {
        win::RECT r{};
        win::GetWindowRect(h, &r);
        return r;
    }

    std::unique_ptr<skin::TsSkinManager> manager_;
    fw::TForm* form_ = nullptr;
};

TEST_F(BorderOnScreen, FormWithShadowAndGlowFollowsItsCaption) {
    Screenshot empty;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&empty));

    form_ = new fw::TForm(fw::Application);
    form_->SetBorderStyle(fw::bsSizeable);
    form_->SetCaption("Тень и свечение");
    form_->SetBounds(160, 120, 420, 280);
    auto* edit = new fw::TEdit(form_);
    edit->SetParent(form_);
    edit->SetBounds(20, 20, 200, 24);
    edit->SetText("адаптер");
    auto* button = new fw::TButton(form_);
    button->SetParent(form_);
    button->SetBounds(20, 70, 120, 30);
    button->SetCaption("Кнопка");
    form_->HandleNeeded();
    auto* p = new skin::TsSkinProvider(form_);
    form_->Show();
    qorvel::x11test::PumpUntil([&] { return form_->Showing(); });
    p->InitExBorders(true);
    ASSERT_NE(p->ExBorder, nullptr);
    const win::HWND border = p->ExBorder->BorderWindow->Handle();
    ASSERT_TRUE(win::IsWindowVisible(border));
    p->AdapterCreate();
    ASSERT_NE(p->CtrlAdapter, nullptr);
    EXPECT_GE(p->CtrlAdapter->IndexOf(edit), 0) << "the edit is skinned by the adapter";

    const win::RECT br = RectOf(button->Handle());
    const int glow = skin::ShowGlow(br, win::RECT{0, 0, br.right - br.left, br.bottom - br.top}, "BUTTON",
                                    "GLOW", 3, 255, form_->Handle(), manager_.get());
    EXPECT_GE(glow, 0);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());

    Screenshot shot;
    ASSERT_TRUE(Shoot(&shot));
    Save("ext_border_form.png", shot);
    // Something of the border window shows left of the form, where the screen was empty.
    const win::RECT fr = RectOf(form_->Handle()), xr = RectOf(border);
    ASSERT_LT(xr.left, fr.left);
    int changed = 0;
    for (int x = xr.left; x < fr.left; ++x)
        if (x >= 0 && shot.At(x, (fr.top + fr.bottom) / 2) != empty.At(x, (fr.top + fr.bottom) / 2))
            ++changed;
    EXPECT_GT(changed, 0);

    // Drag by the caption: the border window moves the same way.
    const win::POINT grab{fr.left + 150, fr.top + win::GetSystemMetrics(win::SM_CYFRAME) + 6};
    const win::POINT to{grab.x + 70, grab.y + 50};
    const pid_t drag = StartDrag(grab, win::POINT{grab.x + 30, grab.y + 20}, to);
    ASSERT_GT(drag, 0);
    EXPECT_TRUE(qorvel::x11test::PumpUntil([&] { return RectOf(form_->Handle()).left == fr.left + 70; }));
    EXPECT_TRUE(qorvel::x11test::PumpUntil([&] { return win::GetCapture() == nullptr; }));
    qorvel::x11test::EndProcess(drag);
    const win::RECT fr2 = RectOf(form_->Handle()), xr2 = RectOf(border);
    EXPECT_EQ(fr2.left - fr.left, 70);
    EXPECT_EQ(fr2.top - fr.top, 50);
    EXPECT_EQ(xr2.left - fr2.left, xr.left - fr.left);
    EXPECT_EQ(xr2.top - fr2.top, xr.top - fr.top);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    Screenshot moved;
    ASSERT_TRUE(Shoot(&moved));
    Save("ext_border_moved.png", moved);
    delete p;
}

// With a title taller than the system's, the border window's caption shows above the form: a drag
// started there moves the form's image translucent in the border window and, with ScreenSnap, the
// frame's edges snap to the screen's edges while its shadow goes past them.
TEST_F(BorderOnScreen, DraggedByTheBorderWindowsCaptionTheFrameSnapsToTheScreenEdge) {
    manager_->AnimEffects()->BlendOnMoving->Active = true;
    manager_->AnimEffects()->BlendOnMoving->Time = 120;
    manager_->AnimEffects()->BlendOnMoving->BlendValue = 160;
    BorderCaption c;
    ShowWithBorderCaption("Прилипание", &c);
    if (HasFatalFailure()) return;
    skin::TsSkinProvider* p = c.p;
    p->ScreenSnap = true;
    p->SnapBuffer = 12;
    const win::HWND border = c.border;
    const win::RECT s = c.s, fr = c.fr, br = c.br;
    const win::POINT grab = c.grab;
    fw::TBitmap* cache = p->SkinData()->CacheBitmap.get();
    const std::vector<std::uint32_t> frame = PixelsOf(cache);
    const int frameWidth = cache->Width();
    // The frame's left and top edges end 6 and 5 pixels inside the screen: they snap to its edges.
    const int dx = 6 - s.left - br.left, dy = 5 - s.top - br.top;
    const win::POINT to{grab.x + dx, grab.y + dy};
    // The move loop runs inside the press: a timer looks at the form from within it, and only then
    // are the button's moves and release sent (sent with the press, a slow loop could read them all
    // before the timer's first tick).
    static skin::TsSkinProvider* watched = nullptr;
    static bool translucent = false;
    static pid_t rest = 0;
    static std::vector<std::string> restSteps;
    watched = p;
    translucent = false;
    rest = 0;
    restSteps = MoveAndRelease(win::POINT{grab.x + dx / 2, grab.y + dy / 2}, to);
    const pid_t press = StartXdotool({Press(grab)});
    ASSERT_GT(press, 0);
    const win::UINT_PTR timer =
        win::SetTimer(nullptr, 0, 20, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
            if (watched == nullptr || rest != 0 || win::GetCapture() == nullptr) return;
            translucent = watched->StateBits.Has(skin::TsFormState::BlendMoving);
            rest = StartXdotool({restSteps});
        });
    EXPECT_TRUE(qorvel::x11test::PumpUntil(
        [&] { return RectOf(border).left == -s.left && win::GetCapture() == nullptr; }));
    win::KillTimer(nullptr, timer);
    watched = nullptr;
    qorvel::x11test::EndProcess(press);
    qorvel::x11test::EndProcess(rest);
    EXPECT_GT(rest, 0) << "the move loop held the mouse";
    EXPECT_TRUE(translucent) << "the drag ran as blend on moving";
    const win::RECT br2 = RectOf(border), fr2 = RectOf(form_->Handle());
    EXPECT_EQ(br2.left, -s.left);
    EXPECT_EQ(br2.top, -s.top);
    EXPECT_EQ(fr2.left - br2.left, fr.left - br.left) << "the form follows its border window";
    EXPECT_EQ(fr2.top - br2.top, fr.top - br.top);
    EXPECT_EQ(fr2.right - fr2.left, fr.right - fr.left);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    Screenshot shot;
    ASSERT_TRUE(Shoot(&shot));
    Save("ext_border_snapped.png", shot);
    // The form shows as before the drag: the frame as its border window showed it, the client area
    // as the form painted it.
    ExpectShownAsPainted(shot, form_->Handle(), frame, frameWidth, win::POINT{br2.left, br2.top});
    delete p;
}

// Without blending on moving, a drag started on the border window's caption moves the form by the
// system's move loop, and the border window goes along.
TEST_F(BorderOnScreen, WithoutBlendingTheBorderWindowsCaptionMovesTheForm) {
    manager_->AnimEffects()->BlendOnMoving->Active = false;
    BorderCaption c;
    ShowWithBorderCaption("Перетаскивание", &c);
    if (HasFatalFailure()) return;
    skin::TsSkinProvider* p = c.p;
    p->ScreenSnap = false;
    const win::HWND border = c.border;
    const win::RECT fr = c.fr, br = c.br;
    const win::POINT grab = c.grab;
    const int dx = 70, dy = 50;
    const win::POINT to{grab.x + dx, grab.y + dy};
    const pid_t drag = StartDrag(grab, win::POINT{grab.x + dx / 2, grab.y + dy / 2}, to);
    ASSERT_GT(drag, 0);
    EXPECT_TRUE(qorvel::x11test::PumpUntil(
        [&] { return RectOf(form_->Handle()).left == fr.left + dx && win::GetCapture() == nullptr; }));
    qorvel::x11test::EndProcess(drag);
    const win::RECT br2 = RectOf(border), fr2 = RectOf(form_->Handle());
    EXPECT_EQ(fr2.left, fr.left + dx);
    EXPECT_EQ(fr2.top, fr.top + dy);
    EXPECT_EQ(fr2.right - fr2.left, fr.right - fr.left);
    EXPECT_EQ(br2.left - fr2.left, br.left - fr.left) << "the border window follows its form";
    EXPECT_EQ(br2.top - fr2.top, br.top - fr.top);
    EXPECT_FALSE(p->StateBits.Has(skin::TsFormState::BlendMoving));
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    Screenshot shot;
    ASSERT_TRUE(Shoot(&shot));
    Save("ext_border_moved_plain.png", shot);
    delete p;
}

// The skin's pictures hold straight alpha; what the screen shows under a translucent pixel is its
// colour at its alpha plus what lies below at the rest: each channel s * a / 255 + d * (255 - a) / 255.
std::uint32_t BlendedOver(std::uint32_t below, std::uint32_t straight) {
    const unsigned a = straight >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned s = (straight >> shift) & 0xFF, d = (below >> shift) & 0xFF;
        out |= std::min(255u, (s * a + 127) / 255 + (d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// A straight-alpha picture laid on the screen at `origin`, `width` pixels a row.
struct LaidPicture {
    std::vector<std::uint32_t> pixels;
    int width = 1;
    win::POINT origin{};
};

// Compares the screen inside `area` with `below` blended under the picture `laid()` gives, at the
// translucent pixels that `covers` accepts; a channel may be 2 off (the rounding of two roundings).
// The program may still be giving its windows their pictures (a frame repainted for the form's
// activation goes to its border window with a later message): the loop runs until the screen
// shows the picture as it is then, or the deadline passes. Answers the number of pixels compared.
int ExpectBlendedOnScreen(const win::RECT& area, const std::vector<std::uint32_t>& below,
                          const std::function<LaidPicture()>& laid,
                          const std::function<bool(int, int)>& covers, const char* what) {
    int compared = 0, wrong = 0;
    std::string first;
    auto compare = [&] {
        compared = wrong = 0;
        first.clear();
        const LaidPicture picture = laid();
        const std::vector<std::uint32_t> shown = qorvel::x11test::ServerPixels(area);
        const int aw = area.right - area.left;
        if (shown.size() != below.size() || picture.width <= 0) {
            first = "the screen could not be read";
            return false;
        }
        const int height = static_cast<int>(picture.pixels.size()) / picture.width;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const int px = x - picture.origin.x, py = y - picture.origin.y;
                if (px < 0 || py < 0 || px >= picture.width || py >= height || !covers(x, y)) continue;
                const std::uint32_t p = picture.pixels[static_cast<std::size_t>(py) * picture.width + px];
                if ((p >> 24) == 0 || (p >> 24) == 255) continue;
                const std::size_t at = static_cast<std::size_t>(y - area.top) * aw + (x - area.left);
                const std::uint32_t want = BlendedOver(below[at], p), got = shown[at];
                ++compared;
                bool near = true;
                for (int shift = 0; shift <= 16; shift += 8)
                    near = near && std::abs(static_cast<int>((want >> shift) & 0xFF) -
                                            static_cast<int>((got >> shift) & 0xFF)) <= 2;
                if (near) continue;
                if (wrong++ == 0) {
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  "%s: first at (%d, %d): skin %08x over %06x is %06x, shown %06x", what, x,
                                  y, p, below[at], want, got);
                    first = text;
                }
            }
        return wrong == 0 && compared > 0;
    };
    qorvel::x11test::PumpUntil(compare);
    EXPECT_EQ(wrong, 0) << first << " (" << wrong << " of " << compared << ")";
    return compared;
}

// In each shipped skin, over a coloured window of the program: the form's shadow (its border
// window) shows the skin's straight-alpha pixels blended over what lies below, not brighter; the
// hot close button's glow is handed to its fade window premultiplied and shows on the screen
// blended over the frame below it.
TEST_F(BorderOnScreen, ShadowBlendsOverWhatLiesBelowAndGlowsAreHandedPremultiplied) {
    manager_->SetAllowGlowing(true);
    for (const char* skinName : {"Daylight", "Nightfall"}) {
        SCOPED_TRACE(skinName);
        manager_->SetSkinName(skinName);
        ASSERT_TRUE(manager_->Active());
        auto under = std::make_unique<fw::TForm>(fw::Application);
        under->SetBorderStyle(fw::bsNone);
        under->SetColor(static_cast<fw::TColor>(0x3C82D2));  // red 0xD2, green 0x82, blue 0x3C
        under->SetBounds(60, 40, 620, 460);
        under->Show();
        const win::RECT area{60, 40, 680, 500};
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(area));
        const std::vector<std::uint32_t> plain = qorvel::x11test::ServerPixels(area);

        form_ = new fw::TForm(fw::Application);
        form_->SetBorderStyle(fw::bsSizeable);
        form_->SetCaption("Тень");
        form_->SetBounds(160, 130, 380, 260);
        form_->HandleNeeded();
        auto* p = new skin::TsSkinProvider(form_);
        form_->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return form_->Showing(); }));
        p->InitExBorders(true);
        ASSERT_NE(p->ExBorder, nullptr);
        const win::HWND border = p->ExBorder->BorderWindow->Handle();
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(area));
        const win::RECT fr = RectOf(form_->Handle());
        const int shadowPixels = ExpectBlendedOnScreen(
            area, plain,
            [&] {
                fw::TBitmap* frame = p->SkinData()->CacheBitmap.get();
                const win::RECT at = RectOf(border);
                return LaidPicture{PixelsOf(frame), frame->Width(), win::POINT{at.left, at.top}};
            },
            [&](int x, int y) { return !(x >= fr.left && x < fr.right && y >= fr.top && y < fr.bottom); },
            "shadow");
        EXPECT_GT(shadowPixels, 100) << "the shadow has translucent pixels around the form";

        // The close button fades to its hot picture at once: the glow of the skin, whole, handed to
        // its layered window premultiplied, and shown on the screen blended over the frame below.
        int glowMask = skin::TmvSBAnimation::kGlowNotLooked;
        const win::RECT glowArea = [&] {
            skin::StartSBAnimation(&p->CloseButton, 1, 0, true, p);
            auto* a = dynamic_cast<skin::TmvSBAnimation*>(p->CloseButton.FadeTimer.get());
            const win::RECT r = a != nullptr ? a->BoundsAndGlow(nullptr) : win::RECT{};
            // Taken off again until what lies below it is read from the screen.
            if (a != nullptr) a->FadeWindow.reset();
            return r;
        }();
        ASSERT_GT(glowArea.right, glowArea.left);
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(glowArea));
        const std::vector<std::uint32_t> frameBelow = qorvel::x11test::ServerPixels(glowArea);
        p->CloseButton.FadeTimer.reset();
        skin::StartSBAnimation(&p->CloseButton, 1, 0, true, p);
        auto* fade = dynamic_cast<skin::TmvSBAnimation*>(p->CloseButton.FadeTimer.get());
        ASSERT_NE(fade, nullptr);
        ASSERT_NE(fade->FadeWindow, nullptr);
        ASSERT_NE(fade->FadeImage, nullptr);
        const win::RECT fadeRect = RectOf(fade->FadeWindow->Handle());
        ASSERT_EQ(fadeRect, glowArea);
        fade->BoundsAndGlow(&glowMask);
        const skin::TsMaskData* glow = manager_->MaskAt(glowMask);
        ASSERT_NE(glow, nullptr) << "the skin has a glow for the close button";
        ASSERT_NE(glow->Bmp, nullptr);
        const std::vector<std::uint32_t> straight = PixelsOf(glow->Bmp.get()),
                                         handed = PixelsOf(fade->FadeImage.get());
        const int gw = glow->Bmp->Width(), fw = fade->FadeImage->Width();
        int translucent = 0, wrong = 0;
        for (int y = 0; y < std::min(glow->Bmp->Height(), fade->FadeImage->Height()); ++y)
            for (int x = 0; x < std::min(gw, fw); ++x) {
                const std::uint32_t s = straight[static_cast<std::size_t>(y) * gw + x];
                const std::uint32_t h = handed[static_cast<std::size_t>(y) * fw + x];
                const unsigned a = s >> 24;
                if (a != 0 && a != 255) ++translucent;
                std::uint32_t want = s & 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8)
                    want |= (((s >> shift) & 0xFF) * a + 127) / 255 << shift;
                wrong += h != want ? 1 : 0;
            }
        EXPECT_GT(translucent, 20) << "the glow has translucent pixels";
        EXPECT_EQ(wrong, 0) << "the glow is handed over premultiplied";
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(glowArea)) << "the glow is on the screen";
        const int glowPixels = ExpectBlendedOnScreen(
            glowArea, frameBelow,
            [&] {
                return LaidPicture{straight, gw, win::POINT{glowArea.left, glowArea.top}};
            },
            [&](int x, int y) {
                return x < glowArea.left + fw && y < glowArea.top + fade->FadeImage->Height();
            },
            "glow");
        EXPECT_GT(glowPixels, 20) << "the glow's translucent pixels are on the screen";
        fade->FadeWindow.reset();
        delete form_;
        form_ = nullptr;
        under.reset();
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

}  // namespace
