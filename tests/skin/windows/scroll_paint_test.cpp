// Geometry and painting of skinned scroll bars on the diagnostic skin.
#include <gtest/gtest.h>

#include "platform/sys/optional_entries.h"
#include "skin/forms/sb_utils.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Checks the bars of a skinned window through hit tests, thumb arithmetic and painted pixels. A
// test creates a window, and Hook attaches the TmvScrollWnd whose VertBar and HorzBar hold the
// scroll data. Pixels read with At are decoded into section, state and piece, so a comparison with
// Diag shows which part of the skin was drawn there. The bar rectangles and hit tests use screen
// coordinates while At uses window coordinates; kLeft and kTop convert between them.
class ScrollPaintTest : public WindowSkinTest {
protected:
    // Window coordinates of the vertical bar of the test window.
    static constexpr int kVX = kWidth - kBar, kVLen = kHeight - kBar;
    // Each bar stops one bar width short of the far edge, which leaves the corner box free: 150 -
    // 16 = 134 and 200 - 16 = 184.
    static constexpr int kHY = kHeight - kBar, kHLen = kWidth - kBar;
    // Thumb length of the vertical bar for page 20 of 100: round(20 * (134 - 32) / 100).
    static constexpr int kVThumb = 20;
    // 20 * 152 / 100 = 30.4, rounded down to 30.
    static constexpr int kHThumb = 30;  // round(20 * (184 - 32) / 100)
};

TEST_F(ScrollPaintTest, BarsTakeTheirRoomAndAnswerTheHitTest) {
    win::HWND h = TopLevel();
    TmvScrollWnd* s = Hook(h);
    win::RECT client;
    win::GetClientRect(h, &client);
    EXPECT_EQ(client.right, kWidth - kBar);
    EXPECT_EQ(client.bottom, kHeight - kBar);
    win::RECT v, hr;
    MV_GetVScrollRect(s, h, v);
    MV_GetHScrollRect(s, h, hr);
    EXPECT_EQ(v, (win::RECT{kLeft + kVX, kTop, kLeft + kWidth, kTop + kVLen}));
    EXPECT_EQ(hr, (win::RECT{kLeft, kTop + kHY, kLeft + kHLen, kTop + kHeight}));

    // Points are relative to the window; the loop adds kLeft and kTop, since WM_NCHITTEST carries
    // screen coordinates.
    struct Probe {
        int x, y;
        win::LRESULT hit;
        int part;  // on the bar it hits
    };
    // The vertical thumb covers 16 to 36 and the second arrow starts at 118, so y = 100 is on the
    // track after the thumb. The horizontal thumb ends at 46, so x = 51 is past it.
    const Probe probes[] = {
        {kVX + 8, 3, win::HTVSCROLL, spFirstArrow},
        {kVX + 8, kVLen - 3, win::HTVSCROLL, spSecondArrow},
        {kVX + 8, kArrow + kVThumb / 2, win::HTVSCROLL, spThumb},
        {kVX + 8, 100, win::HTVSCROLL, spTrackAfter},
        {5, kHY + 8, win::HTHSCROLL, spFirstArrow},
        {kArrow + kHThumb + 5, kHY + 8, win::HTHSCROLL, spTrackAfter},
        {kWidth - 3, kHeight - 3, win::HTBOTTOMRIGHT, spNone},
        {50, 50, win::HTCLIENT, spNone},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
        const int x = kLeft + p.x, y = kTop + p.y;
        EXPECT_EQ(win::SendMessage(h, win::WM_NCHITTEST, 0, win::MAKELPARAM(x, y)), p.hit);
        // Only points on a bar have a part to ask for; the grip and client rows end with the hit
        // test.
        if (p.hit == win::HTVSCROLL) {
            EXPECT_EQ(Mv_GetVertPortion(s->VertBar.get(), h, v, x, y), p.part);
        }
        if (p.hit == win::HTHSCROLL) {
            EXPECT_EQ(Mv_GetHorzPortion(s->HorzBar.get(), h, hr, x, y), p.part);
        }
    }
}

// Writes the scroll data straight into the bar and calls the calculation on a rectangle at the
// origin, so neither the system's scroll information nor painting takes part.
TEST_F(ScrollPaintTest, ThumbSizeAndPosition) {
    win::HWND h = TopLevel();
    TmvScrollWnd* s = Hook(h);
    struct Case {
        int max, page, pos, minThumb;
        int size, offset;  // expected, worked out by hand from the track of 102 pixels
    };
    // The thumb travels the track less its own length, 102 - 20 = 82 pixels, over positions 0 to
    // 80. A page of 5 in 1000 gives 0.51 pixels and is raised to the minimum of 10.
    const Case cases[] = {
        {99, 20, 0, 10, 20, 0},     // 20 * 102 / 100 = 20.4
        {99, 20, 80, 10, 20, 82},   // at the end: 80 * 82 / 80
        {99, 20, 40, 10, 20, 41},   // 40 * 82 / 80 = 41
        {999, 5, 0, 10, 10, 0},     // 0.51 pixels: the minimum thumb
        {99, 0, 0, 10, kArrow, 0},  // no page: an arrow's length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " page " << c.page << " pos " << c.pos);
        s->VertBar->ScrollInfo.nMin = 0;
        s->VertBar->ScrollInfo.nMax = c.max;
        s->VertBar->ScrollInfo.nPage = static_cast<win::UINT>(c.page);
        s->VertBar->ScrollInfo.nPos = c.pos;
        s->VertBar->MinThumbSize = c.minThumb;
        int size = 0, pos = 0;
        const win::RECT r{0, 0, kBar, kVLen};
        Mv_CalcThumbSize(s->VertBar.get(), r, size, pos);
        EXPECT_EQ(size, c.size);
        // The returned position counts from the start of the bar, first arrow included: position
        // 40 gives 16 + 41 = 57.
        EXPECT_EQ(pos, kArrow + c.offset);
    }
}

TEST_F(ScrollPaintTest, PartsArePaintedFromTheirSections) {
    win::HWND h = TopLevel();
    Hook(h);
    struct Probe {
        const char* what;
        int x, y;
        DiagPixel expected;
    };
    // Arrow glyphs (12 x 12) sit centred in a 16-pixel box, the thumb's glyph centred in the thumb;
    // (1, 1) of a part is its top-left corner piece.
    const int thumbTop = kArrow;
    // A centred 12-pixel glyph covers 2 to 13 of its box, so (8, 8) hits the glyph and (1, 1) only
    // the border. The track point y = 90 lies between the thumb's end at 36 and the second arrow
    // at 118.
    const Probe probes[] = {
        {"up arrow corner", kVX + 1, 1, Diag(kBtnTop, 0, diag::TL, diag::BordersMask)},
        {"up arrow glyph", kVX + 8, 8, Diag(kBtnTop, 0, diag::Whole, diag::GlyphMask)},
        {"down arrow glyph", kVX + 8, kVLen - 8, Diag(kBtnBottom, 0, diag::Whole, diag::GlyphMask)},
        {"thumb corner", kVX + 1, thumbTop + 1, Diag(kSliderV, 0, diag::TL, diag::BordersMask)},
        {"thumb glyph", kVX + 8, thumbTop + kVThumb / 2, Diag(kSliderV, 0, diag::Whole, diag::GlyphMask)},
        {"track after the thumb", kVX + 8, 90, Diag(kBar2V, 0, diag::C, diag::BordersMask)},
        {"left arrow glyph", 8, kHY + 8, Diag(kBtnLeft, 0, diag::Whole, diag::GlyphMask)},
        {"right arrow glyph", kHLen - 8, kHY + 8, Diag(kBtnRight, 0, diag::Whole, diag::GlyphMask)},
        {"horizontal thumb glyph", kArrow + kHThumb / 2, kHY + 8,
         Diag(kSliderH, 0, diag::Whole, diag::GlyphMask)},
        {"horizontal track", 120, kHY + 8, Diag(kBar2H, 0, diag::C, diag::BordersMask)},
        {"size grip in the corner", kWidth - 3, kHeight - 3, Diag(kGlobalInfo, 0, diag::Whole, 21)},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(At(h, p.x, p.y), p.expected);
    }
}

TEST_F(ScrollPaintTest, TrackBeforeTheThumbUsesTheFirstSection) {
    win::HWND h = TopLevel();
    // 80 is the last position, 99 - 20 + 1, so the thumb sits against the second arrow at 98 to
    // 118. Everything from 16 to 98 is then track before the thumb, and y = 108 is the thumb's
    // middle.
    SetRange(h, win::SB_VERT, 99, 20, 80);
    Hook(h);
    EXPECT_EQ(At(h, kVX + 8, 50), Diag(kBar1V, 0, diag::C, diag::BordersMask));
    EXPECT_EQ(At(h, kVX + 8, kVLen - kArrow - kVThumb / 2), Diag(kSliderV, 0, diag::Whole, diag::GlyphMask));
}

TEST_F(ScrollPaintTest, ShortBarShowsTwoHalfArrowsAndNoThumb) {
    // Without the system's bar information activity follows the window style, so the short bar
    // is not dimmed.
    win::optional::Remove("user32", "GetScrollBarInfo");
    // Run after the entry is removed and again after it is restored, so that the scroll bar code
    // works with the current set of entries each time.
    SBUtilsStartup();
    win::HWND h = TopLevel();
    TmvScrollWnd* s = Hook(h);
    win::SetWindowPos(h, nullptr, 0, 0, kWidth, 40, win::SWP_NOMOVE | win::SWP_NOZORDER);
    Pump();
    win::RECT v;
    MV_GetVScrollRect(s, h, v);
    ASSERT_EQ(v.bottom - v.top, 24);  // 40 - 16: shorter than two arrows
    EXPECT_EQ(At(h, kVX + 8, 3).section, kBtnTop);
    EXPECT_EQ(At(h, kVX + 8, 20).section, kBtnBottom);
    // The 24 pixels are split into two arrows of 12: offset 11 is the last row of the first,
    // offset 12 the first row of the second.
    EXPECT_EQ(Mv_GetVertPortion(s->VertBar.get(), h, v, kLeft + kVX + 8, kTop + 11), spFirstArrow);
    EXPECT_EQ(Mv_GetVertPortion(s->VertBar.get(), h, v, kLeft + kVX + 8, kTop + 12), spSecondArrow);
    win::optional::Restore("user32", "GetScrollBarInfo");
    SBUtilsStartup();
}

TEST_F(ScrollPaintTest, InactiveBarIsDimmedOverItsBackground) {
    win::HWND h = TopLevel();
    TmvScrollWnd* s = Hook(h);
    // Taken while the bar is still active. The test only asks that the same glyph pixel changes,
    // not for a particular dimmed colour.
    const DiagPixel normal = At(h, kVX + 8, 8);
    win::EnableScrollBar(h, win::SB_VERT, win::ESB_DISABLE_BOTH);
    // Brings the handler's bars up to date with the system's disabled state before activity and
    // pixel are checked.
    UpdateScrolls(s, true);
    ASSERT_FALSE(Mv_IsScrollbarActive(s->VertBar.get()));
    EXPECT_NE(At(h, kVX + 8, 8), normal);
}

TEST_F(ScrollPaintTest, LeftScrollBarMovesTheVerticalBar) {
    win::HWND h = TopLevel(0, win::WS_EX_LEFTSCROLLBAR);
    TmvScrollWnd* s = Hook(h);
    ASSERT_TRUE(s->LeftScrollBar);
    win::RECT v;
    MV_GetVScrollRect(s, h, v);
    EXPECT_EQ(v.left, kLeft);
    // x = 8 is the middle of a 16-pixel bar at the left edge; with the bar on the right this point
    // would be client area.
    EXPECT_EQ(At(h, 8, 8).section, kBtnTop);
    // Switching the extended style at run time moves it back.
    win::SetWindowLongPtr(h, win::GWL_EXSTYLE, 0);
    // Nothing moves or resizes; SWP_FRAMECHANGED makes the system recalculate the frame, without
    // which a changed style need not take effect.
    win::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED);
    Pump();
    EXPECT_FALSE(s->LeftScrollBar);
    EXPECT_EQ(At(h, kVX + 8, 8).section, kBtnTop);
}

TEST_F(ScrollPaintTest, GripOnlyAtTheParentsCorner) {
    // A child whose bottom-right corner is the parent's client corner shows the grip; one inside
    // does not (the corner box then shows the window's background).
    win::HWND atCorner = Child(200, 150, 200, 150);
    // 200 + 200 and 150 + 150 put this child's far corner at (400, 300). The second child ends at
    // (210, 160), well short of it.
    Hook(atCorner);
    EXPECT_EQ(At(atCorner, 197, 147).section, kGlobalInfo);
    win::HWND inside = Child(10, 10, 200, 150);
    TmvScrollWnd* s = Hook(inside);
    win::RECT hr, vr;
    MV_GetHScrollRect(s, inside, hr);
    MV_GetVScrollRect(s, inside, vr);
    // The box between the bars: it starts where the horizontal bar ends and reaches to the right
    // edge of the vertical one, at the height of the horizontal bar.
    const win::RECT corner{hr.right, hr.top, vr.right, hr.bottom};
    EXPECT_FALSE(IsAtParentCorner(s, inside, corner));
    EXPECT_NE(At(inside, 197, 147).section, kGlobalInfo);
    EXPECT_NE(
        win::SendMessage(inside, win::WM_NCHITTEST, 0, win::MAKELPARAM(corner.left + 2, corner.top + 2)),
        win::HTBOTTOMRIGHT);
}

TEST_F(ScrollPaintTest, WindowWithoutBarsKeepsItsNonClientArea) {
    // Created directly, without WS_VSCROLL or WS_HSCROLL, and therefore added by hand to the
    // fixture's list of windows.
    win::HWND h = win::CreateWindowEx(0, kClass, "plain", win::WS_POPUP | win::WS_VISIBLE, kLeft, kTop,
                                      kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(h);
    TmvScrollWnd* s = Hook(h);
    EXPECT_FALSE(s->VertBar->Visible);
    EXPECT_FALSE(s->HorzBar->Visible);
    win::RECT client;
    win::GetClientRect(h, &client);
    // The client area keeps the full window size, so hooking alone reserves no room for bars.
    EXPECT_EQ(client, (win::RECT{0, 0, kWidth, kHeight}));
    // Three pixels in from the top-right corner, where a vertical bar's first arrow would be.
    EXPECT_EQ(win::SendMessage(h, win::WM_NCHITTEST, 0, win::MAKELPARAM(kLeft + kWidth - 3, kTop + 3)),
              win::HTCLIENT);
}

}  // namespace
}  // namespace qorvel::test
