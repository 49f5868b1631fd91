// The skin state's background services that go beyond answering a request: font sections up the
// parent chain, the parent's background as cache information, the cache bitmap's size, copying a
// cache to the screen around the children, and the hover glow.
#include <algorithm>

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/glow.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/mask_paint.h"

namespace skin {

namespace {

const TsGeneralData* SectionOf(const TsCommonData* sd) {
    if (sd == nullptr) return nullptr;
    TsSkinManager* m = sd->GetSkinManager();
    if (m == nullptr || !m->IsValidSkinIndex(sd->SectionIndex)) return nullptr;
    return m->SectionAt(sd->SectionIndex);
}

fw::TWinControl* AsWindowed(fw::TControl* c) {
    return c != nullptr && c->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(c) : nullptr;
}

bool Intersects(const win::RECT& a, const win::RECT& b) {
    win::RECT r{};
    return win::IntersectRect(&r, &a, &b) != 0;
}

// The copy shared by both cache copies: the clip is limited to Target, `exclude` takes the
// children out of it, then the cache is copied.
template <class Exclude>
void CopyCache(TsCommonData* SkinData, const win::RECT& Source, const win::RECT& Target, win::HDC DC,
               bool FixCorners, Exclude&& exclude) {
    if (SkinData == nullptr || SkinData->CacheBitmap == nullptr || DC == nullptr) return;
    if (FixCorners) UpdateCorners(SkinData, 0);
    const int saved = win::SaveDC(DC);
    win::IntersectClipRect(DC, Target.left, Target.top, Target.right, Target.bottom);
    exclude();
    win::BitBlt(DC, Target.left, Target.top, Target.right - Target.left, Target.bottom - Target.top,
                SkinData->CacheBitmap->Canvas()->Handle(), Source.left, Source.top, win::SRCCOPY);
    win::RestoreDC(DC, saved);
}

// The window a control's glow lies over: the parent of its form when the form is placed inside
// another control, else the form.
win::HWND GlowParentOf(fw::TControl* control) {
    fw::TCustomForm* form = control->GetParentForm();
    if (form == nullptr) return nullptr;
    if (form->Parent() != nullptr)
        return form->Parent()->HandleAllocated() ? form->Parent()->Handle() : nullptr;
    return form->HandleAllocated() ? form->Handle() : nullptr;
}

}  // namespace

int GetFontIndex(fw::TControl* Control, int DefaultIndex, TsSkinManager* Manager) {
    if (Control == nullptr) return DefaultIndex;
    TsSkinManager* m = ManagerOrDefault(Manager);
    fw::TWinControl* parent = Control->Parent();
    if (m == nullptr || parent == nullptr) return DefaultIndex;
    TmvSectionInfo info;
    info.SectionIndex = -1;
    const auto lParam = reinterpret_cast<win::LPARAM>(&info);
    if (parent->HandleAllocated())
        SendAMessage(parent->Handle(), SKC_GETSECTIONINDEX, lParam);
    else
        parent->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_GETSECTIONINDEX), lParam);
    if (info.SectionIndex < 0 || !m->IsValidSkinIndex(info.SectionIndex)) return DefaultIndex;
    const TsGeneralData& sec = *m->SectionAt(info.SectionIndex);
    if (sec.Transparency > 50 && parent->Parent() != nullptr) return GetFontIndex(parent, DefaultIndex, m);
    return sec.GiveOwnFont ? info.SectionIndex : DefaultIndex;
}

TCacheInfo GetParentCache(TsCommonData* SkinData) {
    if (SkinData != nullptr && SkinData->Skinned() && SkinData->HostControl != nullptr) {
        fw::TControl* host = SkinData->HostControl;
        TmvBGInfo bg;
        if (host->Parent() != nullptr) {
            GetBGInfo(&bg, host->Parent(), false);
            return BGInfoToCI(bg);
        }
        if (fw::TWinControl* w = AsWindowed(host)) {
            win::HWND parentWnd = w->HandleAllocated() ? win::GetParent(w->Handle()) : w->ParentWindow();
            if (parentWnd != nullptr) {
                GetBGInfo(&bg, parentWnd, false);
                return BGInfoToCI(bg);
            }
        }
    }
    TCacheInfo ci;
    ci.Bmp = nullptr;
    ci.X = ci.Y = 0;
    ci.FallbackColor = GetBGColor(SkinData, 0, nullptr);
    ci.Ready = false;
    return ci;
}

TCacheInfo GetParentCacheHwnd(win::HWND Handle) {
    win::HWND parent = Handle != nullptr ? win::GetParent(Handle) : nullptr;
    if (parent == nullptr) return EmptyCI;
    TmvBGInfo bg;
    GetBGInfo(&bg, parent, false);
    TCacheInfo ci = BGInfoToCI(bg);
    return ci;
}

void InitCacheBmp(TsCommonData* SkinData) {
    if (SkinData == nullptr) return;
    if (SkinData->CacheBitmap == nullptr) SkinData->CacheBitmap = CreateBmp32(0, 0);
    fw::TBitmap* b = SkinData->CacheBitmap.get();
    if (b->HandleType() != fw::bmDIB) b->SetHandleType(fw::bmDIB);
    if (b->PixelFormat() != fw::pf32bit) b->SetPixelFormat(fw::pf32bit);
    if (fw::TControl* c = SkinData->HostControl) {
        const int w = std::max(0, c->Width()), h = std::max(0, c->Height());
        if (b->Width() != w) b->SetWidth(w);
        if (b->Height() != h) b->SetHeight(h);
    }
}

int SkinBorderMaxWidth(const TsCommonData* SkinData) {
    if (SkinData == nullptr || SkinData->BorderMaskIndex < 0) return 0;
    TsSkinManager* m = SkinData->GetSkinManager();
    if (m == nullptr || !m->IsValidImgIndex(SkinData->BorderMaskIndex)) return 0;
    const TsMaskData& mask = *m->MaskAt(SkinData->BorderMaskIndex);
    if ((mask.DrawMode & dmNoNormal) != 0) return 0;
    const int i = SkinData->BorderMaskIndex;
    return std::max({m->MaskWidthLeft(i), m->MaskWidthTop(i), m->MaskWidthRight(i), m->MaskWidthBottom(i)});
}

void CopyWinControlCache(fw::TWinControl* Control, TsCommonData* SkinData, const win::RECT& Source,
                         const win::RECT& Target, win::HDC DC, bool FixCorners, int ShiftX, int ShiftY) {
    CopyCache(SkinData, Source, Target, DC, FixCorners, [&] {
        if (Control == nullptr) return;
        const bool designing = Control->HasState(fw::csDesigning);
        for (int i = 0; i < Control->ControlCount(); ++i) {
            fw::TControl* child = Control->Controls(i);
            const bool windowed = AsWindowed(child) != nullptr;
            if (!windowed && StdTransparency) continue;
            if (child->InheritsFrom("TsSplitter") || !child->Visible()) continue;
            win::RECT r = child->BoundsRect();
            win::OffsetRect(&r, ShiftX, ShiftY);
            if (!Intersects(r, Target)) continue;
            // A windowed child that does not paint opaquely shows what is copied here.
            if (!designing && windowed && (child->ControlStyle() & fw::csOpaque) == 0) continue;
            win::ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
        }
    });
}

void CopyHwndCache(win::HWND Handle, TsCommonData* SkinData, const win::RECT& Source, const win::RECT& Target,
                   win::HDC DC, bool FixCorners, int ShiftX, int ShiftY) {
    CopyCache(SkinData, Source, Target, DC, FixCorners, [&] {
        if (Handle == nullptr) return;
        win::RECT own{};
        win::GetWindowRect(Handle, &own);
        for (win::HWND child = win::GetTopWindow(Handle); child != nullptr;
             child = win::GetWindow(child, win::GW_HWNDNEXT)) {
            if (!win::IsWindowVisible(child)) continue;
            win::RECT r{};
            win::GetWindowRect(child, &r);
            win::OffsetRect(&r, -own.left - ShiftX, -own.top - ShiftY);
            const auto style = static_cast<win::DWORD>(win::GetWindowLong(child, win::GWL_STYLE));
            const auto exStyle = static_cast<win::DWORD>(win::GetWindowLong(child, win::GWL_EXSTYLE));
            if ((style & 7) != 7 || (exStyle & win::WS_EX_CLIENTEDGE) != 0) {
                win::ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
                continue;
            }
            // A group box: only its frame is kept; its inside gets the background.
            if (DefaultManager == nullptr) continue;
            const int caption = static_cast<int>(SendAMessage(child, SKC_GETCAPTIONHEIGHT, 0));
            const int mask = DefaultManager->GetMaskIndex("GROUPBOX", "BORDERSMASK");
            int wl = 0, wr = 0, wb = 0;
            if (DefaultManager->IsValidImgIndex(mask)) {
                wl = DefaultManager->MaskWidthLeft(mask);
                wr = DefaultManager->MaskWidthRight(mask);
                wb = DefaultManager->MaskWidthBottom(mask);
            }
            win::ExcludeClipRect(DC, r.left, r.top, r.right, r.top + caption);
            win::ExcludeClipRect(DC, r.left, r.top, r.left + wl, r.bottom);
            win::ExcludeClipRect(DC, r.right - wr, r.top, r.right, r.bottom);
            win::ExcludeClipRect(DC, r.left, r.bottom - wb, r.right, r.bottom);
        }
    });
}

void ShowGlowingIfNeeded(TsCommonData* SkinData, bool Pressed, win::HWND Handle) {
    if (SkinData == nullptr) return;
    TsSkinManager* m = SkinData->GetSkinManager();
    const TsGeneralData* s = SectionOf(SkinData);
    if (m == nullptr || !m->GetAllowGlowing() || s == nullptr || s->Glow <= 0) return;

    win::RECT rect{}, visible{};
    win::HWND parentWnd = nullptr;
    if (fw::TControl* c = SkinData->HostControl) {
        if (!SkinData->Hovered || (c->ControlState() & fw::csLButtonDown) != 0 ||
            (Pressed && SkinData->GlowHandle >= 0)) {
            HideGlow(SkinData->GlowHandle);
            SkinData->GlowHandle = -1;
            return;
        }
        parentWnd = GlowParentOf(c);
        if (fw::TWinControl* w = AsWindowed(c)) {
            if (!w->HandleAllocated()) return;
            win::GetWindowRect(w->Handle(), &rect);
            win::HDC dc = win::GetWindowDC(w->Handle());
            win::GetClipBox(dc, &visible);
            win::ReleaseDC(w->Handle(), dc);
        } else {
            fw::TWinControl* parent = c->Parent();
            if (parent == nullptr || !parent->HandleAllocated()) return;
            const win::POINT origin = c->ClientToScreen(win::POINT{0, 0});
            rect = win::RECT{origin.x, origin.y, origin.x + c->Width(), origin.y + c->Height()};
            win::RECT clip{};
            win::HDC dc = win::GetDC(parent->Handle());
            win::GetClipBox(dc, &clip);
            win::ReleaseDC(parent->Handle(), dc);
            visible.left = c->Left() < 0 ? -c->Left() : 0;
            visible.top = c->Top() < 0 ? -c->Top() : 0;
            visible.right = clip.right < c->Left() + c->Width() ? clip.right - c->Left() : c->Width();
            visible.bottom = clip.bottom < c->Top() + c->Height() ? clip.bottom - c->Top() : c->Height();
        }
    } else {
        if (Handle == nullptr) return;
        win::GetWindowRect(Handle, &rect);
        win::HDC dc = win::GetWindowDC(Handle);
        win::GetClipBox(dc, &visible);
        win::ReleaseDC(Handle, dc);
        parentWnd = win::GetAncestor(Handle, win::GA_ROOT);
    }
    // A glow already shown is replaced, never left behind on the screen.
    HideGlow(SkinData->GlowHandle);
    SkinData->GlowHandle =
        ShowGlow(rect, visible, SkinData->SkinSection(), "GLOW", s->GlowMargin, 255, parentWnd, m);
}

void AlignShadow(TsCommonData* /*SkinData*/) {}

}  // namespace skin
