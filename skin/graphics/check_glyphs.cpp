/*
 * Sizes and paints small check boxes from one of two sources: the active skin's image when there
 * is one, else the system's own glyph. SmallCheckImage makes that choice for the size queries and
 * for the drawing alike. The system cell size sits in two variables shared by these functions;
 * MeasureCheckBoxCell fills them, and the size queries call it themselves when they find them
 * empty.
 */
#include "skin/graphics/check_glyphs.h"

#include <cstdint>
#include <cstdlib>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/rect.h"
#include "skin/core/skin_look.h"
#include "skin/graphics/mask_paint.h"

namespace skin {

namespace {

// Zero means not measured yet; EnsureCheckBoxCell tests both values for it.
int g_checkWidth = 0;
int g_checkHeight = 0;

void EnsureCheckBoxCell() {
    if (g_checkWidth <= 0 || g_checkHeight <= 0) MeasureCheckBoxCell();
}

}  // namespace

void MeasureCheckBoxCell() {
    // System bitmaps are named by number, so the number itself travels in the string pointer, and
    // the null module selects the system's set.
    const auto id = reinterpret_cast<win::LPCSTR>(static_cast<std::uintptr_t>(win::OBM_CHECKBOXES));
    win::HBITMAP boxes = win::LoadBitmapA(nullptr, id);
    win::BITMAP info;
    // A bitmap under 4 x 3 would give a cell of zero pixels, so it takes the fallback; one of 52 x
    // 39 gives cells of 13 x 13.
    if (boxes != nullptr && win::GetObjectA(boxes, sizeof(info), &info) != 0 && info.bmWidth >= 4 &&
        info.bmHeight >= 3) {
        g_checkWidth = info.bmWidth / 4;
        g_checkHeight = std::abs(info.bmHeight) / 3;
    } else {
        // No system bitmap: the menu check-mark size the system reports.
        g_checkWidth = win::GetSystemMetrics(win::SM_CXMENUCHECK);
        g_checkHeight = win::GetSystemMetrics(win::SM_CYMENUCHECK);
    }
    // Done after either branch, because a bitmap that loaded but failed the size test must be
    // released too.
    if (boxes != nullptr) win::DeleteObject(boxes);
}

namespace {

// The skin's small check-box image for a state, or null.
const TsMaskData* SmallCheckImage(TsSkinManager* m, fw::TCheckBoxState state) {
    if (m == nullptr || !LookOf(m)->Active()) return nullptr;
    const int index = state == fw::cbChecked  ? LookOf(m)->ConstIndexes.SmallCheckBoxChecked
                      : state == fw::cbGrayed ? LookOf(m)->ConstIndexes.SmallCheckBoxGrayed
                                              : LookOf(m)->ConstIndexes.SmallCheckBoxUnchecked;
    return LookOf(m)->MaskAt(index);
}

}  // namespace

int CheckWidth(TsSkinManager* SkinManager) {
    if (const TsMaskData* md = SmallCheckImage(SkinManager, fw::cbChecked)) return WidthOfImage(*md) + 2;
    EnsureCheckBoxCell();
    return g_checkWidth;
}

int CheckHeight(TsSkinManager* SkinManager) {
    if (const TsMaskData* md = SmallCheckImage(SkinManager, fw::cbChecked)) return HeightOfImage(*md);
    EnsureCheckBoxCell();
    return g_checkHeight;
}

void mvDrawCheck(win::RECT R, fw::TCheckBoxState State, bool Enabled, fw::TBitmap* Bitmap,
                 const TCacheInfo& CacheInfo, TsSkinManager* SkinManager) {
    if (Bitmap == nullptr || R.right <= R.left || R.bottom <= R.top) return;
    // With a skin the size comes from the checked image whatever State is, so the box keeps its
    // place when the state changes.
    const int width = CheckWidth(SkinManager), height = CheckHeight(SkinManager);
    if (const TsMaskData* md = SmallCheckImage(SkinManager, State)) {
        // The skin's image for the state, centred, over what the bitmap holds.
        const int left = R.left + (R.right - R.left - width) / 2;
        DrawSkinGlyph(Bitmap, win::POINT{left, (R.bottom - R.top - height) / 2}, 0, 1, *md, CacheInfo);
        return;
    }
    // From here on R.right and R.bottom are the width and height of the area.
    win::OffsetRect(&R, -R.left, -R.top);
    win::HDC dc = Bitmap->Canvas()->Handle();
    // The background of the cell.
    const int cellWidth = width + 2, cellHeight = R.bottom;
    if (CacheInfo.Ready && CacheInfo.Bmp != nullptr) {
        win::BitBlt(dc, R.left, R.top, cellWidth, cellHeight, CacheInfo.Bmp->Canvas()->Handle(),
                    CacheInfo.X + R.left + 1, CacheInfo.Y + R.top + 1, win::SRCCOPY);
    } else {
        win::RECT cell{R.left, R.top, R.left + cellWidth, R.top + cellHeight};
        win::HBRUSH brush = win::CreateSolidBrush(CacheInfo.FallbackColor);
        win::FillRect(dc, &cell, brush);
        win::DeleteObject(brush);
    }
    // The glyph, centred.
    win::RECT glyph = R;
    // A 13 x 13 glyph in a 20 x 17 area gets left 3 and top 2, and so spans 3..16 by 2..15.
    glyph.left += (R.right - R.left - width) / 2;
    glyph.top += (R.bottom - R.top - height) / 2;
    glyph.right = glyph.left + width;
    glyph.bottom = glyph.top + height;
    win::UINT flags = win::DFCS_BUTTONCHECK;
    if (State == fw::cbChecked) flags |= win::DFCS_CHECKED;
    // The grayed state is drawn as a three-state box that is also checked.
    if (State == fw::cbGrayed) flags |= win::DFCS_CHECKED | win::DFCS_BUTTON3STATE;
    if (!Enabled) flags |= win::DFCS_INACTIVE;
    win::DrawFrameControl(dc, &glyph, win::DFC_BUTTON, flags);
}

}  // namespace skin
