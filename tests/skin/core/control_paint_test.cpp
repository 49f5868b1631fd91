// Pixel tests with the diagnostic skin: copying a control's cache around its children, painting
// graphic children over their owner's background and rendering a control tree into a bitmap; and
// the hover glow.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/glow.h"
#include "skin/graphics/cache_paint.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/service_doubles.h"

namespace qorvel::test {
namespace {

using namespace skin;
using gfxtest::Get;
using gfxtest::Set;

constexpr std::uint32_t kMarker = 0x00777777;  // what the target holds before painting

// A skinned windowed control that paints through `paint` (WM_PAINT and WM_PRINT with a context).
class DiagWin : public fw::TWinControl {
    FW_CLASS(DiagWin, fw::TWinControl)
public:
    DiagWin(fw::TComponent* owner, int ctrlCode)
        : fw::TWinControl(owner), skinData(std::make_unique<TsCommonData>(this, true)) {
        skinData->CtrlCode = ctrlCode;
    }
    void WndProc(fw::TMessage& m) override {
        if (CommonWndProc(m, skinData.get())) return;
        if ((m.Msg == win::WM_PRINT || m.Msg == win::WM_PAINT) && m.WParam != 0 && paint) {
            paint(reinterpret_cast<win::HDC>(m.WParam));
            return;
        }
        if (m.Msg == SM_MORVANTCMD && SkinCommandOf(m.WParam) == SKC_GETCAPTIONHEIGHT) {
            m.Result = captionHeight;
            return;
        }
        fw::TWinControl::WndProc(m);
    }
    std::unique_ptr<TsCommonData> skinData;
    std::function<void(win::HDC)> paint;
    int captionHeight = 0;
    win::DWORD extraStyle = 0, extraExStyle = 0;

protected:
    void CreateParams(fw::TCreateParams& params) override {
        fw::TWinControl::CreateParams(params);
        params.Style |= extraStyle;
        params.ExStyle |= extraExStyle;
    }
};

// A graphic child that paints through `paint`.
class DiagGraphic : public fw::TGraphicControl {
    FW_CLASS(DiagGraphic, fw::TGraphicControl)
public:
    using fw::TGraphicControl::TGraphicControl;
    std::function<void(DiagGraphic*, win::HDC)> paint;
    int painted = 0;

protected:
    void Paint() override {
        ++painted;
        if (paint) paint(this, Canvas()->Handle());
    }
};

// The library never clips a skinned splitter out of the background copies.
class TsSplitter : public fw::TGraphicControl {
    FW_CLASS(TsSplitter, fw::TGraphicControl)
public:
    using fw::TGraphicControl::TGraphicControl;
};

// Pattern of the owners' caches: every pixel says where it is.
std::uint32_t Pattern(int x, int y) {
    return static_cast<std::uint32_t>((y * 5) << 8 | (x * 3));
}

void FillPattern(fw::TBitmap* b, int w, int h) {
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Set(b, x, y, Pattern(x, y));
}

void Fill(win::HDC dc, const win::RECT& r, fw::TColor color) {
    win::HBRUSH brush = win::CreateSolidBrush(color);
    win::FillRect(dc, &r, brush);
    win::DeleteObject(brush);
}

bool Inside(int x, int y, const win::RECT& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

class ControlPaintTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        ASSERT_GE(manager->GetSkinIndex("PANEL"), 0);
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 300, 200);
        form->SetColor(0x00FFFFFF);
    }
    void TearDown() override {
        ResetLibraryState();
        delete form;
        Process();
        manager.reset();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    template <class T, class... A>
    T* Add(fw::TWinControl* parent, const win::RECT& r, A&&... args) {
        T* c = new T(parent, std::forward<A>(args)...);
        c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        c->SetParent(parent);
        return c;
    }
    DiagWin* Owner(const std::string& section, const win::RECT& r) {
        auto* o = Add<DiagWin>(form, r, 51);
        o->skinData->SetSkinSection(section);
        EXPECT_TRUE(o->skinData->Skinned());
        FillPattern(o->skinData->CacheBitmap.get(), r.right - r.left, r.bottom - r.top);
        return o;
    }

    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
};

TEST_F(ControlPaintTest, CacheCopyLeavesOpaqueChildrenAndPaintsOverSplitters) {
    DiagWin* owner = Owner("PANEL", {0, 0, 60, 40});
    auto* opaque = Add<DiagWin>(owner, {2, 2, 12, 12}, 3);
    opaque->SetControlStyle(opaque->ControlStyle() | fw::csOpaque);
    Add<DiagWin>(owner, {14, 2, 24, 12}, 3);  // paints transparently: the copy shows through
    Add<DiagGraphic>(owner, {26, 2, 36, 12});
    Add<TsSplitter>(owner, {38, 2, 48, 12});
    auto* hidden = Add<DiagWin>(owner, {2, 20, 12, 30}, 3);
    hidden->SetControlStyle(hidden->ControlStyle() | fw::csOpaque);
    hidden->SetVisible(false);

    struct Row {
        const char* name;
        bool stdTransparency;
        int shiftX;
        win::RECT source, target;
        std::vector<win::RECT> untouched;  // in target coordinates
    };
    const Row rows[] = {
        {"children clipped out", false, 0, {0, 0, 60, 40}, {0, 0, 60, 40}, {{2, 2, 12, 12}, {26, 2, 36, 12}}},
        {"graphic children painted over", true, 0, {0, 0, 60, 40}, {0, 0, 60, 40}, {{2, 2, 12, 12}}},
        {"children moved", false, 5, {0, 0, 60, 40}, {0, 0, 60, 40}, {{7, 2, 17, 12}, {31, 2, 41, 12}}},
        {"part of the cache", false, 0, {20, 10, 60, 40}, {5, 5, 25, 25}, {{5, 5, 12, 12}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto target = gfxtest::Bitmap32(60, 40, kMarker);
        CoreState().StdTransparency = r.stdTransparency;
        CopyWinControlCache(owner, owner->skinData.get(), r.source, r.target, target->Canvas()->Handle(),
                            false, r.shiftX, 0);
        CoreState().StdTransparency = false;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                bool keep = !Inside(x, y, r.target);
                for (const win::RECT& u : r.untouched) keep = keep || Inside(x, y, u);
                const std::uint32_t expected =
                    keep ? kMarker
                         : Pattern(x - r.target.left + r.source.left, y - r.target.top + r.source.top);
                ASSERT_EQ(Get(target.get(), x, y) & 0xFFFFFF, expected) << x << "," << y;
            }
    }
    // Without a cache nothing is copied.
    auto target = gfxtest::Bitmap32(60, 40, kMarker);
    TsCommonData empty(nullptr, false);
    CopyWinControlCache(owner, &empty, {0, 0, 60, 40}, {0, 0, 60, 40}, target->Canvas()->Handle(), false, 0,
                        0);
    EXPECT_EQ(Get(target.get(), 30, 30) & 0xFFFFFF, kMarker);
}

TEST_F(ControlPaintTest, WindowCacheCopyKeepsOnlyTheFrameOfAGroupBox) {
    DiagWin* owner = Owner("PANEL", {0, 0, 80, 60});
    auto* group = Add<DiagWin>(owner, {10, 10, 50, 40}, 74);
    group->extraStyle = 7;  // a group box
    group->captionHeight = 12;
    auto* edged = Add<DiagWin>(owner, {55, 30, 75, 50}, 74);
    edged->extraStyle = 7;
    edged->extraExStyle = win::WS_EX_CLIENTEDGE;
    Add<DiagWin>(owner, {55, 5, 65, 15}, 3);
    form->Show();
    ASSERT_TRUE(win::IsWindowVisible(group->Handle()));

    // GROUPBOX's border mask: left 4, right 6, bottom 7 (the diagnostic skin's geometry).
    const win::RECT inside{10 + diag::WL, 10 + 12, 50 - diag::WR, 40 - diag::WB};
    auto target = gfxtest::Bitmap32(80, 60, kMarker);
    CopyHwndCache(owner->Handle(), owner->skinData.get(), {0, 0, 80, 60}, {0, 0, 80, 60},
                  target->Canvas()->Handle(), false, 0, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool clipped = (Inside(x, y, {10, 10, 50, 40}) && !Inside(x, y, inside)) ||
                                 Inside(x, y, {55, 30, 75, 50}) || Inside(x, y, {55, 5, 65, 15});
            ASSERT_EQ(Get(target.get(), x, y) & 0xFFFFFF, clipped ? kMarker : Pattern(x, y)) << x << "," << y;
        }
}

TEST_F(ControlPaintTest, GraphicChildrenAreComposedOverTheOwnersGradient) {
    DiagWin* owner = Owner("PANEL", {0, 0, 60, 40});
    const win::RECT first{5, 5, 25, 15}, second{15, 8, 35, 20}, thrower{40, 5, 48, 13}, keyed{40, 20, 50, 30};
    // Each paints a square inside its rectangle in its own colour and leaves its border alone.
    auto inner = [](fw::TColor color) {
        return [color](DiagGraphic* self, win::HDC dc) {
            Fill(dc, {2, 2, self->Width() - 2, self->Height() - 2}, color);
        };
    };
    auto* a = Add<DiagGraphic>(owner, first);
    a->paint = inner(0x0000FF);
    auto* b = Add<DiagGraphic>(owner, second);
    b->paint = inner(0x00FF00);
    auto* c = Add<DiagGraphic>(owner, thrower);
    c->paint = [](DiagGraphic*, win::HDC) { throw std::runtime_error("broken paint"); };
    auto* d = Add<DiagGraphic>(owner, keyed);
    d->paint = [](DiagGraphic* self, win::HDC dc) {
        Fill(dc, {0, 0, self->Width(), self->Height()}, 0x00FF00);
        win::SetPixel(dc, 0, 0, 0xFF00FF);  // painted nothing, says the key at the corner
    };
    // A nested call while painting does nothing.
    a->paint = [owner, fill = inner(0x0000FF)](DiagGraphic* self, win::HDC dc) {
        fill(self, dc);
        PaintControls(dc, owner, false, {0, 0}, nullptr, true);
    };

    const win::POINT offset{3, 2};
    auto target = gfxtest::Bitmap32(70, 50, kMarker);
    PaintControls(target->Canvas()->Handle(), owner, false, offset, nullptr, true);
    EXPECT_FALSE(CoreState().mvGraphPainting);
    EXPECT_EQ(a->painted, 1);
    EXPECT_EQ(d->painted, 1);
    auto grown = [](win::RECT r, int by) {
        return win::RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
    };
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 70; ++x) {
            const int ox = x - offset.x, oy = y - offset.y;
            std::uint32_t expected = kMarker;
            if (Inside(ox, oy, first) || Inside(ox, oy, second) || Inside(ox, oy, thrower))
                expected = Pattern(ox, oy);
            if (Inside(ox, oy, grown(first, 2))) expected = 0xFF0000;
            if (Inside(ox, oy, grown(second, 2))) expected = 0x00FF00;
            ASSERT_EQ(Get(target.get(), x, y) & 0xFFFFFF, expected) << x << "," << y;
        }

    // A context whose clip is empty: the owner hears it is clipped and nobody paints.
    owner->HandleNeeded();
    owner->skinData->Clipped = false;
    win::HDC dc = target->Canvas()->Handle();
    const int saved = win::SaveDC(dc);
    win::IntersectClipRect(dc, 0, 0, 0, 0);
    PaintControls(dc, owner, false, offset, nullptr, true);
    win::RestoreDC(dc, saved);
    EXPECT_TRUE(owner->skinData->Clipped);
    EXPECT_EQ(b->painted, 1);
}

TEST_F(ControlPaintTest, ChildThatRemovesASiblingWhilePaintingStopsNothing) {
    DiagWin* owner = Owner("PANEL", {0, 0, 60, 40});
    auto* remover = Add<DiagGraphic>(owner, {0, 0, 10, 10});
    auto* removed = Add<DiagGraphic>(owner, {10, 0, 20, 10});
    auto* last = Add<DiagGraphic>(owner, {20, 0, 30, 10});
    removed->paint = [](DiagGraphic*, win::HDC) { FAIL() << "a removed child painted"; };
    remover->paint = [&removed](DiagGraphic*, win::HDC) {
        delete removed;
        removed = nullptr;
    };
    last->paint = [](DiagGraphic* self, win::HDC dc) {
        Fill(dc, {0, 0, self->Width(), self->Height()}, 0x0000FF);
    };
    auto target = gfxtest::Bitmap32(60, 40, kMarker);
    PaintControls(target->Canvas()->Handle(), owner, false, {0, 0}, nullptr, true);
    EXPECT_EQ(removed, nullptr);
    EXPECT_EQ(last->painted, 1);
    EXPECT_EQ(Get(target.get(), 25, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Get(target.get(), 15, 5) & 0xFFFFFF, kMarker);
}

TEST_F(ControlPaintTest, PanelWithAnEditAndALabelRendersIntoABitmap) {
    DiagWin* panel = Owner("PANEL", {10, 10, 70, 50});
    panel->paint = [panel](win::HDC dc) {
        win::BitBlt(dc, 0, 0, panel->Width(), panel->Height(),
                    panel->skinData->CacheBitmap->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        PaintControls(dc, panel, false, {0, 0}, nullptr, true);
    };
    const win::RECT editRect{8, 20, 38, 32}, labelRect{5, 3, 25, 13};
    auto* edit = Add<DiagWin>(panel, editRect, 3);
    edit->skinData->SetSkinSection("EDIT");
    edit->paint = [edit](win::HDC dc) {
        Fill(dc, {0, 0, 100, 100}, GetBGColor(edit->skinData.get(), 0, nullptr));
    };
    auto* label = Add<DiagGraphic>(panel, labelRect);
    label->paint = [](DiagGraphic* self, win::HDC dc) {
        Fill(dc, {2, 2, self->Width() - 2, self->Height() - 2}, 0x0000FF);
    };

    // Composed by hand: the panel's cache, the edit in the EDIT section's colour (the edit's
    // paint covers more than its size: the bitmap keeps it inside), the label's square.
    const std::uint32_t editColour = diag::Code(23, 0, diag::Back, diag::Colours);
    auto target = gfxtest::Bitmap32(60, 40, kMarker);
    SkinPaintTo(target.get(), panel);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            std::uint32_t expected = Pattern(x, y);
            if (Inside(x, y, editRect)) expected = editColour;
            if (Inside(x, y,
                       {labelRect.left + 2, labelRect.top + 2, labelRect.right - 2, labelRect.bottom - 2}))
                expected = 0xFF0000;
            ASSERT_EQ(Get(target.get(), x, y) & 0xFFFFFF, expected) << x << "," << y;
        }

    // A hidden control leaves what lies behind it in its place.
    edit->SetVisible(false);
    auto hidden = gfxtest::Bitmap32(60, 40, kMarker);
    SkinPaintTo(hidden.get(), edit, 1, 2);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool placed = Inside(x, y, {1, 2, 1 + 30, 2 + 12});
            ASSERT_EQ(Get(hidden.get(), x, y) & 0xFFFFFF, placed ? Pattern(x - 1 + 8, y - 2 + 20) : kMarker)
                << x << "," << y;
        }
}

// An MDI parent's image holds its children where they stand, over the parent's client area, the
// active child over the others.
TEST_F(ControlPaintTest, MDIParentImageHoldsItsChildren) {
    form->SetFormStyle(fw::fsMDIForm);
    fw::TCustomForm* savedMain = fw::Application->MainForm();
    fw::Application->SetMainForm(form);
    const auto restoreMain = fw::OnScopeExit([&] { fw::Application->SetMainForm(savedMain); });
    form->Show();
    Process();
    std::vector<fw::TForm*> children;
    const fw::TColor colours[] = {0x000000C0, 0x0000C000};
    // A bitmap pixel holds red in its high byte, a colour value in its low byte.
    const auto pixel = [](fw::TColor c) {
        const win::COLORREF rgb = fw::ColorToRGB(c);
        return static_cast<std::uint32_t>(win::GetRValue(rgb)) << 16 |
               static_cast<std::uint32_t>(win::GetGValue(rgb)) << 8 | win::GetBValue(rgb);
    };
    for (int i = 0; i < 2; ++i) {
        auto* child = new fw::TForm(form);
        child->SetFormStyle(fw::fsMDIChild);
        child->SetColor(colours[i]);
        child->SetBounds(10 + 100 * i, 10 + 60 * i, 120, 90);
        child->Show();
        children.push_back(child);
    }
    Process();
    ASSERT_EQ(form->ActiveMDIChild(), children[1]);
    auto target = gfxtest::Bitmap32(form->Width(), form->Height(), kMarker);
    SkinPaintTo(target.get(), form);
    win::RECT wr{};
    win::GetWindowRect(form->Handle(), &wr);
    // The middle of each child's client area, in the image (window coordinates of the parent).
    const auto middle = [&](fw::TForm* c) {
        win::POINT p{c->ClientWidth() / 2, c->ClientHeight() / 2};
        win::ClientToScreen(c->Handle(), &p);
        return win::POINT{p.x - wr.left, p.y - wr.top};
    };
    for (int i = 0; i < 2; ++i) {
        const win::POINT m = middle(children[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Get(target.get(), m.x, m.y) & 0xFFFFFF, pixel(colours[i])) << i;
    }
    // Where the two overlap, the active child shows: a point of its client area (each child has
    // its frame around it) that lies over the other child's window.
    win::RECT a{};
    win::GetWindowRect(children[0]->Handle(), &a);
    win::POINT over{1, 1};
    win::ClientToScreen(children[1]->Handle(), &over);
    ASSERT_TRUE(win::PtInRect(&a, over));
    EXPECT_EQ(Get(target.get(), over.x - wr.left, over.y - wr.top) & 0xFFFFFF, pixel(colours[1]));
    // The lower child's frame shows where the active child leaves it.
    const win::POINT corner{a.left + 1 - wr.left, a.top + 1 - wr.top};
    EXPECT_NE(Get(target.get(), corner.x, corner.y) & 0xFFFFFF, pixel(colours[0]));
}

// ---- Glow --------------------------------------------------------------------------------------------

win::RECT WindowRect(win::HWND h) {
    win::RECT r{};
    win::GetWindowRect(h, &r);
    return r;
}

TEST_F(ControlPaintTest, GlowPictureIsTheMaskFrameWithAnEmptyCentre) {
    TmvGlowEffect glow;
    glow.GlowManager = manager.get();
    glow.GlowMask = manager->GetMaskIndex(manager->GetSkinIndex("BUTTON"), "BUTTON", "GLOW0");
    ASSERT_GE(glow.GlowMask, 0);
    glow.CreateAlphaBmp(50, 40);
    ASSERT_NE(glow.GlowImage, nullptr);
    fw::TBitmap* b = glow.GlowImage.get();
    // BUTTON is section 16, GLOW0 key 9; its borders are 10 wide.
    struct Row {
        int x, y;
        int piece;
    };
    const Row rows[] = {{5, 5, diag::TL},  {25, 3, diag::T},  {45, 5, diag::TR}, {3, 20, diag::L},
                        {46, 20, diag::R}, {5, 35, diag::BL}, {25, 36, diag::B}, {45, 35, diag::BR}};
    for (const Row& r : rows)
        EXPECT_EQ(Get(b, r.x, r.y) & 0xFFFF00, diag::Code(16, 0, r.piece, 9) & 0xFFFF00) << r.x << "," << r.y;
    // The centre stays black and fully transparent.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 40; ++x) ASSERT_EQ(Get(b, x, y), 0u) << x << "," << y;
}

TEST_F(ControlPaintTest, GlowWindowsAroundARectangle) {
    form->Show();
    // BUTTON's glow image: 30 x 30, borders 10 on every side.
    struct Row {
        const char* name;
        win::RECT visible;
        win::RECT window;
    };
    const win::RECT r1{200, 150, 300, 180};
    const Row rows[] = {
        {"whole", {0, 0, 100, 30}, {194, 144, 194 + 112, 144 + 42}},
        // Left 20 hidden: 26 columns of the picture are cut off.
        {"left part hidden", {20, 0, 100, 30}, {220, 144, 220 + 86, 144 + 42}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int index = ShowGlow(r1, r.visible, "BUTTON", "GLOW", 4, 100, form->Handle(), nullptr);
        ASSERT_GE(index, 0);
        TmvGlowEffect* glow = GlowList()[static_cast<std::size_t>(index)].get();
        ASSERT_NE(glow->GlowWindow, nullptr);
        win::HWND h = glow->GlowWindow->Handle();
        EXPECT_EQ(WindowRect(h), r.window);
        EXPECT_TRUE(win::IsWindowVisible(h));
        EXPECT_EQ(glow->GlowWindow->Tag(), -98);
        EXPECT_EQ(static_cast<win::DWORD>(win::GetWindowLong(h, win::GWL_EXSTYLE)) & 0x080800A0u,
                  0x080800A0u);
        EXPECT_EQ(win::SendMessage(h, win::WM_NCHITTEST, 0, 0), win::HTTRANSPARENT);
        EXPECT_EQ(glow->GlowImage, nullptr);  // freed once shown
    }
    // Two glows, the first hidden: the second keeps its index.
    const int first = ShowGlow(r1, {0, 0, 100, 30}, "BUTTON", "GLOW", 4, 255, form->Handle(), nullptr);
    const int second = ShowGlow(r1, {0, 0, 100, 30}, "BUTTON", "GLOW", 4, 255, form->Handle(), nullptr);
    ASSERT_EQ(second, first + 1);
    HideGlow(first);
    HideGlow(-1);
    HideGlow(second + 100);
    HideGlow(first);
    Process();
    EXPECT_EQ(GlowList()[static_cast<std::size_t>(first)], nullptr);
    ASSERT_NE(GlowList()[static_cast<std::size_t>(second)], nullptr);
    // No such image, or no layered windows: none.
    EXPECT_EQ(ShowGlow(r1, {0, 0, 100, 30}, "PANEL", "GLOW", 4, 255, form->Handle(), nullptr), -1);
    ClearGlows();
    EXPECT_TRUE(GlowList().empty());
}

TEST_F(ControlPaintTest, HoverGlowFollowsTheMouse) {
    auto* button = Add<DiagWin>(form, {20, 30, 100, 55}, 93);
    button->skinData->SetSkinSection("BUTTON");
    form->Show();
    TsCommonData* sd = button->skinData.get();
    sd->Hovered = true;
    ShowGlowingIfNeeded(sd, false, nullptr);
    ASSERT_GE(sd->GlowHandle, 0);
    // GLOWMARGIN 2 of the borders of 10 lie inside: 8 pixels out on every side.
    win::RECT r = WindowRect(button->Handle());
    win::RECT expected{r.left - 8, r.top - 8, r.right + 8, r.bottom + 8};
    EXPECT_EQ(WindowRect(GlowList()[static_cast<std::size_t>(sd->GlowHandle)]->GlowWindow->Handle()),
              expected);
    // Shown again: the first glow goes.
    const int before = sd->GlowHandle;
    ShowGlowingIfNeeded(sd, false, nullptr);
    EXPECT_EQ(GlowList()[static_cast<std::size_t>(before)], nullptr);
    // Pressed, or the mouse gone: hidden.
    const int shown = sd->GlowHandle;
    ShowGlowingIfNeeded(sd, true, nullptr);
    EXPECT_EQ(sd->GlowHandle, -1);
    EXPECT_EQ(GlowList()[static_cast<std::size_t>(shown)], nullptr);
    ShowGlowingIfNeeded(sd, false, nullptr);
    ASSERT_GE(sd->GlowHandle, 0);
    sd->Hovered = false;
    ShowGlowingIfNeeded(sd, false, nullptr);
    EXPECT_EQ(sd->GlowHandle, -1);
    // Glowing switched off in the manager: nothing.
    sd->Hovered = true;
    manager->SetAllowGlowing(false);
    ShowGlowingIfNeeded(sd, false, nullptr);
    EXPECT_EQ(sd->GlowHandle, -1);
    manager->SetAllowGlowing(true);
    // A skin state that goes away takes its glow with it.
    ShowGlowingIfNeeded(sd, false, nullptr);
    const int last = sd->GlowHandle;
    ASSERT_GE(last, 0);
    delete button;
    EXPECT_EQ(GlowList()[static_cast<std::size_t>(last)], nullptr);
}

// The skin state reaches the glow windows of the form folder through the form services: a double
// registered in their place gets the glow asked for (the section's glow around the control, above
// its form) and the index it answers is the one the state gives back when the glow goes. Without
// the services a new glow is an error that says so, and an index the state still holds is given up
// quietly.
TEST_F(ControlPaintTest, HoverGlowGoesThroughTheFormServices) {
    auto* button = Add<DiagWin>(form, {20, 30, 100, 55}, 93);
    button->skinData->SetSkinSection("BUTTON");
    form->Show();
    TsCommonData* sd = button->skinData.get();
    sd->Hovered = true;
    const std::size_t glows = GlowList().size();
    {
        FakeFormServices forms;
        forms.NextGlow = 41;
        const ScopedService<TsFormServices> registered(&forms);
        ShowGlowingIfNeeded(sd, false, nullptr);
        ASSERT_EQ(forms.Shown.size(), 1u);
        EXPECT_EQ(forms.Shown[0].Section, "BUTTON");
        EXPECT_EQ(forms.Shown[0].Name, "GLOW");
        EXPECT_EQ(forms.Shown[0].Wnd, form->Handle());
        EXPECT_EQ(forms.Shown[0].Manager, manager.get());
        win::RECT screen{};
        win::GetWindowRect(button->Handle(), &screen);
        EXPECT_EQ(forms.Shown[0].R1.left, screen.left);
        EXPECT_EQ(forms.Shown[0].R1.bottom, screen.bottom);
        EXPECT_EQ(sd->GlowHandle, 41);
        sd->Hovered = false;
        ShowGlowingIfNeeded(sd, false, nullptr);
        EXPECT_EQ(forms.Hidden, std::vector<int>{41});
        EXPECT_EQ(sd->GlowHandle, -1);
        sd->Hovered = true;
    }
    EXPECT_EQ(GlowList().size(), glows) << "no real glow window was made";

    const ScopedService<TsFormServices> none(nullptr);
    sd->GlowHandle = 0;
    EXPECT_THROW(ShowGlowingIfNeeded(sd, false, nullptr), ESkinServiceMissing);
    EXPECT_EQ(sd->GlowHandle, -1);
    sd->GlowHandle = 0;
    delete button;
}

}  // namespace
}  // namespace qorvel::test
