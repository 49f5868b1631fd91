/*
 * Carries out the steps of painting a skinned tab control as free functions that keep no state:
 * the caller brings the control, its skin data with the cache bitmap, and the strip's geometry.
 * ResolvePageSection has to run before TabPaintOf and PaintPageFrame, which read the section index
 * it sets. PaintTabRows and PaintPageFrame then fill the cache, and CopyCacheAroundTab brings it
 * to the DC. How a single tab looks comes in as a callback, so the code here deals with order,
 * clipping and the DC's state, which is saved before a change and restored after it.
 */
#include "skin/compound/tab_paint.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"

#include "platform/gdi/gdi.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/item_paint.h"

namespace skin {

// Tab rectangle, state, caption and image are left to the caller. Cache is a plain pointer into
// SkinData, so a request is meant for the current paint and not for keeping.
TsTabPaint TabPaintOf(fw::TWinControl* Control, TsCommonData* SkinData, TsTabPainter Painter,
                      fw::TBitmap* Target, win::POINT Offset, const TsTabStrip& Strip) {
    TsTabPaint p;
    p.Painter = Painter;
    p.Manager = SkinData->GetSkinManager();
    p.Cache = SkinData->CacheBitmap.get();
    p.Target = Target;
    p.Offset = Offset;
    p.Strip = Strip;
    p.Font = Control->Font();
    p.Enabled = Control->Enabled();
    p.RightToLeft = Control->UseRightToLeftReading();
    p.FallbackSection = SkinData->SectionIndex;
    return p;
}

std::unique_ptr<fw::TBitmap> PaintTabThroughBitmap(
    win::HDC DC, const win::RECT& R, const std::function<void(fw::TBitmap*, win::POINT)>& Paint) {
    const int w = R.right - R.left, h = R.bottom - R.top;
    if (w <= 0 || h <= 0) return nullptr;
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    // The offset is the negated corner of R: for {40, 2, 100, 24} it is (-40, -2), which puts the
    // control's point (40, 2) on the bitmap's (0, 0).
    Paint(bmp.get(), win::POINT{-R.left, -R.top});
    win::BitBlt(DC, R.left, R.top, w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    return bmp;
}

void PaintTabsBackground(fw::TBitmap* Cache, const win::RECT& R, const TCacheInfo& CI, win::POINT Pos) {
    if (CI.Ready && CI.Bmp != nullptr) {
        // Source position in the parent's image: CI.X 10, a control at 30 and a strip starting at
        // 0 give sx 40, so an image 200 wide yields at most 160 columns. A strip wholly beyond the
        // image gives a width or height of zero or less, and nothing is copied.
        const int sx = CI.X + Pos.x + R.left, sy = CI.Y + Pos.y + R.top;
        const int w = std::min(R.right - R.left, CI.Bmp->Width() - sx);
        const int h = std::min(R.bottom - R.top, CI.Bmp->Height() - sy);
        if (w > 0 && h > 0)
            win::BitBlt(Cache->Canvas()->Handle(), R.left, R.top, w, h, CI.Bmp->Canvas()->Handle(), sx, sy,
                        win::SRCCOPY);
    } else {
        FillRect32(Cache, R, static_cast<fw::TColor>(CI.FallbackColor));
    }
}

std::string PageSectionFor(const std::string& Section, int Side) {
    static constexpr const char* kBySide[] = {"PAGECONTROL", "PAGECONTROLBOTTOM", "PAGECONTROLLEFT",
                                              "PAGECONTROLRIGHT"};
    // Side indexes the table unchecked and must be 0 to 3; 1, for example, gives
    // "PAGECONTROLBOTTOM". A section with another name serves all sides alike.
    return Section != "PAGECONTROL" ? Section : kBySide[Side];
}

void ResolvePageSection(TsCommonData* SkinData, const std::string& Section) {
    // Needs a skin manager, because m is used without a test; MV_WMPaint has already returned when
    // there is none.
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    SkinData->SectionIndex = m->GetSkinIndex(Section);
    // Folding unusable indexes into -1 lets PaintPageFrame decide by a plain test for 0 or more.
    if (!m->IsValidSkinIndex(SkinData->SectionIndex)) SkinData->SectionIndex = -1;
}

void PaintPageFrame(TsCommonData* SkinData, const std::string& Section, const TCacheInfo& CI,
                    const win::RECT& Page, win::POINT Pos) {
    // Page is in the cache's coordinates, and the point passed along is the same corner in the
    // parent's: a page at (4, 24) in a control at (100, 50) gives (104, 74).
    if (SkinData->SectionIndex >= 0)
        PaintItem(SkinData->SectionIndex, Section, CI, true, 0, Page,
                  win::POINT{Pos.x + Page.left, Pos.y + Page.top}, SkinData->CacheBitmap.get(),
                  SkinData->GetSkinManager());
    else
        FillRect32(SkinData->CacheBitmap.get(), Page, static_cast<fw::TColor>(CI.FallbackColor));
}

void RepaintTabOn(fw::TWinControl* Control, win::HDC DC, const win::RECT& Native, const win::RECT* Selected,
                  const std::function<void(win::HDC)>& Draw) {
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetDC(Control->Handle()) : DC;
    if (dc == nullptr) return;
    const int saved = win::SaveDC(dc);
    if (own) {
        // Only the tab's own place: the selected tab stays on top.
        win::IntersectClipRect(dc, Native.left, Native.top, Native.right, Native.bottom);
        if (Selected != nullptr)
            win::ExcludeClipRect(dc, Selected->left, Selected->top, Selected->right, Selected->bottom);
    }
    Draw(dc);
    win::RestoreDC(dc, saved);
    if (own) win::ReleaseDC(Control->Handle(), dc);
}

void PaintTabRows(fw::TCustomTabControl* Control, fw::TBitmap* Cache, const TCacheInfo& CI,
                  const TsTabStrip& Strip, const std::vector<TsStripTab>& Tabs,
                  const std::function<void(int)>& Draw) {
    PaintTabsBackground(Cache, Strip.TabsRect(), CI, win::POINT{Control->Left(), Control->Top()});
    // Rows count from 1 and are painted upwards, so a later row lies over an earlier one. A tab
    // whose row falls outside 1 to RowCount is not painted.
    for (int row = 1; row <= Strip.RowCount; ++row)
        for (const TsStripTab& tab : Tabs)
            if (Strip.TabRow(Control->TabRect(tab.Native)) == row) Draw(tab.Item);
}

void PaintControlOn(fw::TWinControl* Control, win::HDC DC, const std::function<void(win::HDC)>& Paint) {
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetDC(Control->Handle()) : DC;
    if (dc == nullptr) return;
    const int saved = win::SaveDC(dc);
    // Runs on scope exit, so the DC is restored and, if it was fetched here, released even when
    // Paint throws.
    const auto release = fw::OnScopeExit([&] {
        win::RestoreDC(dc, saved);
        if (own) win::ReleaseDC(Control->Handle(), dc);
    });
    Paint(dc);
}

void CopyCacheAroundTab(fw::TWinControl* Control, TsCommonData* SkinData, win::HDC DC,
                        const win::RECT* Selected, const std::function<void()>& Over) {
    const int saved = win::SaveDC(DC);
    const auto restore = fw::OnScopeExit([&] { win::RestoreDC(DC, saved); });
    if (Selected != nullptr)
        win::ExcludeClipRect(DC, Selected->left, Selected->top, Selected->right, Selected->bottom);
    const win::RECT all{0, 0, Control->Width(), Control->Height()};
    CopyWinControlCache(Control, SkinData, all, all, DC, false, 0, 0);
    if (Over) Over();
}

bool DrawsOwnTabs(fw::TCustomTabControl* Control) {
    // Both parts are needed: with OwnerDraw set but no handler, the tabs would stay without
    // captions, so they get the skinned ones.
    return Control->OwnerDraw() && static_cast<bool>(Control->OnDrawTab);
}

void OwnerDrawTab(fw::TCustomTabControl* Control, fw::TBitmap* Bmp, win::POINT Origin, int Index,
                  const win::RECT& R, bool Active) {
    fw::TCanvas* target = Bmp->Canvas();
    target->Lock();
    const win::HDC dc = target->Handle();
    const int saved = win::SaveDC(dc);
    win::OffsetViewportOrgEx(dc, Origin.x, Origin.y, nullptr);
    fw::TCanvas* canvas = Control->Canvas();
    canvas->Lock();
    const win::HDC own = canvas->HandleAllocated();
    // The handle is switched before font and brush are assigned, so the event starts with the
    // control's own font and brush on the bitmap, whatever the canvas was used for before.
    canvas->SetHandle(dc);
    canvas->Font()->Assign(Control->Font());
    canvas->Brush()->Assign(Control->Brush());
    // Undoes the steps in reverse: the canvas lets go of dc before the saved state comes back and
    // the bitmap is unlocked.
    const auto restore = fw::OnScopeExit([&] {
        canvas->SetHandle(own);
        canvas->Unlock();
        win::RestoreDC(dc, saved);
        target->Unlock();
    });
    Control->OnDrawTab(Control, Index, R, Active);
}

}  // namespace skin
