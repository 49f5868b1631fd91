// The frame image of a skinned form: PaintAll builds the whole window (borders, caption, icon,
// title buttons, menu line, client background, grip) in the skin data's 32-bit cache bitmap; the
// frame output copies its strips to the window and cuts the window region from the skin's
// transparent corners.
#include "skin/forms/frame_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/icons.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/scanline.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

const TsSkinData* Globals(const TsSkinManager* m) {
    return m != nullptr ? SkinOf(m)->SkinGlobals() : nullptr;
}

const TsGeneralData* SectionOf(const TsSkinManager* m, int index) {
    return m != nullptr ? SkinOf(m)->SectionAt(index) : nullptr;
}

int StateFor(const TsSkinManager* m, int index, bool active) {
    const TsGeneralData* g = SectionOf(m, index);
    if (g == nullptr) return 0;
    return std::max(0, std::min(active ? 1 : 0, g->States - 1));
}

// Copies a rectangle of a bitmap into a device context.
void CopyToDC(win::HDC dc, int x, int y, int w, int h, fw::TBitmap* bmp, int sx, int sy) {
    if (w <= 0 || h <= 0) return;
    win::BitBlt(dc, x, y, w, h, bmp->Canvas()->Handle(), sx, sy, win::SRCCOPY);
}

// The rectangle clipped to a bitmap's area.
win::RECT ClipTo(win::RECT r, const fw::TBitmap* bmp) {
    r.left = std::max<win::LONG>(r.left, 0);
    r.top = std::max<win::LONG>(r.top, 0);
    r.right = std::min<win::LONG>(r.right, bmp->Width());
    r.bottom = std::min<win::LONG>(r.bottom, bmp->Height());
    return r;
}

// Makes the half-transparent coloured pixels of a shadow denser, for systems that show layered
// windows without composition: each colour channel loses a sixteenth, the alpha grows the more the
// pixel's colour is saturated.
void DensifyShadow(fw::TBitmap* bmp) {
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x) {
            std::uint8_t* px = row + 4 * x;
            const int a = px[3];
            if (a >= 255) continue;
            const int hi = std::max({px[0], px[1], px[2]}), lo = std::min({px[0], px[1], px[2]});
            const int n = hi - lo;
            if (n == 0) continue;  // grey
            const double x2 = 255.0 / n;
            for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(px[c] - (px[c] >> 4));
            const double grown = std::nearbyint((510.0 - 2.0 * a) / std::sqrt(x2) + a);
            px[3] = static_cast<std::uint8_t>(std::min(255.0, grown));
        }
    }
}

// Fills the transparent corner pixels of the skin frame inside the shadow with the shadow
// template's pixels: the top corners from the title's border mask (or the form's, the top-left
// limited to 8 x 8), the bottom corners from the form's border mask.
void FillShadowCorners(TsSkinProvider* p, fw::TBitmap* cache, fw::TBitmap* tmpl, int W, int H) {
    TsSkinManager* m = p->SkinData()->GetSkinManager();
    TsSkinArrays* skinView = SkinOf(m);
    const win::RECT S = p->ShadowSize();
    const int tw = tmpl->Width(), th = tmpl->Height();
    const int ti = p->TitleSkinIndex();
    const int tm = skinView->IsValidSkinIndex(ti)
                       ? skinView->GetMaskIndex(ti, p->TitleSkinSection(), "BORDERSMASK")
                       : -1;
    const int bm = p->SkinData()->BorderMaskIndex;
    if (skinView->IsValidImgIndex(tm)) {
        const int wl = skinView->MaskWidthLeft(tm), wt = skinView->MaskWidthTop(tm),
                  wr = skinView->MaskWidthRight(tm);
        FillTransPixels32(cache, tmpl, win::RECT{S.left, S.top, S.left + wl, S.top + wt},
                          win::POINT{S.left, S.top}, tm, m, 13);
        FillTransPixels32(cache, tmpl, win::RECT{W - S.right - wr, S.top, W - S.right, S.top + wt},
                          win::POINT{tw - S.right - wr, S.top}, tm, m, 14);
    } else if (skinView->IsValidImgIndex(bm)) {
        const int wl = std::min(8, skinView->MaskWidthLeft(bm)), wt = std::min(8, skinView->MaskWidthTop(bm));
        const int wr = skinView->MaskWidthRight(bm), wtr = skinView->MaskWidthTop(bm);
        FillTransPixels32(cache, tmpl, win::RECT{S.left, S.top, S.left + wl, S.top + wt},
                          win::POINT{S.left, S.top}, bm, m, 13);
        FillTransPixels32(cache, tmpl, win::RECT{W - S.right - wr, S.top, W - S.right, S.top + wtr},
                          win::POINT{std::max<int>(0, tw - S.right - wr), S.top}, bm, m, 14);
    }
    if (skinView->IsValidImgIndex(bm)) {
        const int wl = skinView->MaskWidthLeft(bm), wr = skinView->MaskWidthRight(bm),
                  wb = skinView->MaskWidthBottom(bm);
        const int sy = std::max<int>(0, th - S.bottom - wb);
        FillTransPixels32(cache, tmpl, win::RECT{S.left, H - S.bottom - wb, S.left + wl, H - S.bottom},
                          win::POINT{S.left, sy}, bm, m, 16);
        FillTransPixels32(cache, tmpl,
                          win::RECT{W - S.right - wr, H - S.bottom - wb, W - S.right, H - S.bottom},
                          win::POINT{std::max<int>(0, tw - S.right - wr), sy}, bm, m, 17);
    }
}

}  // namespace

// A child never reaches out of its parent's client area: this DC reaches the frame a DC clipped by
// the window's children reaches, without taking every child out of the window's area (which on a
// form of many controls costs more than painting the frame), and what is drawn through it marks
// only the frame as changed on the screen.
win::HDC NonClientFrameDC(win::HWND wnd) {
    win::RECT client{};
    win::GetClientRect(wnd, &client);
    win::POINT origin{0, 0};
    win::ClientToScreen(wnd, &origin);
    // The client area, in screen coordinates, as the region to leave out.
    const win::HRGN inside = win::CreateRectRgn(origin.x + client.left, origin.y + client.top,
                                                origin.x + client.right, origin.y + client.bottom);
    const win::HDC dc =
        win::GetDCEx(wnd, inside, win::DCX_WINDOW | win::DCX_PARENTCLIP | win::DCX_EXCLUDERGN);
    win::DeleteObject(inside);
    return dc;
}

// ---- Colours and saved backgrounds ---------------------------------------------------------------

fw::TColor TsSkinProvider::FormColor() const {
    TsSkinManager* m = Manager();
    if (!skinData_->Skinned() || skinData_->CustomColor()) return fw::ColorToRGB(HostForm->Color());
    const TsGeneralData* g = SectionOf(m, skinData_->SectionIndex);
    if (g == nullptr) return fw::ColorToRGB(HostForm->Color());
    return static_cast<fw::TColor>(ActiveState && g->States > 1 ? g->HotColor : g->Color);
}

void TsSkinProvider::SaveBGForBtns(bool Full) {
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (cache == nullptr) return;
    const win::HWND wnd = HostForm->Handle();
    const win::RECT s = ShadowSize();
    if (WorkBmp == nullptr) WorkBmp = std::make_unique<fw::TBitmap>();
    WorkBmp->SetPixelFormat(fw::pf32bit);
    const int w = SysBorderWidth(wnd, ExBorder.get(), true) + TitleBtnsWidth() + s.right + 10;
    const int h = SysBorderHeight(wnd, ExBorder.get(), true) + CaptionHeight(true) +
                  SysBorderWidth(wnd, ExBorder.get(), false) + MenuHeight() + s.top;
    WorkBmp->SetSize(std::max(w, 1), std::max(h, 1));
    const int rows = Full ? h : SysBorderHeight(wnd, ExBorder.get(), true) + CaptionHeight(true);
    CopyToDC(WorkBmp->Canvas()->Handle(), 0, 0, w, rows, cache, CaptionWidth() - w - 1, 0);
}

void TsSkinProvider::RestoreBtnsBG() {
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (WorkBmp == nullptr || cache == nullptr) return;
    CopyToDC(cache->Canvas()->Handle(), CaptionWidth() - WorkBmp->Width() - 1, 0, WorkBmp->Width(),
             WorkBmp->Height(), WorkBmp.get(), 0, 0);
}

// ---- The application icon ------------------------------------------------------------------------

void TsSkinProvider::DrawAppIcon() {
    if (!IconVisible()) return;
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (cache == nullptr) return;
    const win::RECT ir = IconRect();
    fw::TBitmap* glyph = titleIcon_->Glyph.get();
    if (glyph != nullptr && !glyph->Empty()) {
        glyph->SetTransparentColor(static_cast<fw::TColor>(sFuchsia));
        glyph->SetTransparent(true);
        const int small = SmallIconSize(HeaderHeight() - 2);
        const int w = titleIcon_->Width != 0 ? titleIcon_->Width : small;
        const int h = titleIcon_->Height != 0 ? titleIcon_->Height : small;
        if (glyph->PixelFormat() != fw::pf32bit) {
            cache->Canvas()->StretchDraw(win::RECT{ir.left, ir.top, ir.left + w, ir.top + h}, glyph);
        } else {
            CopyByMask(win::RECT{ir.left, ir.top, ir.left + glyph->Width(), ir.top + glyph->Height()},
                       win::RECT{0, 0, glyph->Width(), glyph->Height()}, cache, glyph, EmptyCI, false);
        }
        return;
    }
    win::HICON icon = nullptr;
    int w = IconWidth(), h = IconHeight();
    fw::TIcon* formIcon = HostForm->Icon();
    if (formIcon != nullptr && !formIcon->Empty()) {
        icon = formIcon->Handle();
    } else if (fw::Application != nullptr && fw::Application->Icon() != nullptr &&
               !fw::Application->Icon()->Empty()) {
        icon = fw::Application->Icon()->Handle();
    }
    if (icon == nullptr) icon = win::LoadIcon(nullptr, win::IDI_APPLICATION);
    if (icon == nullptr || w <= 0 || h <= 0) return;
    // The icon drawing keeps no alpha: the pixels under it are saved, and afterwards every pixel
    // that kept its colour gets its saved value back and every changed pixel is made opaque. The
    // saved area is the part of the icon rectangle inside the cache.
    const win::RECT area = ClipTo(win::RECT{ir.left, ir.top, ir.left + w, ir.top + h}, cache);
    if (area.right <= area.left || area.bottom <= area.top) return;
    std::vector<std::uint32_t> saved;
    saved.reserve(static_cast<std::size_t>((area.right - area.left) * (area.bottom - area.top)));
    for (int y = area.top; y < area.bottom; ++y) {
        const auto* row = static_cast<const std::uint32_t*>(cache->ScanLine(y));
        for (int x = area.left; x < area.right; ++x) saved.push_back(row[x]);
    }
    win::DrawIconEx(cache->Canvas()->Handle(), ir.left, ir.top, icon, w, h, 0, nullptr, win::DI_NORMAL);
    std::size_t i = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        auto* row = static_cast<std::uint32_t*>(cache->ScanLine(y));
        for (int x = area.left; x < area.right; ++x, ++i) {
            if ((row[x] & 0x00FFFFFFu) == (saved[i] & 0x00FFFFFFu))
                row[x] = saved[i];
            else
                row[x] |= 0xFF000000u;
        }
    }
}

// ---- The size grip -------------------------------------------------------------------------------

void PaintGrip(win::HDC DC, TsSkinProvider* Provider) {
    TsCommonData* sd = Provider->SkinData();
    TsSkinArrays* m = SkinOf(sd->GetSkinManager());
    fw::TBitmap* cache = sd->CacheBitmap.get();
    if (m == nullptr || cache == nullptr) return;
    const int gi = m->GetMaskIndex("GLOBALINFO", "GRIPIMAGE");
    if (!m->IsValidImgIndex(gi)) return;
    const TsMaskData& md = *m->MaskAt(gi);
    const int gw = WidthOfImage(md), gh = HeightOfImage(md);
    if (gw <= 0 || gh <= 0) return;
    std::unique_ptr<fw::TBitmap> bmp(CreateBmp32(gw, gh));
    const win::POINT p = Provider->RBGripPoint(gi);
    TmvBGInfo info;
    info.DrawWanted = false;
    GetBGInfo(&info, Provider->Form(), false);
    if (info.AnswerKind == btFill) {
        FillDC(bmp->Canvas()->Handle(), win::RECT{0, 0, gw, gh}, static_cast<fw::TColor>(info.Color));
        const win::HWND wnd = Provider->Form()->Handle();
        const TsMaskData* border = m->MaskAt(sd->BorderMaskIndex);
        const int rw = border != nullptr ? border->WR : 0, bw = border != nullptr ? border->WB : 0;
        const int f = SysBorderWidth(wnd, Provider->ExBorder.get(), true);
        const win::RECT s = Provider->ShadowSize();
        if (rw - f > 0 && bw - f > 0) {
            CopyToDC(bmp->Canvas()->Handle(), gw - (rw - f), 0, rw - f, gh, cache,
                     cache->Width() - rw - s.right, cache->Height() - f - gh - s.bottom);
            CopyToDC(bmp->Canvas()->Handle(), 0, gh - (bw - f), gw, bw - f, cache,
                     cache->Width() - f - gw - s.right, cache->Height() - bw - s.bottom);
        }
    } else {
        CopyToDC(bmp->Canvas()->Handle(), 0, 0, gw, gh, cache, p.x, p.y);
    }
    DrawSkinGlyph(bmp.get(), win::POINT{0, 0}, 0, 1, md, MakeCacheInfo(bmp.get()));
    win::BitBlt(DC, p.x, p.y, gw, gh, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

// ---- The frame image -----------------------------------------------------------------------------

// What every step of PaintAll works with: the manager, the window, the frame image's size and the
// places of the frame's parts in it.
struct TsSkinProvider::FrameLayout {
    TsSkinManager* m;
    win::HWND wnd;
    win::RECT S;  // the shadow margins
    int state;    // the form section's state
    bool iconicChild;
    int captionBottom;
    int W, H;
    const TsSkinData* g;
    bool exDrawMode;     // the extended border draws the frame from its own mask
    win::RECT R;         // the frame inside the shadow margins
    fw::TBitmap* cache;  // the frame image
};

bool TsSkinProvider::PaintAll() {
    if ((HostForm->ControlState() & fw::csCreating) != 0 || StateBits.Has(TsFormState::BlendMoving))
        return true;
    TsSkinManager* m = Manager();
    if (m == nullptr || skinData_->SectionIndex < 0 || !HostForm->HandleAllocated()) return true;
    FrameLayout L{};
    L.m = m;
    L.wnd = HostForm->Handle();
    L.S = ShadowSize();
    L.state = StateFor(m, skinData_->SectionIndex, ActiveState);
    L.iconicChild = Iconic() && !(fw::Application != nullptr && fw::Application->MainForm() == HostForm);
    L.captionBottom = SysBorderHeight(L.wnd, ExBorder.get(), false) + CaptionHeight(true) + L.S.top;
    L.H = L.iconicChild ? L.captionBottom - L.S.top + 2 : HostForm->Height();
    if (ExBorder != nullptr)
        L.H += DiffBorder(ExBorder.get()) + DiffTitle(ExBorder.get()) + L.S.top + L.S.bottom +
               (MenuHeight() != 0 ? 1 : 0);
    L.W = CaptionWidth();
    L.g = Globals(m);
    L.exDrawMode = ExBorder != nullptr && L.g != nullptr && L.g->BorderMode == 1;
    if (L.W <= 0 || L.H <= 0) return true;

    if (skinData_->CacheBitmap == nullptr) CreateFrameImage(L.W, L.H);
    if (MenuLineWaitsForUpdate()) return true;

    // The stale flag as it was on entry: the grip step clears it, and the closing steps must still
    // run for that paint.
    const bool stale = skinData_->BackgroundStale;
    L.R = win::RECT{L.S.left, L.S.top, L.W - L.S.right, L.H - L.S.bottom};
    if (stale) {
        RegionDirty = true;
        const bool whole = TakeImageOfState(L);
        L.cache = skinData_->CacheBitmap.get();
        // A new size gets a blank image: every pixel of it is painted below, so the old one's
        // pixels are not carried over (as a plain SetSize would, at the cost of copying them).
        if (L.cache->Width() != L.W || L.cache->Height() != L.H) {
            L.cache->NewDib(L.W, L.H, 32, nullptr);
            DropStateImage();
        }
        if (!ActivationRepaint) ++frameEpoch_;
        if (whole)
            PaintBorderIcons();  // their look follows the pointer and the system menu
        else if (SectionOf(m, skinData_->SectionIndex) != nullptr)
            PaintFrameParts(L);
        MenuDirty = false;
        skinData_->BackgroundStale = false;
        if (HostForm->OnPaint && skinData_->CacheBitmap != nullptr && !PaintFormHandlerIntoFrame())
            return false;
        // Nothing but the texture painted the body: the image as it stands now is what a later
        // rebuild finds, unless something changes it first.
        if (keptBody_.Tile != 0 && skinData_->CacheBitmap != nullptr)
            keptBody_.CacheStamp = skinData_->CacheBitmap->ChangeStamp();
        builtStamp_ = skinData_->CacheBitmap != nullptr ? skinData_->CacheBitmap->ChangeStamp() : 0;
        FirstPaintDone = true;
        skinData_->BackgroundStale = false;
    }
    skinData_->SetUpdating(false);
    return true;
}

void TsSkinProvider::CreateFrameImage(int W, int H) {
    skinData_->CacheBitmap = CreateBmp32(W, H);
    UpdateIconsIndexes();
    // The menu line's items are measured and drawn by the skin's menu painter from now on.
    InitMenuItems(true);
    if (MenuPresent() && UpdateMenu()) MenuLineCount = -1;
    UpdateSkinState(skinData_.get(), false);
    if (!HasState(fw::csLoading)) {
        fw::TMessage msg{SM_MORVANTCMD, MakeSkinCommand(SKC_SKINSTATE), 1, 0};
        MorvantBroadCast(HostForm, msg);
    }
}

// The frame image for a rebuild in L.state: where the state changed and the body, one a rebuild
// may keep, differs by state, the image of the state left is kept and the one kept of the new state
// (of the same size) comes back; anything else drops the kept image. The image comes back whole
// (true; only its title buttons are painted again) when nothing but the activation changed since
// it was built: an activation repaint, in the epoch the image was built in, and the image left as
// its rebuild made it.
bool TsSkinProvider::TakeImageOfState(const FrameLayout& L) {
    const int built = std::exchange(imageState_, L.state);
    if (built == L.state) return false;
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    const win::RECT body = cache != nullptr ? KeptBodyRect(L) : win::RECT{};
    if (built < 0 || cache == nullptr || cache->Width() != L.W || cache->Height() != L.H ||
        body.left >= body.right || body.top >= body.bottom || !BodyDiffersByActivation()) {
        DropStateImage();
        return false;
    }
    const bool leftWhole = ActivationRepaint && WorkBmp != nullptr && cache->ChangeStamp() == builtStamp_;
    StateImage left{std::move(skinData_->CacheBitmap),       keptBody_, built, leftWhole, frameEpoch_,
                    leftWhole ? std::move(WorkBmp) : nullptr};
    fw::TBitmap* kept = otherStateImage_.Image.get();
    bool whole = false;
    if (kept != nullptr && otherStateImage_.State == L.state && kept->Width() == L.W &&
        kept->Height() == L.H) {
        skinData_->CacheBitmap = std::move(otherStateImage_.Image);
        keptBody_ = otherStateImage_.Body;
        whole = ActivationRepaint && otherStateImage_.Whole && otherStateImage_.Epoch == frameEpoch_ &&
                !MenuDirty;
        if (whole) WorkBmp = std::move(otherStateImage_.ButtonsBG);
    } else {
        skinData_->CacheBitmap = CreateBmp32(L.W, L.H);
        keptBody_ = KeptBody{};
    }
    otherStateImage_ = std::move(left);
    std::vector<TsSkinProvider*>& holders = FormsState().StateImageHolders;
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    holders.push_back(this);
    while (holders.size() > kStateImageHolders) holders.front()->DropStateImage();
    return whole;
}

void TsSkinProvider::DropStateImage() {
    otherStateImage_ = StateImage{};
    std::vector<TsSkinProvider*>& holders = FormsState().StateImageHolders;
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
}

// While an update of an MDI parent with a maximized child runs, its changed menu line waits for the
// repaint that ends the update (a changed menu line left waiting beyond it would never be painted:
// only this painting clears MenuDirty).
bool TsSkinProvider::MenuLineWaitsForUpdate() const {
    return HostForm->FormStyle() == fw::fsMDIForm && FormsState().MaximizedChildProvider != nullptr &&
           FormsState().MaximizedChildProvider->HostForm != nullptr &&
           FormsState().MaximizedChildProvider->HostForm->WindowState() == fw::wsMaximized &&
           FormsState().MaximizedChildProvider->HostForm->Visible() && MenuDirty &&
           (skinData_->StateFlags & ssInUpdate) != 0;
}

// The frame's parts into the stale frame image, back to front.
void TsSkinProvider::PaintFrameParts(const FrameLayout& L) {
    TsSkinOptions* m = OptionsOf(L.m);
    fw::TBitmap* cache = L.cache;
    PaintFrameBackground(L);
    if (IsGripVisible(this) && skinData_->CacheBitmap != nullptr) {
        skinData_->BackgroundStale = false;
        PaintGrip(cache->Canvas()->Handle(), this);
    }
    const TCacheInfo CI = MakeCacheInfo(cache, OffsetX(), OffsetY());
    const int captionHeight = CaptionHeight(true);
    const bool ncArea = captionHeight != 0 && DrawNonClientArea();
    if (!L.exDrawMode && ncArea) PaintTitleBar(L, CI, captionHeight);
    if (MenuBarSkinnable() && MenuPresent() && MenuHeight() > 0 && DrawNonClientArea() && m->SkinnedPopups())
        PaintMenuLine(CI, L.state);
    if (ExBorder != nullptr && !L.exDrawMode && ncArea) PaintCaptionText(L.captionBottom);
    if (HostForm->FormStyle() == fw::fsMDIForm) PaintMdiArea(L);
    if (ExBorder != nullptr) PaintFrameShadow(L, CI, captionHeight, ncArea);
    if (ExBorder == nullptr && ncArea) PaintCaptionTextKeepingUnder(L.captionBottom);
    if (ncArea) {
        SaveBGForBtns(true);
        PaintBorderIcons();
    }
}

// The form section's background and borders, over the parent's background for a child form.
void TsSkinProvider::PaintFrameBackground(const FrameLayout& L) {
    TsSkinManager* m = L.m;
    fw::TBitmap* cache = L.cache;
    const win::RECT R = L.R;
    TCacheInfo CI = EmptyCI;
    if (HostForm->Parent() != nullptr) {
        TmvBGInfo info;
        GetBGInfo(&info, HostForm->Parent(), false);
        CI = BGInfoToCI(info);
    }
    const win::POINT formLT{HostForm->Left(), HostForm->Top()};
    if ((skinData_->StateFlags & ssNoOwnCache) != 0) {
        const TsMaskData* border = SkinOf(m)->MaskAt(skinData_->BorderMaskIndex);
        if (ExBorder != nullptr) {
            FillRect32(cache, R, FormColor());
        } else {
            FillDC(cache->Canvas()->Handle(),
                   win::RECT{0, 0, L.W,
                             CaptionHeight(true) + BorderWidth(true) + GetLinesCount() * MenuHeight() + 1},
                   FormColor());
        }
        if (!L.exDrawMode && border != nullptr)
            DrawSkinRect(cache, R, false, EmptyCI, *border, L.state, false, m);
    } else if ((HaveBorder(this) || HostForm->Parent() != nullptr) && !L.exDrawMode) {
        // The body is tiled again only where the image does not hold that tiling still.
        TsKeptTiling kept;
        kept.Target = cache;
        kept.Keep = KeptBodyRect(L);
        const KeptBody was = keptBody_;
        keptBody_ = KeptBody{};
        if (was.Tile != 0 && was.Body == kept.Keep && was.CacheStamp == cache->ChangeStamp()) {
            kept.KeptTile = was.Tile;
            kept.KeptArea = was.Area;
            kept.KeptOver = was.Over;
        }
        {
            const TsKeptTilingScope scope(kept);
            PaintItem(skinData_.get(), CI, false, L.state, R, formLT, cache, HostForm->Parent() != nullptr);
        }
        if (kept.TiledWith != 0 && kept.Keep.left < kept.Keep.right && kept.Keep.top < kept.Keep.bottom)
            keptBody_ = KeptBody{0, kept.Keep, kept.TiledWith, kept.TiledArea, std::move(kept.Over)};
    } else {
        PaintItemBG(skinData_->SectionIndex, skinData_->SkinSection(), CI, L.state, R, formLT, cache, m);
    }
}

// The part of the client area in the frame image that only the form section's background paints
// when the frame is rebuilt: inside the border mask's widths and clear of the corner images; empty
// where anything else may paint there (the grip, an MDI area, the form's paint handler, a tint of
// the whole item, a child form, the extended border). A border's centre is laid over the body; it
// is kept with the tiling.
win::RECT TsSkinProvider::KeptBodyRect(const FrameLayout& L) {
    TsSkinManager* m = L.m;
    TsSkinArrays* skin = SkinOf(m);
    const TsGeneralData* sec = SectionOf(m, skinData_->SectionIndex);
    if (sec == nullptr || HostForm->Parent() != nullptr || ExBorder != nullptr || L.exDrawMode ||
        IsGripVisible(this) || HostForm->FormStyle() == fw::fsMDIForm || HostForm->OnPaint ||
        skinData_->HUEOffset() != 0 || skinData_->Saturation() != 0 || Iconic())
        return {};
    const win::RECT& R = L.R;
    win::RECT body{OffsetX(), OffsetY(), OffsetX() + GetClientWidth(L.wnd),
                   OffsetY() + GetClientHeight(L.wnd)};
    if (const TsMaskData* border = skin->MaskAt(skinData_->BorderMaskIndex)) {
        body.left = std::max<int>(body.left, R.left + border->WL);
        body.top = std::max<int>(body.top, R.top + border->WT);
        body.right = std::min<int>(body.right, R.right - border->WR);
        body.bottom = std::min<int>(body.bottom, R.bottom - border->WB);
    }
    body.left = std::max(body.left, R.left), body.top = std::max(body.top, R.top);
    body.right = std::min(body.right, R.right), body.bottom = std::min(body.bottom, R.bottom);
    // A corner image reaching into the body cuts off the rows or the columns it covers, whichever
    // leaves more.
    const int corners[] = {sec->ImgTopLeft, sec->ImgTopRight, sec->ImgBottomLeft, sec->ImgBottomRight};
    for (int i = 0; i < 4 && body.left < body.right && body.top < body.bottom; ++i) {
        if (!skin->IsValidImgIndex(corners[i])) continue;
        const TsMaskData& md = *skin->MaskAt(corners[i]);
        const int w = WidthOfImage(md), h = HeightOfImage(md);
        const bool right = i == 1 || i == 3, bottom = i >= 2;
        const int x = right ? R.right - w : R.left, y = bottom ? R.bottom - h : R.top;
        if (x >= body.right || x + w <= body.left || y >= body.bottom || y + h <= body.top) continue;
        win::RECT rows = body, columns = body;
        (bottom ? rows.bottom : rows.top) = bottom ? y : y + h;
        (right ? columns.right : columns.left) = right ? x : x + w;
        auto area = [](const win::RECT& r) {
            return static_cast<long long>(std::max(r.right - r.left, 0)) * std::max(r.bottom - r.top, 0);
        };
        body = area(rows) >= area(columns) ? rows : columns;
    }
    if (body.left >= body.right || body.top >= body.bottom) return {};
    return body;
}

bool TsSkinProvider::BodyDiffersByActivation() {
    TsSkinManager* m = Manager();
    TsSkinArrays* skin = SkinOf(m);
    const int index = skinData_->SectionIndex;
    const TsGeneralData* sec = SectionOf(m, index);
    if (sec == nullptr || StateFor(m, index, true) == StateFor(m, index, false)) return false;
    const TsGenState& normal = sec->Props[0];
    const TsGenState& hot = sec->Props[1];
    if (normal.Color != hot.Color || normal.Transparency != hot.Transparency ||
        normal.GradientPercent != hot.GradientPercent || normal.GradientData != hot.GradientData ||
        normal.ImagePercent != hot.ImagePercent)
        return true;
    // The texture of each state, found as the background painter finds it.
    if (normal.ImagePercent > 0 && normal.Transparency != 100) {
        auto texture = [&](int given, const char* key) {
            int mask = -1;
            if (given != -1) {
                if (skin->IsValidImgIndex(given) && skin->MaskAt(given)->MaskType == 0) mask = given;
            } else {
                mask = skin->GetMaskIndex(index, skinData_->SkinSection(), key);
            }
            if (skin->IsValidImgIndex(mask)) return std::pair<int, int>{mask, -1};
            return std::pair<int, int>{-1, skin->GetPatternIndex(index, skinData_->SkinSection(), key)};
        };
        if (texture(skinData_->TextureIndex, "PATTERN") != texture(skinData_->HotTextureIndex, "HOTPATTERN"))
            return true;
    }
    // A border whose centre is painted lays each state's own centre over the body.
    const TsMaskData* border = skin->MaskAt(skinData_->BorderMaskIndex);
    if (border != nullptr && border->ImageCount > 1 && (border->DrawMode & dmCentre) != 0) return true;
    // A corner image of several states that reaches into the client area.
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (cache == nullptr || !HostForm->HandleAllocated()) return false;
    const win::RECT S = ShadowSize();
    const win::RECT R{S.left, S.top, cache->Width() - S.right, cache->Height() - S.bottom};
    const win::HWND wnd = HostForm->Handle();
    const win::RECT client{OffsetX(), OffsetY(), OffsetX() + GetClientWidth(wnd),
                           OffsetY() + GetClientHeight(wnd)};
    const int corners[] = {sec->ImgTopLeft, sec->ImgTopRight, sec->ImgBottomLeft, sec->ImgBottomRight};
    for (int i = 0; i < 4; ++i) {
        if (!skin->IsValidImgIndex(corners[i])) continue;
        const TsMaskData& md = *skin->MaskAt(corners[i]);
        if (md.ImageCount <= 1) continue;
        const int w = WidthOfImage(md), h = HeightOfImage(md);
        const bool right = i == 1 || i == 3, bottom = i >= 2;
        const int x = right ? R.right - w : R.left, y = bottom ? R.bottom - h : R.top;
        if (x < client.right && x + w > client.left && y < client.bottom && y + h > client.top) return true;
    }
    return false;
}

// The title bar: its section, the icon and the bar behind the system buttons.
void TsSkinProvider::PaintTitleBar(const FrameLayout& L, const TCacheInfo& CI, int CaptHeight) {
    TsSkinManager* m = L.m;
    TsSkinArrays* skinView = SkinOf(m);
    fw::TBitmap* cache = L.cache;
    const win::RECT R = L.R, S = L.S;
    const int ti = TitleSkinIndex();
    if (skinView->IsValidSkinIndex(ti) && !L.exDrawMode) {
        const int ts = StateFor(m, ti, ActiveState);
        PaintItem(ti, TitleSkinSection(), CI, true, ts,
                  win::RECT{R.left, R.top, R.right, L.iconicChild ? R.bottom : L.captionBottom},
                  win::POINT{0, 0}, cache, m);
    }
    DrawAppIcon();
    if (SysButtonsCount() > 0) {
        const int bar = skinView->GetMaskIndex(skinData_->SectionIndex, skinData_->SkinSection(), "TITLEBAR");
        // Behind the system buttons, inside the frame: not over the shadow margins.
        if (skinView->IsValidImgIndex(bar))
            DrawSkinRect(cache,
                         win::RECT{CaptionWidth() - S.right - BarWidth(bar), S.top, L.W - S.right,
                                   S.top + CaptHeight + SysBorderHeight(L.wnd, ExBorder.get(), false)},
                         true, EmptyCI, *skinView->MaskAt(bar), L.state, true, nullptr);
    }
}

// The client area of an MDI parent, from the skin's MDIAREA section.
void TsSkinProvider::PaintMdiArea(const FrameLayout& L) {
    TsSkinManager* m = L.m;
    TsSkinArrays* skinView = SkinOf(m);
    fw::TBitmap* cache = L.cache;
    const win::RECT S = L.S;
    const int mdi = skinView->GetSkinIndex("MDIAREA");
    if (skinView->IsValidSkinIndex(mdi)) {
        const int bw = BorderWidth(true);
        win::RECT r{bw + S.left,
                    GetLinesCount() * MenuHeight() * (MenuPresent() ? 1 : 0) + L.captionBottom +
                        HostForm->BorderWidth() + (MenuHeight() != 0 ? 1 : 0),
                    L.W - bw - S.right, L.H - bw - S.bottom};
        PaintItem(mdi, "MDIAREA", MakeCacheInfo(cache), true, 0, r, win::POINT{r.left, r.top}, cache, m);
    }
}

// The shadow around the frame, from the manager's shadow image of the form's look; an extended
// border that draws the frame itself gets its title bar and caption text over it.
void TsSkinProvider::PaintFrameShadow(const FrameLayout& L, const TCacheInfo& CI, int CaptHeight,
                                      bool NcArea) {
    TsSkinOptions* m = OptionsOf(L.m);
    fw::TBitmap* cache = L.cache;
    const win::RECT S = L.S;
    const int W = L.W, H = L.H;
    fw::TBitmap* tmpl = ActiveState ? m->ShadowImageA.get() : m->ShadowImageI.get();
    if (tmpl == nullptr || tmpl->Empty()) return;
    const win::RECT whole{0, 0, tmpl->Width(), tmpl->Height()};
    const int ch = CaptHeight, bw = BorderWidth(true);
    if (L.exDrawMode) {
        const TsMaskData* ex = m->MaskAt(m->ConstIndexes.ExBorder);
        if (ex != nullptr) {
            const int side = ex->DrawMode & 1;
            PaintControlByTemplate(
                cache, tmpl, win::RECT{0, 0, W, H}, whole,
                win::RECT{ex->WL, std::min<int>(ex->WT, (H - ch) / 2 + ch), ex->WR,
                          std::min<int>(ex->WB, (H - ch) / 2)},
                win::RECT{bw + S.left, S.top + ExBorder->CaptionHeight(true), bw + S.right, bw + S.bottom},
                win::RECT{side, side, side, side}, 0, false);
        }
        if (NcArea) {
            PaintTitleBar(L, CI, CaptHeight);
            PaintCaptionText(L.captionBottom);
        }
        if (x64woAero) DensifyShadow(cache);
    } else {
        const int fo = L.g != nullptr ? L.g->FormOffset : 0;
        PaintControlByTemplate(cache, tmpl, win::RECT{0, 0, W, H}, whole,
                               win::RECT{fo + S.left, fo + S.top, fo + S.right, fo + S.bottom}, S,
                               win::RECT{1, 1, 1, 1}, 0, false);
        FillShadowCorners(this, cache, tmpl, W, H);
    }
}

// The form's own paint handler into the frame image, its origin at the client's corner; the form's
// canvas is given back whatever the handler does, unless the handler freed the form. False when the
// handler freed this provider (with the form or alone). A handler frees the form or the provider
// through Free() or Release() (the message loop frees them once the paint is done). A plain delete
// is survived where this provider handles one message only (a plain redraw, a caption change):
// the callers of PaintAll stop on its answer, and an outer handler that sent the message watches
// the provider. Where the paint runs in a message that came in while the provider handles another
// whose frames do not watch it, that handler goes on with the provider: a build with checks stops
// such a delete at once.
bool TsSkinProvider::PaintFormHandlerIntoFrame() {
    fw::TCustomForm* form = HostForm;
    fw::TCanvas* canvas = form->Canvas();
    const win::HDC own = canvas->HandleAllocated();
    const win::HDC dc = skinData_->CacheBitmap->Canvas()->Handle();
    canvas->SetHandle(dc);
    const int saved = win::SaveDC(dc);
    win::SetViewportOrgEx(dc, OffsetX(), OffsetY(), nullptr);
    canvas->Lock();
    const fw::TFreeWatch formWatch(form);
    const fw::TFreeWatch watch(this);
    const auto release = fw::OnScopeExit([&] {
        // The image's DC belongs to this provider, the canvas to the form.
        if (!watch.Freed()) win::RestoreDC(dc, saved);
        if (formWatch.Freed()) return;
        canvas->Unlock();
        canvas->SetHandle(own);
    });
    {
        const fw::TDispatchHold hold(this, OuterHandlerUnguarded());
        form->OnPaint(form);
    }
    return !watch.Freed();
}

void TsSkinProvider::PaintCaptionText(int CaptionBottom) {
    TsSkinManager* m = Manager();
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    const TsSkinData* g = Globals(m);
    if (m == nullptr || cache == nullptr) return;
    const win::HWND wnd = HostForm->Handle();
    const win::RECT S = ShadowSize();
    const int W = cache->Width();
    win::RECT r{};
    r.left = SysBorderWidth(wnd, ExBorder.get(), true) +
             (IconVisible() ? IconRect().right - IconRect().left : 0) + (g != nullptr ? g->BILeft : 0) +
             S.left + 4 + (CaptionSectionIndex >= 0 ? 2 : 0);
    r.right = W - TitleBtnsWidth() - S.right - 12;
    r.bottom = CaptionBottom;
    r.top = Zoomed() ? (ExBorder == nullptr ? 3 : S.top + 1) : S.top + 2;
    if (ExBorder != nullptr && g != nullptr) {
        r.top += g->CenterOffset;
        r.bottom += g->CenterOffset;
        if (HostForm->WindowState() == fw::wsMaximized && g->MaxHeight != 0 &&
            g->TitleHeight != g->MaxHeight) {
            r.top += (g->TitleHeight - g->MaxHeight) / 2;
            r.bottom += (g->TitleHeight - g->MaxHeight) / 2;
        }
    }
    if (r.right <= r.left || r.bottom <= r.top) return;
    fw::TCanvas* canvas = cache->Canvas();
    TmvAddedTitle* added = addedTitle_.get();
    win::SIZE addedSize{0, 0};
    if (!added->Text.empty()) {
        canvas->Font()->Assign(added->Font.get());
        addedSize = mvTextExtent(canvas, added->Text);
    }
    std::string text;
    win::SIZE mainSize{0, 0};
    if (added->ShowMainCaption) {
        canvas->Font()->SetHandle(mvGetTitleFont());
        canvas->Font()->SetHeight(GetCaptionFontSize());
        canvas->Font()->SetCharset(HostForm->Font()->Charset());
        text = HostForm->Caption();
        mainSize = mvTextExtent(canvas, text);
    } else {
        mainSize = addedSize;
        addedSize.cx = 0;
    }
    r.top += (r.bottom - r.top - mainSize.cy) / 2;
    r.bottom = r.top + mainSize.cy;
    fw::TAlignment align = CaptionAlignment;
    if (HostForm->UseRightToLeftAlignment()) {
        if (align == fw::taLeftJustify)
            align = fw::taRightJustify;
        else if (align == fw::taRightJustify)
            align = fw::taLeftJustify;
    }
    const int total = mainSize.cx + addedSize.cx + 4;
    if (align == fw::taRightJustify) {
        if (total < r.right - r.left) r.left = r.right - total;
    } else if (align == fw::taCenter) {
        r.left = std::max<win::LONG>(r.left, r.left + (r.right - r.left - total) / 2);
        r.right = std::min<win::LONG>(r.left + mainSize.cx, r.right);
    }
    win::UINT flags = win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX | win::DT_END_ELLIPSIS;
    if (HostForm->UseRightToLeftReading()) flags |= win::DT_RTLREADING;
    const int titleIndex = TitleSkinIndex();
    if (added->ShowMainCaption) {
        win::RECT r2 = r;
        mvDrawText(canvas->Handle(), text, r2, flags | win::DT_CALCRECT);
        r2.right = std::min(r2.right, r.right);
        int colours = titleIndex;
        if (CaptionSectionIndex >= 0) {
            win::InflateRect(&r2, 4, 2);
            std::unique_ptr<fw::TBitmap> strip(CreateBmp32(W, CaptionBottom));
            CopyToDC(strip->Canvas()->Handle(), 0, 0, W, CaptionBottom, cache, 0, 0);
            PaintItem(CaptionSectionIndex, "CAPTION", MakeCacheInfo(strip.get()), true,
                      StateFor(m, CaptionSectionIndex, ActiveState), r2, win::POINT{r2.left, r2.top}, cache,
                      m);
            win::InflateRect(&r2, -4, -2);
            colours = CaptionSectionIndex;
        }
        // The text's glow, kept per active and inactive look.
        if (const TsGeneralData* cs = SectionOf(m, colours); cs != nullptr && !x64woAero) {
            const int size = ActiveState ? cs->HotGlowSize : cs->GlowSize;
            if (size != 0) {
                std::unique_ptr<fw::TBitmap>& kept = ActiveState ? ActiveTextGlow : InactiveTextGlow;
                std::string& key = ActiveState ? ActiveTextGlowKey : InactiveTextGlowKey;
                TGlowMask mask;
                mask.Bitmap = std::move(kept);
                mask.Key = key;
                mvDrawGlowForText(cache, text, r2, flags, 15, size,
                                  static_cast<fw::TColor>(ActiveState ? cs->HotGlowColor : cs->GlowColor),
                                  mask);
                kept = std::move(mask.Bitmap);
                key = mask.Key;
            }
        }
        canvas->Brush()->SetStyle(fw::bsClear);
        if (ExBorder != nullptr)
            WriteText32(cache, &text, HostForm->Enabled(), r2, flags, colours, ActiveState, m);
        else
            mvWriteTextEx(canvas, &text, HostForm->Enabled(), r2, flags, colours, ActiveState, m);
        r.left = r2.right;
    }
    if (!added->Text.empty()) {
        r.left += 4;
        r.right = r.left + addedSize.cx + 4;
        if (r.right - r.left > 8) {
            canvas->Font()->Assign(added->Font.get());
            const TsGeneralData* ts = SectionOf(m, titleIndex);
            const fw::TColor c = added->Font->Color();
            if (ts != nullptr) {
                if (c == fw::clNone || c == fw::clWindowText)
                    canvas->Font()->SetColor(
                        static_cast<fw::TColor>(ActiveState ? ts->HotFontColor.Color : ts->FontColor.Color));
                else if (!ActiveState)
                    canvas->Font()->SetColor(MixColors(static_cast<fw::TColor>(ts->FontColor.Color), c, 0.5));
            }
            std::string t = added->Text;
            canvas->Brush()->SetStyle(fw::bsClear);
            if (ExBorder != nullptr)
                WriteText32(cache, &t, true, r, flags, -1, false, m);
            else
                mvDrawText(canvas->Handle(), t, r, flags);
        }
    }
}

// ---- The caption text alone ---------------------------------------------------------------------

namespace {

// The rows below the caption kept with it: a text's glow that reaches into them is seen there.
constexpr int kRowsBelowCaption = 40;

}  // namespace

// The caption text painted as PaintCaptionText paints it, the header rows under it kept first.
void TsSkinProvider::PaintCaptionTextKeepingUnder(int CaptionBottom) {
    CaptionUnder& k = captionUnder_;
    k.Image = nullptr;
    k.Scratch.reset();
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    const int rows = cache != nullptr ? std::min(cache->Height(), CaptionBottom + kRowsBelowCaption) : 0;
    if (!scan::Is32(cache) || rows <= 0 || cache->Width() <= 0 || Iconic()) {
        PaintCaptionText(CaptionBottom);
        return;
    }
    const int w = cache->Width();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    k.Pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(rows));
    const scan::RowsToRead from(cache);
    for (int y = 0; y < rows; ++y)
        std::memcpy(&k.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)], from.Row(y),
                    rowBytes);
    k.Width = w;
    k.Rows = rows;
    k.CaptionBottom = CaptionBottom;
    PaintCaptionText(CaptionBottom);
    k.Text = CaptionTextBox(cache);
    k.Active = ActiveState;
    k.Zoomed = Zoomed();
    if (CaptionTextClear(k.Text)) k.Image = cache;
}

// The box in which the header rows of Image differ from those kept under the caption (empty when
// they are the same).
win::RECT TsSkinProvider::CaptionTextBox(fw::TBitmap* Image) const {
    const CaptionUnder& k = captionUnder_;
    const scan::RowsToRead now(Image);
    const std::size_t rowBytes = static_cast<std::size_t>(k.Width) * 4;
    win::RECT r{k.Width, k.Rows, 0, 0};
    for (int y = 0; y < k.Rows; ++y) {
        const std::uint8_t* a = now.Row(y);
        const auto* b = reinterpret_cast<const std::uint8_t*>(
            &k.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(k.Width)]);
        if (std::memcmp(a, b, rowBytes) == 0) continue;
        int first = 0, last = k.Width - 1;
        while (std::memcmp(a + first * 4, b + first * 4, 4) == 0) ++first;
        while (std::memcmp(a + last * 4, b + last * 4, 4) == 0) --last;
        r.left = std::min<win::LONG>(r.left, first);
        r.right = std::max<win::LONG>(r.right, last + 1);
        r.top = std::min<win::LONG>(r.top, y);
        r.bottom = y + 1;
    }
    return r.right > r.left ? r : win::RECT{};
}

// True when the caption text's pixels in Box lie where nothing is painted after the text: above
// the caption's bottom, left of the background kept under the title buttons (SaveBGForBtns), and
// not where the form's handler paints.
bool TsSkinProvider::CaptionTextClear(const win::RECT& Box) {
    if (HostForm->OnPaint) return false;
    if (Box.right <= Box.left) return true;
    const win::HWND wnd = HostForm->Handle();
    const int buttons =
        CaptionWidth() -
        (SysBorderWidth(wnd, ExBorder.get(), true) + TitleBtnsWidth() + ShadowSize().right + 10) - 1;
    return Box.bottom <= captionUnder_.CaptionBottom && Box.right <= buttons;
}

bool TsSkinProvider::RepaintCaptionTextOnly(win::HDC DC) {
    CaptionUnder& k = captionUnder_;
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (k.Image == nullptr || cache != k.Image || DC == nullptr || skinData_->BackgroundStale ||
        ExBorder != nullptr || !scan::Is32(cache) || cache->Width() != k.Width ||
        cache->Width() != CaptionWidth() || cache->Height() != HostForm->Height() ||
        cache->Height() < k.Rows || k.Active != ActiveState || k.Zoomed != Zoomed() || Iconic() ||
        k.CaptionBottom !=
            SysBorderHeight(HostForm->Handle(), nullptr, false) + CaptionHeight(true) + ShadowSize().top)
        return false;
    // The new text is painted over the kept rows in a picture of the header of its own (the frame
    // image holds the title buttons over them), the old text's box put back first.
    const win::RECT was = k.Text;
    const std::size_t w = static_cast<std::size_t>(k.Width);
    if (k.Scratch == nullptr) {
        k.Scratch = CreateBmp32(k.Width, k.Rows);
        for (int y = 0; y < k.Rows; ++y)
            std::memcpy(scan::At(k.Scratch.get(), 0, y), &k.Pixels[static_cast<std::size_t>(y) * w], w * 4);
    } else {
        for (int y = was.top; y < was.bottom; ++y)
            std::memcpy(scan::At(k.Scratch.get(), was.left, y),
                        &k.Pixels[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(was.left)],
                        static_cast<std::size_t>(was.right - was.left) * 4);
    }
    {
        std::swap(skinData_->CacheBitmap, k.Scratch);
        const auto back = fw::OnScopeExit([&] { std::swap(skinData_->CacheBitmap, k.Scratch); });
        PaintCaptionText(k.CaptionBottom);
    }
    const win::RECT now = CaptionTextBox(k.Scratch.get());
    k.Text = now;
    if (!CaptionTextClear(now)) {
        // The text reaches where something is painted after it: the frame is built whole.
        k.Image = nullptr;
        k.Scratch.reset();
        skinData_->BackgroundStale = true;
        return false;
    }
    // The body the last build kept stays as it is: the caption lies above it.
    const bool bodyKept = keptBody_.Tile != 0 && keptBody_.CacheStamp == cache->ChangeStamp();
    win::RECT changed{};
    win::UnionRect(&changed, &was, &now);
    const int cw = changed.right - changed.left, ch = changed.bottom - changed.top;
    CopyToDC(cache->Canvas()->Handle(), changed.left, changed.top, cw, ch, k.Scratch.get(), changed.left,
             changed.top);
    if (bodyKept) keptBody_.CacheStamp = cache->ChangeStamp();
    // The image kept of the other activation state shows the old caption: it comes back for its
    // body only, not whole.
    ++frameEpoch_;
    CopyToDC(DC, changed.left, changed.top, cw, ch, cache, changed.left, changed.top);
    return true;
}

// ---- Frame output --------------------------------------------------------------------------------

bool TsSkinProvider::PaintCaption(win::HDC DC) {
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (skinData_->BackgroundStale || cache == nullptr) {
        if (MenuDirty || cache == nullptr || IsBorderUnchanged(skinData_->BorderMaskIndex, Manager()) ||
            cache->Width() != CaptionWidth() || cache->Height() != HostForm->Height() || !HaveBorder(this))
            RepaintControls = !FirstPaintDone;
        if (!PaintAll()) return false;
        skinData_->BackgroundStale = false;
        skinData_->SetUpdating(false);
        cache = skinData_->CacheBitmap.get();
    }
    if (cache == nullptr) return true;
    const win::HWND wnd = HostForm->Handle();
    const int y = (Style() & win::WS_CAPTION) == win::WS_CAPTION ? HeaderHeight() : BorderHeight(true);
    const int a = (Iconic() ? 1 : 0) + SysBorderHeight(wnd, ExBorder.get(), true) + CaptionHeight(true) +
                  (MenuPresent() ? GetLinesCount() * MenuHeight() + 1 : 0);
    const int bw = BorderWidth(true), bh = BorderHeight(true), fb = HostForm->BorderWidth();
    const int ch = cache->Height(), cw = cache->Width();
    CopyToDC(DC, 0, 0, CaptionWidth(), y, cache, 0, 0);
    CopyToDC(DC, 0, y, bw, ch - y, cache, 0, a + fb);
    CopyToDC(DC, bw, HostForm->Height() - bh, CaptionWidth() - bw, bh, cache,
             SysBorderWidth(wnd, ExBorder.get(), true) + fb, HostForm->Height() - bh);
    CopyToDC(DC, cw - bw, y, bh, ch - bh, cache, cw - bw, a + fb);
    return true;
}

bool TsSkinProvider::MV_WMNCPaint() {
    // A hidden window shows no frame: its first showing paints it.
    if (!DrawNonClientArea() || HostForm == nullptr || !HostForm->HandleAllocated() ||
        !win::IsWindowVisible(HostForm->Handle()))
        return true;
    if (ResizeMode == rmBorder && CompositionOn) ResizeMode = rmStandard;
    if (IsMDIChild() && FormsState().MaximizedChildProvider != nullptr &&
        FormsState().MaximizedChildProvider != this &&
        FormsState().MaximizedChildProvider->HostForm != nullptr &&
        FormsState().MaximizedChildProvider->HostForm->WindowState() == fw::wsMaximized)
        return true;
    if (!MenusReady && UpdateMenu()) MenusReady = true;
    const win::HWND wnd = HostForm->Handle();
    UpdateRegionIfDirty();
    skinData_->SetUpdating(false);
    if (skinData_->CacheBitmap != nullptr && skinData_->CacheBitmap->Width() == 0)
        skinData_->BackgroundStale = true;
    const win::HDC dc = NonClientFrameDC(wnd);
    if (dc == nullptr) return true;
    const int saved = win::SaveDC(dc);
    // The form's paint handler, raised while the frame is rebuilt, may free the form and this
    // provider with it: then only the window DC is given back.
    bool alive = true;
    if (ExBorder != nullptr) {
        // The border window shows the frame; the form itself shows its menu line and the band of
        // its own BorderWidth.
        const int f = SysBorderWidth(wnd, ExBorder.get(), false);
        const int y0 = CaptionHeight(false) + f - (SysCaptionTaller ? 4 : 0);
        if (skinData_->BackgroundStale || skinData_->CacheBitmap == nullptr) alive = PaintAll();
        fw::TBitmap* cache = alive ? skinData_->CacheBitmap.get() : nullptr;
        if (cache != nullptr) {
            const win::RECT S = ShadowSize();
            const int lines = GetLinesCount() * MenuHeight();
            const int b = HostForm->BorderWidth(), bwSkin = BorderWidth(true);
            const int l = lines + (MenuBarSkinnable() ? 1 : 0) + b;
            const int fw_ = HostForm->Width(), fh = HostForm->Height();
            const int cw = cache->Width(), ch = cache->Height();
            CopyToDC(dc, f, y0, cw - S.left - S.right, l, cache,
                     SysBorderWidth(wnd, ExBorder.get(), true) + S.left, OffsetY() - lines - b - 1);
            if (b != 0) {
                CopyToDC(dc, f, y0 + l, b, fh - f, cache, OffsetX() - b, OffsetY());
                CopyToDC(dc, b + f, fh - b - f, fw_ - b - f - b, b, cache, bwSkin + S.left,
                         ch - bwSkin - S.bottom);
                CopyToDC(dc, fw_ - b - f, y0 + l, b, ch - f, cache, cw - bwSkin - S.right, OffsetY());
            }
        }
        if (alive && ExBorder->BorderWindow != nullptr &&
            !win::IsWindowVisible(ExBorder->BorderWindow->Handle()))
            ExBorder->UpdateExBordersPos(true, 255);
    } else if (!HaveBorder(this) && HasSizingFrame(wnd) && !Iconic()) {
        if (skinData_->BackgroundStale || skinData_->CacheBitmap == nullptr) alive = PaintAll();
        fw::TBitmap* cache = alive ? skinData_->CacheBitmap.get() : nullptr;
        if (cache != nullptr) {
            const int b = BorderWidth(true) + 3, fw_ = HostForm->Width(), fh = HostForm->Height();
            CopyToDC(dc, 0, 0, fw_, b, cache, 0, 0);
            CopyToDC(dc, 0, b, b, cache->Height(), cache, 0, b);
            CopyToDC(dc, b, fh - b, fw_ - b, b, cache, b, fh - b);
            CopyToDC(dc, cache->Width() - b, b, b, cache->Height(), cache, cache->Width() - b, b);
        }
    } else {
        alive = PaintCaption(dc);
    }
    win::RestoreDC(dc, saved);
    win::ReleaseDC(wnd, dc);
    if (alive) {
        ShowingRegion = false;
        // A frame image rebuilt by this paint has its region now, not one frame paint later (the
        // window keeps its region where the shape stayed as it was).
        UpdateRegionIfDirty();
    }
    return alive;
}

void TsSkinProvider::UpdateRegionIfDirty() {
    if (ShowingRegion || !RegionDirty) return;
    const win::HWND wnd = HostForm->Handle();
    if (HaveBorder(this) || HasSizingFrame(wnd) || Iconic()) {
        FillArOR(this);
        RegionDirty = false;
        if ((HostForm->FormState() & fw::FormStateBit(fw::fsShowing)) == 0 ||
            HostForm->Position() == fw::poDefault || HostForm->WindowState() == fw::wsMaximized) {
            UpdateRgn(this, !CoreState().InAnimationProcess);
            // A repaint asked for by a new region follows; the frame paint that asked for the
            // region paints now as well, so that a window whose region did not change is painted
            // all the same.
        } else {
            UpdateRgn(this, false);
        }
    } else {
        win::SetWindowRgn(wnd, nullptr, false);
    }
}

void UpdateSkinCaption(TsSkinProvider* Provider, bool TextOnly) {
    fw::TCustomForm* form = Provider->Form();
    if (form == nullptr || InAnimation(Provider) || !form->Visible() || !Provider->DrawNonClientArea() ||
        (form->ControlState() & fw::csDestroyingHandle) != 0 || !Provider->SkinData()->Skinned() ||
        !form->HandleAllocated()) {
        // A new text not painted now is painted with the frame's next build.
        if (TextOnly) Provider->SkinData()->BackgroundStale = true;
        return;
    }
    if (form->FormStyle() == fw::fsMDIChild && form->WindowState() == fw::wsMaximized &&
        FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider->Form() != nullptr &&
        FormsState().MDISkinProvider->Form()->HandleAllocated()) {
        if (TextOnly) Provider->SkinData()->BackgroundStale = true;
        FormsState().MDISkinProvider->SkinData()->BackgroundStale = true;
        const win::HWND pw = FormsState().MDISkinProvider->Form()->Handle();
        const win::HDC dc = win::GetWindowDC(pw);
        (void)FormsState().MDISkinProvider->PaintCaption(dc);  // nothing of it is touched after
        win::ReleaseDC(pw, dc);
        return;
    }
    if (Provider->ExBorder != nullptr) {
        Provider->SkinData()->BackgroundStale = true;
        Provider->ActiveTextGlow.reset();
        Provider->InactiveTextGlow.reset();
        Provider->ExBorder->UpdateExBordersPos(true, 255);
        return;
    }
    if (Provider->SkinData()->CacheBitmap == nullptr && Provider->SkinData()->GetSkinManager() != nullptr) {
        Provider->SkinData()->BackgroundStale = true;
        Provider->InitExBorders(OptionsOf(Provider->SkinData()->GetSkinManager())->GetExtendedBorders());
        if (Provider->ExBorder != nullptr) return;  // the border window shows the new frame
    }
    const win::HWND wnd = form->Handle();
    const win::HDC dc = win::GetWindowDC(wnd);
    if (!TextOnly || !Provider->RepaintCaptionTextOnly(dc)) {
        Provider->SkinData()->BackgroundStale = true;
        (void)Provider->PaintCaption(dc);  // nothing of it is touched after
    }
    win::ReleaseDC(wnd, dc);
}

// ---- The caption cover --------------------------------------------------------------------------

void TsSkinProvider::CaptFormPaint(fw::TObject*) {}

void TsSkinProvider::NewCaptFormProc(fw::TMessage& Message) {
    if (Message.Msg == win::WM_ERASEBKGND) {
        Message.Result = 0;
        return;
    }
    if (SavedCaptionWndProc) SavedCaptionWndProc(Message);
}

void TsSkinProvider::ShowCaptionCover(bool WholeForm) {
    if (!DrawNonClientArea() || InAnimation(this) || RedrawLocks > 0 || HostForm == nullptr ||
        !HostForm->HandleAllocated() || (ExBorder != nullptr && HostForm->Menu() == nullptr) ||
        (IsMDIChild() && FormsState().MDISkinProvider != nullptr &&
         FormsState().MDISkinProvider->RedrawLocks > 0) ||
        StateBits.Has(TsFormState::BlendMoving))
        return;
    if (CaptionWindow == nullptr) {
        CaptionWindow = std::make_unique<fw::TForm>(nullptr);
        CaptionWindow->SetTag(-98);
        CaptionWindow->OnPaint = fw::TNotifyEvent(this, &TsSkinProvider::CaptFormPaint);
        SavedCaptionWndProc = CaptionWindow->WindowProc;
        CaptionWindow->WindowProc = fw::TWndMethod(this, &TsSkinProvider::NewCaptFormProc);
        CaptionWindow->SetBorderStyle(fw::bsNone);
    }
    const win::HWND cover = CaptionWindow->Handle();
    win::ShowWindow(cover, win::SW_HIDE);
    const win::UINT flags = win::SWP_NOREDRAW | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW |
                            win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING;
    const win::HWND wnd = HostForm->Handle();
    if (IsMDIChild() && FormsState().MDISkinProvider != nullptr &&
        FormsState().MDISkinProvider->Form() != nullptr) {
        win::POINT p{HostForm->Left() + 2, HostForm->Top() + 2};
        win::ClientToScreen(FormsState().MDISkinProvider->Form()->Handle(), &p);
        win::SetWindowPos(cover, win::HWND_TOP, p.x, p.y, HostForm->Width(), HeaderHeight(), flags);
        return;
    }
    win::HWND after = win::GetWindow(wnd, win::GW_HWNDPREV);
    if ((win::GetWindowLong(wnd, win::GWL_EXSTYLE) & static_cast<win::LONG>(win::WS_EX_TOPMOST)) != 0)
        after = win::HWND_TOPMOST;
    if (ExBorder != nullptr) {
        int h = MenuHeight() * GetLinesCount() + 1;
        if (h != 0) h += 1;
        const win::RECT S = ShadowSize();
        const int f = SysBorderWidth(wnd, ExBorder.get(), false);
        win::SetWindowPos(cover, after, f + HostForm->Left(),
                          OffsetY() + HostForm->Top() - h - S.top - DiffTitle(ExBorder.get()),
                          HostForm->Width() - 2 * f, h, flags);
    } else {
        win::SetWindowPos(cover, after, HostForm->Left(), HostForm->Top(), HostForm->Width(),
                          WholeForm ? HostForm->Height() : HeaderHeight(), flags);
    }
}

void TsSkinProvider::HideCaptionCover() {
    if (CaptionWindow == nullptr) return;
    CaptionWindow->WindowProc = SavedCaptionWndProc;
    CaptionWindow.reset();
}

// ---- The window region ---------------------------------------------------------------------------

void FillArOR(TsSkinProvider* Provider) {
    Provider->RegionRects.clear();
    TsCommonData* sd = Provider->SkinData();
    TsSkinArrays* m = SkinOf(sd->GetSkinManager());
    if (m == nullptr) return;
    const int w = Provider->CaptionWidth();
    if (m->IsValidImgIndex(sd->BorderMaskIndex)) {
        const TsMaskData& md = *m->MaskAt(sd->BorderMaskIndex);
        AddRgn(Provider->RegionRects, w, md, 0, false);
        AddRgn(Provider->RegionRects, w, md, Provider->Form()->Height() - md.WB, true);
    }
    const int ti = Provider->TitleSkinIndex();
    if (m->IsValidSkinIndex(ti)) {
        const int bm = m->GetMaskIndex(ti, Provider->TitleSkinSection(), "BORDERSMASK");
        if (m->IsValidImgIndex(bm)) AddRgn(Provider->RegionRects, w, *m->MaskAt(bm), 0, false);
    }
}

win::HRGN GetRgnFromArOR(TsSkinProvider* Provider, int X, int Y) {
    win::HRGN result = win::CreateRectRgn(X, Y, X + Provider->CaptionWidth(), Y + Provider->Form()->Height());
    for (const win::RECT& r : Provider->RegionRects) {
        win::HRGN cut = win::CreateRectRgn(r.left + X, r.top + Y, r.right + X, r.bottom + Y);
        win::CombineRgn(result, result, cut, win::RGN_DIFF);
        win::DeleteObject(cut);
    }
    return result;
}

void UpdateRgn(TsSkinProvider* Provider, bool Repaint) {
    fw::TCustomForm* form = Provider->Form();
    if (!Provider->DrawNonClientArea() || Provider->InMenuLoop || form == nullptr || !form->HandleAllocated())
        return;
    const win::HWND wnd = form->Handle();
    if (!HaveBorder(Provider) && !win::IsIconic(wnd) && !HasSizingFrame(wnd)) return;
    // A window that manages its own region keeps it until the first frame paint is done.
    if (!Provider->FirstPaintDone && win::SendMessage(wnd, 0xBC4D, 0x41A2, 0) == 0x41A2) return;
    if (form->Parent() != nullptr && form->DragKind() == fw::dkDock) {
        win::SetWindowRgn(wnd, nullptr, Repaint);
        return;
    }
    Provider->ShowingRegion = true;
    win::HRGN rgn;
    if (Provider->ExBorder != nullptr) {
        const int f = SysBorderWidth(wnd, Provider->ExBorder.get(), false);
        rgn = win::CreateRectRgn(f, f + SysCaptHeight(form), form->Width() - f, form->Height() - f);
    } else if (win::IsZoomed(wnd) && form->Constraints()->MaxWidth() == 0 &&
               form->Constraints()->MaxHeight() == 0 && form->FormStyle() != fw::fsMDIChild) {
        const int bw = SysBorderWidth(wnd, nullptr, false), bh = SysBorderHeight(wnd, nullptr, false);
        rgn = win::CreateRectRgn(bw, bh, form->Width() - bw, form->Height() - bh);
    } else {
        rgn = GetRgnFromArOR(Provider, 0, 0);
    }
    // The window now has the region of the current frame image: marking it dirty again would make
    // the repaint that the new region causes set a region again, without end.
    Provider->RegionDirty = false;
    // A frame rebuilt in another state (an activation change) or with a new caption keeps its
    // shape: the window keeps its region, and no repaint of the frame is asked for, which would
    // paint the frame and the client area once more after the paint under way.
    const win::HRGN had = win::CreateRectRgn(0, 0, 0, 0);
    const bool same = win::GetWindowRgn(wnd, had) != win::ERROR && win::EqualRgn(had, rgn) != 0;
    win::DeleteObject(had);
    if (same)
        win::DeleteObject(rgn);
    else
        win::SetWindowRgn(wnd, rgn, Repaint);
    Provider->ShowingRegion = false;
}

// ---- Setters -------------------------------------------------------------------------------------

void TsSkinProvider::SetCaptionAlignment(fw::TAlignment Value) {
    if (CaptionAlignment == Value) return;
    CaptionAlignment = Value;
    skinData_->BackgroundStale = true;
    if (HostForm != nullptr && HostForm->Visible() && !Designing() && skinData_->Skinned())
        UpdateSkinCaption(this);
}

void TsSkinProvider::SetShowAppIcon(bool Value) {
    if (ShowAppIcon == Value) return;
    ShowAppIcon = Value;
    skinData_->BackgroundStale = true;
    if (HostForm != nullptr && HostForm->Visible() && HostForm->HandleAllocated())
        win::SendMessage(HostForm->Handle(), win::WM_NCPAINT, 0, 0);
}

void TsSkinProvider::SetTitleButtons(const TsTitleButtons& Value) {
    if (&Value == titleButtons_.get()) return;
    KillAnimations();
    auto copy = std::make_unique<TsTitleButtons>(this);
    for (int i = 0; i < Value.Count(); ++i) {
        const TsTitleButton* src = Value.Items(i);
        TsTitleButton* b = copy->Add();
        b->Visible = src->Visible;
        b->Enabled = src->Enabled;
        b->UseSkinData = src->UseSkinData;
        b->Name = src->Name;
        b->Hint = src->Hint;
        b->Glyph->Assign(src->Glyph.get());
    }
    titleButtons_ = std::move(copy);
}

void TsSkinProvider::SetUseGlobalColor(bool Value) {
    if (UseGlobalColor == Value) return;
    UseGlobalColor = Value;
    TsSkinLook* m = LookOf(Manager());
    if (HostForm == nullptr) return;
    if (skinData_->Skinned() && Value && !skinData_->CustomColor() && m != nullptr)
        HostForm->SetColor(m->GetGlobalColor());
    else
        HostForm->SetColor(fw::clBtnFace);
}

void TsSkinProvider::SetTitleSkin(const std::string& Value) {
    if (TitleSkin == Value) return;
    TitleSkin = Value;
    TitleSectionIndex = -1;
    skinData_->BackgroundStale = true;
    if (HostForm == nullptr || !HostForm->Visible() || !HostForm->HandleAllocated()) return;
    if (ExBorder != nullptr)
        ExBorder->UpdateExBordersPos(true, 255);
    else
        win::SendMessage(HostForm->Handle(), win::WM_NCPAINT, 0, 0);
}

void TsSkinProvider::SetMenuLineSkin(const std::string& Value) {
    if (MenuLineSkin == Value) return;
    MenuLineSkin = Value;
    if (Designing()) skinData_->Invalidate();
}

void TsSkinProvider::SetDrawNonClientArea(bool Value) {
    if (drawNonClientArea_ == Value) return;
    drawNonClientArea_ = Value;
    if (Designing() || HostForm == nullptr) return;
    TsSkinOptions* m = OptionsOf(Manager());
    if (Value) {
        CheckSysMenu(true);
        if (HostForm->Visible() && HostForm->HandleAllocated() && skinData_->Skinned()) {
            skinData_->BackgroundStale = true;
            if (m != nullptr && m->SkinableMenus() != nullptr && HostForm->Menu() != nullptr)
                m->SkinableMenus()->InitMenuLine(HostForm->Menu(), true);
            if (m != nullptr) InitExBorders(m->GetExtendedBorders());
            win::RedrawWindow(HostForm->Handle(), nullptr, nullptr,
                              win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_INVALIDATE);
            UpdateScrollHandler();
        }
    } else {
        ExBorder.reset();
        FreeScrollHandler();
        if (m != nullptr && m->SkinableMenus() != nullptr && HostForm->Menu() != nullptr)
            m->SkinableMenus()->InitMenuLine(HostForm->Menu(), false);
        if (SysMenuStripped) CheckSysMenu(false);
        if (HostForm->Visible() && HostForm->HandleAllocated())
            win::SetWindowRgn(HostForm->Handle(), nullptr, true);
        // The window has no region now: switched on again, the frame gives it one.
        RegionDirty = true;
    }
}

// ---- The form's own scroll bars --------------------------------------------------------------------

void TsSkinProvider::UpdateScrollHandler() {
    if (HasState(fw::csDestroying) || HostForm == nullptr || !HostForm->HandleAllocated() ||
        !HostForm->AutoScroll())
        return;
    const win::HWND wnd = HostForm->Handle();
    if (skinData_->Skinned()) {
        SBUtilsEnsureStarted();
        if (Mv_UninitializeFlatSB != nullptr) Mv_UninitializeFlatSB(wnd);
        if (ScrollHandler != nullptr && ScrollHandler->Detached()) FreeScrollHandler();
        if (ScrollHandler == nullptr)
            ScrollHandler.reset(TmvMainWnd::Create<TmvScrollWnd>(wnd, skinData_.get(), Manager(), "", false));
    } else {
        FreeScrollHandler();
        SBUtilsEnsureStarted();
        if (Mv_InitializeFlatSB != nullptr) Mv_InitializeFlatSB(wnd);
    }
}

void TsSkinProvider::FreeScrollHandler() {
    ScrollHandler.reset();
}

// ---- Drawing forbid and permit -------------------------------------------------------------------

void ForbidDrawing(TsSkinProvider* Provider, bool MDIAlso) {
    Provider->SkinData()->BeginUpdate();
    if (Provider->Form() != nullptr && Provider->Form()->HandleAllocated())
        win::SendMessage(Provider->Form()->Handle(), win::WM_SETREDRAW, 0, 0);
    if (MDIAlso && Provider->Form() != nullptr && Provider->Form()->FormStyle() == fw::fsMDIChild &&
        FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider != Provider)
        ForbidDrawing(FormsState().MDISkinProvider, false);
}

void PermitDrawing(TsSkinProvider* Provider, bool MDIAlso) {
    Provider->SkinData()->EndUpdate(false);
    if (Provider->Form() != nullptr && Provider->Form()->HandleAllocated())
        win::SendMessage(Provider->Form()->Handle(), win::WM_SETREDRAW, 1, 0);
    if (MDIAlso && Provider->Form() != nullptr && Provider->Form()->FormStyle() == fw::fsMDIChild &&
        FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider != Provider)
        PermitDrawing(FormsState().MDISkinProvider, false);
}

}  // namespace skin
