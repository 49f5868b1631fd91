// The skin state's background services that go beyond answering a request: font sections up the
// parent chain, the parent's background as cache information, the cache bitmap's size, and the
// hover glow. Copying a cache to the screen around the children is in skin/graphics/cache_paint.h.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/bg_request.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/fast32.h"
#include "skin/core/services.h"
#include "skin/core/skin_options.h"
#include "skin/core/vcl_utils.h"

namespace skin {

namespace {

const TsGeneralData* SectionOf(const TsCommonData* sd) {
    if (sd == nullptr) return nullptr;
    TsSkinArrays* m = SkinOf(sd->GetSkinManager());
    if (m == nullptr || !m->IsValidSkinIndex(sd->SectionIndex)) return nullptr;
    return m->SectionAt(sd->SectionIndex);
}

fw::TWinControl* AsWindowed(fw::TControl* c) {
    return c != nullptr && c->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(c) : nullptr;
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
    TsSkinArrays* skin = SkinOf(m);
    fw::TWinControl* parent = Control->Parent();
    if (m == nullptr || parent == nullptr) return DefaultIndex;
    TmvSectionInfo info;
    info.SectionIndex = -1;
    const auto lParam = reinterpret_cast<win::LPARAM>(&info);
    if (parent->HandleAllocated())
        SendAMessage(parent->Handle(), SKC_GETSECTIONINDEX, lParam);
    else
        parent->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_GETSECTIONINDEX), lParam);
    if (info.SectionIndex < 0 || !skin->IsValidSkinIndex(info.SectionIndex)) return DefaultIndex;
    const TsGeneralData& sec = *skin->SectionAt(info.SectionIndex);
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

namespace {

// Painted images let go after painting (ReleasePaintedCache) wait here for the next control of the
// same size to paint: taking one saves making and freeing a bitmap for every control on every
// paint. Only a few are kept, none larger than kSpareCacheBytes, so that they hold little memory.
constexpr std::size_t kSpareCaches = 8;
constexpr std::size_t kSpareCacheBytes = std::size_t{64} << 10;

std::vector<std::unique_ptr<fw::TBitmap>>& SpareCaches() {
    // Never destroyed: a bitmap freed at exit would reach a graphics layer already gone.
    static auto* spares = new std::vector<std::unique_ptr<fw::TBitmap>>;
    return *spares;
}

// A spare image of width x height, as a new one would be: every pixel 0, a fresh canvas. Null when
// none is kept.
std::unique_ptr<fw::TBitmap> TakeSpareCache(int width, int height) {
    auto& spares = SpareCaches();
    for (auto it = spares.rbegin(); it != spares.rend(); ++it) {
        fw::TBitmap* b = it->get();
        if (b->Width() != width || b->Height() != height) continue;
        // A new bitmap holding the image alone: the canvas (its font, brush and pen) is left behind
        // with the one that painted.
        auto taken = std::make_unique<fw::TBitmap>();
        taken->Assign(it->get());
        spares.erase(std::next(it).base());
        // Rows lie one after the other, top down or bottom up.
        auto* first = static_cast<std::uint8_t*>(taken->ScanLine(0));
        auto* last = static_cast<std::uint8_t*>(taken->ScanLine(height - 1));
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        std::memset(std::min(first, last), 0,
                    row + static_cast<std::size_t>(last > first ? last - first : first - last));
        return taken;
    }
    return nullptr;
}

void KeepSpareCache(std::unique_ptr<fw::TBitmap> bitmap) {
    if (bitmap == nullptr || bitmap->Empty() || bitmap->ImageShareCount() != 1 ||
        bitmap->PixelFormat() != fw::pf32bit || bitmap->HandleType() != fw::bmDIB || bitmap->Transparent() ||
        bitmap->TransparentMode() != fw::tmAuto)
        return;
    if (static_cast<std::size_t>(bitmap->Width()) * static_cast<std::size_t>(bitmap->Height()) * 4 >
        kSpareCacheBytes)
        return;
    auto& spares = SpareCaches();
    if (spares.size() >= kSpareCaches) spares.erase(spares.begin());
    spares.push_back(std::move(bitmap));
}

}  // namespace

void InitCacheBmp(TsCommonData* SkinData) {
    if (SkinData == nullptr) return;
    fw::TControl* host = SkinData->HostControl;
    if (SkinData->CacheBitmap == nullptr) {
        if (host != nullptr) {
            const int w = std::max(0, host->Width()), h = std::max(0, host->Height());
            SkinData->CacheBitmap = w > 0 && h > 0 ? TakeSpareCache(w, h) : nullptr;
            if (SkinData->CacheBitmap == nullptr) SkinData->CacheBitmap = CreateBmp32(w, h);
        } else {
            SkinData->CacheBitmap = CreateBmp32(0, 0);
        }
    }
    SkinData->CacheReleased = false;
    fw::TBitmap* b = SkinData->CacheBitmap.get();
    if (b->HandleType() != fw::bmDIB) b->SetHandleType(fw::bmDIB);
    if (b->PixelFormat() != fw::pf32bit) b->SetPixelFormat(fw::pf32bit);
    if (host != nullptr) {
        const int w = std::max(0, host->Width()), h = std::max(0, host->Height());
        if (b->Width() != w) b->SetWidth(w);
        if (b->Height() != h) b->SetHeight(h);
    }
}

bool ReleasePaintedCache(TsCommonData* SkinData) {
    if (SkinData == nullptr || SkinData->CacheBitmap == nullptr || CoreState().InAnimationProcess)
        return false;
    fw::TControl* host = SkinData->HostControl;
    if (host == nullptr) return false;
    if (fw::TWinControl* w = AsWindowed(host); w != nullptr && w->ControlCount() != 0) return false;
    const TsGeneralData* s = SectionOf(SkinData);
    if (s == nullptr || s->FadingEnabled) return false;
    KeepSpareCache(std::move(SkinData->CacheBitmap));
    SkinData->CacheBitmap.reset();
    SkinData->BackgroundStale = true;
    SkinData->CacheReleased = true;
    return true;
}

int SkinBorderMaxWidth(const TsCommonData* SkinData) {
    if (SkinData == nullptr || SkinData->BorderMaskIndex < 0) return 0;
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    if (m == nullptr || !m->IsValidImgIndex(SkinData->BorderMaskIndex)) return 0;
    const TsMaskData& mask = *m->MaskAt(SkinData->BorderMaskIndex);
    if ((mask.DrawMode & dmNoNormal) != 0) return 0;
    const int i = SkinData->BorderMaskIndex;
    return std::max({m->MaskWidthLeft(i), m->MaskWidthTop(i), m->MaskWidthRight(i), m->MaskWidthBottom(i)});
}

void ShowGlowingIfNeeded(TsCommonData* SkinData, bool Pressed, win::HWND Handle) {
    if (SkinData == nullptr) return;
    TsSkinManager* m = SkinData->GetSkinManager();
    const TsGeneralData* s = SectionOf(SkinData);
    if (m == nullptr || !OptionsOf(m)->GetAllowGlowing() || s == nullptr || s->Glow <= 0) return;

    win::RECT rect{}, visible{};
    win::HWND parentWnd = nullptr;
    if (fw::TControl* c = SkinData->HostControl) {
        if (!SkinData->Hovered || (c->ControlState() & fw::csLButtonDown) != 0 ||
            (Pressed && SkinData->GlowHandle >= 0)) {
            DropGlow(SkinData);
            return;
        }
        parentWnd = GlowParentOf(c);
        if (fw::TWinControl* w = AsWindowed(c)) {
            if (!w->HandleAllocated()) return;
            win::GetWindowRect(w->Handle(), &rect);
            win::GetVisibleBox(w->Handle(), win::TRUE, &visible);
        } else {
            fw::TWinControl* parent = c->Parent();
            if (parent == nullptr || !parent->HandleAllocated()) return;
            const win::POINT origin = c->ClientToScreen(win::POINT{0, 0});
            rect = win::RECT{origin.x, origin.y, origin.x + c->Width(), origin.y + c->Height()};
            win::RECT clip{};
            win::GetVisibleBox(parent->Handle(), win::FALSE, &clip);
            visible.left = c->Left() < 0 ? -c->Left() : 0;
            visible.top = c->Top() < 0 ? -c->Top() : 0;
            visible.right = clip.right < c->Left() + c->Width() ? clip.right - c->Left() : c->Width();
            visible.bottom = clip.bottom < c->Top() + c->Height() ? clip.bottom - c->Top() : c->Height();
        }
    } else {
        if (Handle == nullptr) return;
        win::GetWindowRect(Handle, &rect);
        win::GetVisibleBox(Handle, win::TRUE, &visible);
        parentWnd = win::GetAncestor(Handle, win::GA_ROOT);
    }
    // A glow already shown is replaced, never left behind on the screen.
    DropGlow(SkinData);
    SkinData->GlowHandle = RequireService<TsFormServices>().ShowGlow(
        rect, visible, SkinData->SkinSection(), "GLOW", s->GlowMargin, 255, parentWnd, m);
}

void AlignShadow(TsCommonData* /*SkinData*/) {}

}  // namespace skin
