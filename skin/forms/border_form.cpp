// The extended-border window: its geometry, region, placement and input.
#include <algorithm>

#include "framework/graphics/graphics.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/effects.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_options.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/form_messages.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/mask_paint.h"

namespace skin {

namespace {

constexpr std::intptr_t kAuxiliaryTag = -98;
// No activation, no owner z-order change and no WM_WINDOWPOSCHANGING. The last one matters because
// that message would otherwise run SnapWhileMoving on a placement the code has already worked out.
constexpr win::UINT kNoActNoOwnerNoChanging =
    0x610;                               // SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING
constexpr win::UINT kKeepPlace = 0x613;  // ... | SWP_NOSIZE | SWP_NOMOVE
constexpr win::UINT kShowInPlace =
    0x253;  // SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER
// The bits of kShowInPlace (0x253) plus SWP_NOREDRAW (0x008) and SWP_NOSENDCHANGING (0x400), which
// gives 0x65B. SWP_NOZORDER is not among them, so the insert-after argument still counts.
constexpr win::UINT kShowKeepAll = 0x65B;

int Width(const win::RECT& r) {
    return r.right - r.left;
}
int Height(const win::RECT& r) {
    return r.bottom - r.top;
}
// Right and bottom are exclusive, so two buttons that share an edge cannot both claim the pixel on
// it.
bool InRect(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
win::DWORD StyleOf(win::HWND w) {
    return static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_STYLE));
}
win::DWORD ExStyleOf(win::HWND w) {
    return static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_EXSTYLE));
}
// The cast to short restores the sign. Screen coordinates are negative on a monitor left of or
// above the primary one: a low word of 0xFFF6 must read as -10, not 65526.
int PointX(win::LPARAM l) {
    return static_cast<short>(win::LOWORD(static_cast<win::DWORD>(l)));
}
int PointY(win::LPARAM l) {
    return static_cast<short>(win::HIWORD(static_cast<win::DWORD>(l)));
}
// The inverse of PointX and PointY. Both halves are masked to 16 bits so that a negative x cannot
// spill into y: (-10, 5) packs to 0x0005FFF6, and PointX gives -10 again.
win::LPARAM MakePoint(int x, int y) {
    return static_cast<win::LPARAM>(static_cast<win::DWORD>((static_cast<unsigned>(y) & 0xFFFF) << 16 |
                                                            (static_cast<unsigned>(x) & 0xFFFF)));
}
// A missing Application counts as terminating, so the callers stop before they touch windows
// during startup or shutdown.
bool AppTerminating() {
    return fw::Application == nullptr || fw::Application->Terminated();
}

}  // namespace

// ---- Life cycle and the owner's view -----------------------------------------------------------------

TmvBorderForm::TmvBorderForm(TsSkinProvider* Owner) : OwnerProvider(Owner), OwnerDialog(nullptr) {
    // Owner must be set before CreateNewForm runs, because that method asks OwnerHandle for the
    // window to attach to. This constructor leaves OwnerDialog null, and the other methods choose
    // between the form branch and the dialog branch by that field.
    OwnerSkinData = Owner != nullptr ? Owner->SkinData() : nullptr;
    CreateNewForm();
}

TmvBorderForm::TmvBorderForm(TmvBorderOwner* Owner) : OwnerProvider(nullptr), OwnerDialog(Owner) {
    OwnerSkinData = Owner != nullptr ? Owner->BorderOwnerSkinData() : nullptr;
    CreateNewForm();
}

TmvBorderForm::~TmvBorderForm() {
    // The order matters. Animations are ended while the border window still exists, then the saved
    // window procedure is put back, so that messages sent while the window is destroyed no longer
    // reach BorderProc on an object that is going away.
    KillAnimations();
    if (BorderWindow != nullptr) BorderWindow->WindowProc = SavedBorderProc;
    BorderWindow.reset();
}

// Null when the form has no window handle yet. UpdateExBordersPos, ForwardToOwner and the hit test
// take null as a reason to do nothing.
win::HWND TmvBorderForm::OwnerHandle() const {
    if (OwnerDialog != nullptr) return OwnerDialog->BorderOwnerHandle();
    fw::TCustomForm* form = OwnerProvider->HostForm;
    return form != nullptr && form->HandleAllocated() ? form->Handle() : nullptr;
}

int TmvBorderForm::CaptionHeight(bool CheckSkin) const {
    return OwnerDialog != nullptr ? OwnerDialog->BorderCaptionHeight(CheckSkin)
                                  : OwnerProvider->CaptionHeight(CheckSkin);
}
// A dialog reports no menu line, so neither the region nor the hit test reserves room for one.
int TmvBorderForm::MenuHeight() const {
    return OwnerDialog != nullptr ? 0 : OwnerProvider->MenuHeight();
}
win::RECT TmvBorderForm::IconRect() const {
    return OwnerDialog != nullptr ? OwnerDialog->BorderIconRect() : OwnerProvider->IconRect();
}
TsFormStates TmvBorderForm::FormState() const {
    return OwnerDialog != nullptr ? OwnerDialog->BorderFormState() : OwnerProvider->StateBits;
}
// A dialog's own manager comes first, and the manager of its skin data is the fallback. The result
// can be null, so the callers pass it through OptionsOf, LookOf or SkinOf and test what comes
// back.
TsSkinManager* TmvBorderForm::SkinManager() const {
    if (OwnerDialog != nullptr) {
        if (TsSkinManager* m = OwnerDialog->BorderOwnerManager(); m != nullptr) return m;
        return OwnerSkinData != nullptr ? OwnerSkinData->GetSkinManager() : nullptr;
    }
    return OwnerProvider->SkinData()->GetSkinManager();
}
void TmvBorderForm::KillAnimations() {
    if (OwnerDialog != nullptr)
        OwnerDialog->BorderKillAnimations();
    else if (OwnerProvider != nullptr)
        OwnerProvider->KillAnimations();
}
void TmvBorderForm::SetHotHT(int Code) const {
    if (OwnerDialog != nullptr)
        OwnerDialog->BorderSetHotHT(Code);
    else
        OwnerProvider->SetHotHT(Code, true);
}
// A dialog is known only by its window handle, so its state is asked from Windows. A form answers
// from its own Enabled property.
bool TmvBorderForm::OwnerEnabled() const {
    if (OwnerDialog != nullptr) return OwnerHandle() != nullptr && win::IsWindowEnabled(OwnerHandle());
    return OwnerProvider->HostForm != nullptr && OwnerProvider->HostForm->Enabled();
}

// Without skin options all four margins are zero, and the geometry below then works as for a skin
// without a shadow.
win::RECT TmvBorderForm::ShadowSize() const {
    const TsSkinOptions* m = OptionsOf(SkinManager());
    return m != nullptr ? m->ShadowMargins : win::RECT{0, 0, 0, 0};
}

// How far the image reaches left of the owner's window. With a skin border of 8, a left shadow of
// 10 and a system border of 4 it is 8 + 10 - 4 = 14, so the border window starts 14 pixels to the
// left of the form.
int TmvBorderForm::OffsetX() const {
    return SkinBorderWidth(this) + ShadowSize().left - SysBorderWidth(OwnerHandle(), this, false);
}

// How far the image reaches above the owner's window. With a top shadow of 10, a skin title of 30,
// a system border of 4 and a caption of 22 it is 10 + 30 - 4 - 22 = 14. Without a caption the skin
// title drops out too: 10 + 0 - 4 - 0 = 6.
int TmvBorderForm::OffsetY() const {
    return ShadowSize().top + (CaptionHeight(false) != 0 ? SkinTitleHeight(this) : 0) -
           SysBorderWidth(OwnerHandle(), this, false) - CaptionHeight(false);
}

// False tells the caller to return at once, since this object may already be freed. True does not
// promise an image: the early exits below also return true, so the caller still has to test
// CacheBitmap.
bool TmvBorderForm::PaintAll() {
    // The border window shows the frame image its form's provider builds.
    if (OwnerProvider != nullptr) return OwnerProvider->PaintAll();
    // Without a provider: the skin's extended-border image around the form's rectangle.
    const win::HWND owner = OwnerHandle();
    TsSkinLook* m = LookOf(SkinManager());
    if (owner == nullptr || OwnerSkinData == nullptr) return true;
    win::RECT wr{};
    win::GetWindowRect(owner, &wr);
    const win::RECT s = ShadowSize();
    // The right and bottom counterparts of OffsetX. With offsets of 14 on both sides, a window 300
    // pixels wide gets an image 14 + 300 + 14 = 328 wide.
    const int extraR = SkinBorderWidth(this) + s.right - SysBorderWidth(owner, this, false);
    const int extraB = SkinBorderWidth(this) + s.bottom - SysBorderWidth(owner, this, false);
    const int w = OffsetX() + Width(wr) + extraR, h = OffsetY() + Height(wr) + extraB;
    if (w <= 0 || h <= 0) return true;
    OwnerSkinData->CacheBitmap = CreateBmp32(w, h);
    fw::TBitmap* bmp = OwnerSkinData->CacheBitmap.get();
    // The image starts out fully zero, so whatever the skin image leaves untouched stays
    // transparent in the layered window.
    FillDC(bmp->Canvas()->Handle(), win::RECT{0, 0, w, h}, 0);
    const int ex = m != nullptr ? m->ConstIndexes.ExBorder : -1;
    if (m != nullptr && ex >= 0 && m->IsValidImgIndex(ex)) {
        TsMaskData mask = *m->MaskAt(ex);
        DrawSkinRect(bmp, win::RECT{0, 0, w, h}, false, EmptyCI, mask,
                     win::GetActiveWindow() == owner ? 0 : 1, false);
    }
    const win::RECT form{OffsetX(), OffsetY(), OffsetX() + Width(wr), OffsetY() + Height(wr)};
    FillDC(bmp->Canvas()->Handle(), form, m != nullptr ? m->GetGlobalColor() : 0xC0C0C0);
    // GDI fills do not set alpha, so the area behind the dialog is made opaque here. Without this
    // step the fill would be invisible once the image is shown by alpha.
    FillAlphaRect(bmp, form, 255, false);
    OwnerSkinData->BackgroundStale = false;
    return true;
}

void TmvBorderForm::CreateNewForm() {
    // The window has no owner component, so the unique_ptr alone decides when it is freed.
    BorderWindow = std::make_unique<fw::TForm>(nullptr);
    BorderWindow->SetTag(kAuxiliaryTag);
    BorderWindow->SetVisible(false);
    BorderWindow->SetBorderStyle(fw::bsNone);
    const win::HWND w = BorderWindow->Handle();
    // The bits are WS_EX_NOACTIVATE, WS_EX_LAYERED and WS_EX_TOOLWINDOW. UpdateLayeredWindow fails
    // without the layered bit, and the other two keep the window from taking the focus and from
    // getting a taskbar button.
    win::SetWindowLong(w, win::GWL_EXSTYLE, static_cast<long>(0x08080080));
    // For a top-level window GWL_HWNDPARENT sets the owner window, not a parent. The call returns
    // the previous owner, which is kept in PrevOwnerWnd.
    PrevOwnerWnd = reinterpret_cast<win::HWND>(
        win::SetWindowLongPtr(w, win::GWL_HWNDPARENT, reinterpret_cast<win::LONG_PTR>(OwnerHandle())));
    // The original procedure is saved before it is replaced. BorderProc passes on through it what
    // it does not consume, and the destructor puts it back.
    SavedBorderProc = BorderWindow->WindowProc;
    BorderWindow->WindowProc = fw::TWndMethod(this, &TmvBorderForm::BorderProc);
}

// ---- Placement ----------------------------------------------------------------------------------------

void TmvBorderForm::UpdateExBordersPos(bool Repaint, unsigned char Alpha) {
    // The work goes in three stages: decide whether to place at all and where in the z-order,
    // bring the image up to date, then size, upload and show the window. UpdateLocked is held from
    // the first SetWindowPos on, because these calls send messages that could lead back here. Each
    // later exit must release it, except those where this object may be gone.
    const win::HWND owner = OwnerHandle();
    win::RECT r{};
    if (AppTerminating() || UpdateLocked || owner == nullptr || !win::GetWindowRect(owner, &r) ||
        (OwnerSkinData != nullptr && OwnerSkinData->PrintTarget != nullptr))
        return;
    TsSkinProvider* p = OwnerProvider;
    fw::TCustomForm* form = p != nullptr ? p->HostForm : nullptr;
    TsCommonData* sd = OwnerSkinData;
    if (sd == nullptr) return;
    bool none = false;
    win::HWND insertAfter = owner;
    int zoomCut = 0;
    if (p != nullptr) {
        if (BorderWindow == nullptr) CreateNewForm();
        if ((sd->StateFlags & 0x800) != 0 || InAnimation(p) || sd->GetUpdating() || !p->DrawNonClientArea())
            return;
        if (p->HasState(fw::csDestroying) || form->HasState(fw::csDestroying)) {
            p->InitExBorders(false);  // frees this object
            return;
        }
        // A hidden form normally needs no border window, so it is dropped. A state beyond
        // Activating, such as a running minimize, keeps it, because the border image then stands
        // in for the hidden form. The stale mark makes the next showing paint afresh, and the
        // window is created again further up.
        if (!form->Visible() &&
            (p->StateBits.Empty() || p->StateBits == TsFormStates{TsFormState::Activating})) {
            if (BorderWindow != nullptr) BorderWindow->WindowProc = SavedBorderProc;
            BorderWindow.reset();
            sd->BackgroundStale = true;
            return;
        }
        UpdateLocked = true;
        // For a stay-on-top form the neighbour in the z-order is chosen only after painting, which
        // none records. A form that is topmost by its extended style alone is put among the
        // topmost windows first, and its border then follows with the same insert-after value.
        if (form->FormStyle() == fw::fsStayOnTop) {
            if (win::GetActiveWindow() == owner)
                win::SetWindowPos(owner, win::HWND_TOP, 0, 0, 0, 0, kKeepPlace);
            none = true;
        } else if ((ExStyleOf(owner) & win::WS_EX_TOPMOST) != 0) {
            win::SetWindowPos(owner, win::HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
            insertAfter = win::HWND_TOPMOST;
        }
        // Taken off the height of a maximized form's border window while Aero is on: an image 800
        // high gets a window 795 high.
        zoomCut = win::IsZoomed(owner) && AeroIsEnabled() ? 5 : 0;
    } else {
        // A dialog: its border window stands directly below it, or topmost with a topmost dialog.
        if (!win::IsWindowVisible(owner)) return;
        if (BorderWindow == nullptr) CreateNewForm();
        UpdateLocked = true;
        if ((ExStyleOf(owner) & win::WS_EX_TOPMOST) != 0) {
            if (win::GetActiveWindow() == owner)
                win::SetWindowPos(owner, win::HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
            insertAfter = win::HWND_TOPMOST;
        } else {
            // As with a stay-on-top form, the neighbour is looked up after the image is ready.
            none = true;
        }
    }

    // The image.
    if (FormState().HasAny({TsFormState::BlendMoving, TsFormState::Minimizing, TsFormState::SkinChange}) ||
        CoreState().aSkinChanging) {
        // The form's paint handler may free the form, and this border with its provider.
        if ((sd->BackgroundStale || sd->CacheBitmap == nullptr) && !PaintAll()) return;
        // The picture changes even when the size does not, so the upload below has to be forced.
        Repaint = true;
        if (p != nullptr) {
            // The whole form, client controls included: the form itself is hidden meanwhile.
            if (sd->CacheBitmap != nullptr) PaintFormTo(sd->CacheBitmap.get(), p);
        } else if (sd->CacheBitmap != nullptr) {
            // The dialog's own client area, as the screen shows it, into its image.
            win::RECT cr{};
            win::GetClientRect(owner, &cr);
            const win::POINT client = win::GetClientOffset(owner);
            // The client area's place inside the image: the offset from image to window, plus the
            // offset from window to client area.
            const win::RECT dst{OffsetX() + client.x, OffsetY() + client.y, OffsetX() + client.x + Width(cr),
                                OffsetY() + client.y + Height(cr)};
            win::HDC dc = win::GetDC(owner);
            win::BitBlt(sd->CacheBitmap->Canvas()->Handle(), dst.left, dst.top, Width(cr), Height(cr), dc, 0,
                        0, win::SRCCOPY);
            win::ReleaseDC(owner, dc);
            // The copied screen pixels carry no usable alpha, so this part is made opaque.
            // Otherwise the client area would vanish from the layered window.
            FillAlphaRect(sd->CacheBitmap.get(), dst, 255, false);
        }
    } else if (sd->BackgroundStale || sd->CacheBitmap == nullptr) {
        // On false nothing of this object may be touched any more, not even to release
        // UpdateLocked.
        if (!PaintAll()) return;
        Repaint = true;
    }
    fw::TBitmap* cache = sd->CacheBitmap.get();
    // PaintAll can succeed without making an image, for instance when the computed size is not
    // positive. The lock must be released here, or no later call would place the border again.
    if (cache == nullptr) {
        UpdateLocked = false;
        return;
    }
    // The distance from the image's top to the window's top. It is normally OffsetY. When the
    // system caption is the taller one, it is built from the shadow and the title difference
    // instead.
    const int v = p != nullptr && p->SysCaptionTaller ? ShadowSize().top + DiffTitle(this) + 4 : OffsetY();
    const int hOff = OffsetX();
    const int w = cache->Width();
    const int ht = cache->Height();
    // SetWindowPos puts a window directly below the one named. Naming the owner places the border
    // just beneath it. Naming the window above the owner places the border just over it, which is
    // wanted for a minimized or resizing owner. With nothing above the owner, HWND_TOP serves.
    if (none) {
        if (win::IsIconic(owner) || FormState().Has(TsFormState::Resizing)) {
            insertAfter = win::GetWindow(owner, win::GW_HWNDPREV);
            if (insertAfter == nullptr) insertAfter = win::HWND_TOP;
        } else {
            insertAfter = owner;
        }
    }
    const win::HWND bw = BorderWindow->Handle();
    win::RECT br{};
    win::GetWindowRect(bw, &br);
    win::UINT flags = kNoActNoOwnerNoChanging;
    // A repaint counts as a size change, so that a new image of the same size still takes the
    // upload path.
    const bool resized = Repaint || Width(br) != w || Height(br) != ht - zoomCut;
    if (!resized) flags |= win::SWP_NOSIZE;
    if (!Repaint) flags |= win::SWP_NOREDRAW;
    const win::POINT pos{r.left - hOff, r.top - v};
    // During ForwardBelow only the position is updated, because the upload path would replace the
    // region and close the one-pixel hole that method has just made.
    if (mvLayered() && resized && !InMouseForward) {
        // The constant alpha scales the whole image on top of its per-pixel alpha. A form with its
        // own alpha blending overrides the Alpha argument, so border and form stay equally
        // transparent.
        win::BLENDFUNCTION blend{
            win::AC_SRC_OVER, 0,
            static_cast<win::BYTE>(form != nullptr && form->AlphaBlend() ? form->AlphaBlendValue() : Alpha),
            win::AC_SRC_ALPHA};
        if (Width(br) != w || Height(br) != ht - zoomCut)
            win::MoveWindow(bw, pos.x, pos.y, w, ht - zoomCut, false);
        // MakeRgn measures the border window itself, so the move above has to come first. Windows
        // owns the region after this call, and it must not be deleted here.
        win::SetWindowRgn(bw, MakeRgn(0, 0), false);
        int cacheHeight = ht;
        // A maximized form loses its lower edge: an image 800 high with a bottom shadow of 10, a
        // system border of 8 and a cut of 5 becomes 777 high. The cached image itself is
        // shortened, not just the copy.
        if (form != nullptr && form->WindowState() == fw::wsMaximized && zoomCut != 0) {
            cacheHeight = ht - ShadowSize().bottom - SysBorderWidth(owner, this, true) - zoomCut;
            cache->SetHeight(cacheHeight);
            win::MoveWindow(bw, pos.x, pos.y, w, cacheHeight, false);
        }
        // The frame image holds the skin's straight alpha (the form paints its own frame from it):
        // the border window is given a premultiplied copy.
        std::unique_ptr<fw::TBitmap> shown = CreateBmp32(w, cacheHeight);
        win::BitBlt(shown->Canvas()->Handle(), 0, 0, w, cacheHeight, cache->Canvas()->Handle(), 0, 0,
                    win::SRCCOPY);
        // AC_SRC_ALPHA expects colours already multiplied by alpha. This is done on the copy,
        // because doing it in the cache would darken the form's own frame and would add up with
        // each upload.
        PremultiplyAlpha(shown.get());
        win::HDC screen = win::GetDC(nullptr);
        win::POINT dst = pos, src{0, 0};
        win::SIZE size{w, cacheHeight};
        // Position, size and picture change in one call, so no frame shows the new image at the
        // old place. The colour key argument has no effect, as only ULW_ALPHA is passed.
        win::UpdateLayeredWindow(bw, screen, &dst, &size, shown->Canvas()->Handle(), &src, 0x1FFFFFFF, &blend,
                                 win::ULW_ALPHA);
        win::ReleaseDC(nullptr, screen);
        if (win::IsWindowVisible(bw)) {
            win::SetWindowPos(bw, insertAfter, 0, 0, 0, 0, flags | win::SWP_NOMOVE | win::SWP_NOSIZE);
        } else {
            // With Alpha 0 the owner's WS_VISIBLE bit is taken off just for the call that shows
            // the border, so that Windows regards the owner as hidden meanwhile. SetWindowLong
            // changes only the bit and hides nothing on the screen. The saved style is then put
            // back whole.
            const win::DWORD st = StyleOf(owner);
            if (Alpha == 0)
                win::SetWindowLong(owner, win::GWL_STYLE, static_cast<long>(st & ~win::WS_VISIBLE));
            win::SetWindowPos(bw, insertAfter, 0, 0, 0, 0, kShowInPlace);
            if (Alpha == 0) win::SetWindowLong(owner, win::GWL_STYLE, static_cast<long>(st));
        }
    } else {
        // Nothing to upload: the window is only moved and restacked, which is the cheap path while
        // a form is dragged.
        win::SetWindowPos(bw, insertAfter, pos.x, pos.y, 0, 0, flags | win::SWP_NOSIZE);
    }
    UpdateLocked = false;
}

// Builds the window region: the whole border window less a hole where the form's client area
// shows. The caller owns the result until it hands it to SetWindowRgn. Null means no region at
// all, and SetWindowRgn then shows the window whole.
win::HRGN TmvBorderForm::MakeRgn(int NewWidth, int NewHeight) const {
    if (BorderWindow == nullptr) return nullptr;
    const win::HWND owner = OwnerHandle();
    win::RECT br{};
    win::GetWindowRect(BorderWindow->Handle(), &br);
    const int bw = Width(br), bh = Height(br);
    const win::RECT s = ShadowSize();
    win::HRGN outer = nullptr;
    if (owner != nullptr && win::IsZoomed(owner)) {
        // The shadow and the frame parts beyond the screen are cut off a maximized window. With
        // shadows of 10, a system border of 4, a difference of 4 and a width of 1000 the region
        // runs from x 18 to 982.
        const int sb = SysBorderWidth(owner, this, false), d = DiffBorder(this);
        outer = win::CreateRectRgn(s.left + sb + d, s.top + 4, bw - sb - d - s.right, bh - sb - d - s.bottom);
    }
    // In these states the image holds the complete form, client area included, so there is no
    // hole. Unless the owner is maximized the result is null.
    if (FormState().HasAny({TsFormState::BlendMoving, TsFormState::Minimizing, TsFormState::SkinChange,
                            TsFormState::HideCaptured}))
        return outer;
    if (outer == nullptr) outer = win::CreateRectRgn(0, 0, bw, bh);
    const int cw = GetClientWidth(owner), ch = GetClientHeight(owner);
    int left = 0, top = 0, right = 0, bottom = 0;
    if (TsSkinProvider* p = OwnerProvider; p != nullptr) {
        fw::TCustomForm* form = p->HostForm;
        left = p->OffsetX();
        top = p->OffsetY();
        right = left + cw;
        bottom = top + ch;
        if (FormState().Has(TsFormState::Resizing) && !p->ShowAnimating) {
            // While sizing, the hole follows the smaller of the old and the new client area. If
            // the client was 300 wide and is now 340, the hole stays 300 wide. Otherwise the
            // coming size is applied: client 300, window 316 and NewWidth 330 give a hole of 300 +
            // 330 - 316 = 314. The height goes the same way.
            const win::RECT& prev = p->LastClientRect;
            if (prev.right != 0 && prev.right < cw) right = left + prev.right;
            // The window still has its old size here (the form's own may already be the new one).
            else if (NewWidth != 0 && NewWidth > form->Constraints()->MinWidth())
                right = left + cw + NewWidth - GetWindowWidth(owner);
            if (prev.bottom != 0 && prev.bottom < ch)
                bottom = top + prev.bottom;
            else if (NewHeight != 0 && NewHeight > form->Constraints()->MinHeight())
                bottom = top + ch + NewHeight - GetWindowHeight(owner);
        } else {
            // The form's skinned scroll bars lie outside its client area: they belong to the hole.
            right += p->ScrollBarWidth();
            bottom += p->ScrollBarHeight();
        }
        // Windows does not count the menu as client area, so the hole is raised by its height: two
        // lines of 20 raise it by 40.
        top -= p->GetLinesCount() * MenuHeight();  // the menu line belongs to the hole
    } else {
        const TmvBorderOwner* d = OwnerDialog;
        const win::POINT offset = d->BorderClientOffset();
        left = offset.x;
        top = offset.y;
        if (FormState().Has(TsFormState::Resizing)) {
            const win::SIZE savedWindow = d->BorderSavedWindowSize();
            const win::SIZE savedClient = d->BorderSavedClientSize();
            // A saved size of zero means none was saved, and the window's present size stands in.
            // The coming size is then compared with the same window size the client width belongs
            // to.
            const int ww = savedWindow.cx != 0 ? savedWindow.cx : GetWindowWidth(owner);
            const int wh = savedWindow.cy != 0 ? savedWindow.cy : GetWindowHeight(owner);
            if (savedClient.cx != 0 && savedClient.cx < cw)
                right = left + savedClient.cx;
            else if (NewWidth != 0)
                right = left + cw + NewWidth - ww;
            else
                right = left + cw;
            if (savedClient.cy != 0 && savedClient.cy < ch)
                bottom = top + savedClient.cy;
            else if (NewHeight != 0)
                bottom = top + ch + NewHeight - wh;
            else
                bottom = top + ch;
        } else {
            // At rest the hole is taken from the skin's measures, not from the system's client
            // offset. The bottom comes from the image: 400 high with a border of 8 and a shadow of
            // 10 gives 382.
            left = s.left + SkinBorderWidth(this);
            right = left + cw;
            const int cacheHeight = OwnerSkinData != nullptr && OwnerSkinData->CacheBitmap != nullptr
                                        ? OwnerSkinData->CacheBitmap->Height()
                                        : bh;
            bottom = cacheHeight - SkinBorderWidth(this) - s.bottom;
        }
    }
    win::HRGN hole = win::CreateRectRgn(left, top, right, bottom);
    // XOR cuts the hole out as long as it lies inside the outer region. A part reaching beyond it
    // would be added instead. CombineRgn copies the data, so the hole is deleted straight after.
    win::CombineRgn(outer, outer, hole, win::RGN_XOR);
    win::DeleteObject(hole);
    return outer;
}

// ---- Hit testing -------------------------------------------------------------------------------------

bool TmvBorderForm::MouseAboveTheShadow(const fw::TMessage& Message) const {
    if (AppTerminating() || OwnerSkinData == nullptr || BorderWindow == nullptr) return false;
    const TsSkinLook* m = LookOf(SkinManager());
    if (m == nullptr || !m->Active()) return false;
    int x = PointX(Message.LParam), y = PointY(Message.LParam);
    win::RECT br{};
    win::GetWindowRect(BorderWindow->Handle(), &br);
    // Non-client messages carry screen coordinates and are converted here: x 510 with the window
    // at 500 becomes 10. Messages from WM_MOUSEMOVE to WM_MBUTTONDBLCLK are already relative to
    // this window, and converting them would shift the point twice.
    if (Message.Msg < win::WM_MOUSEMOVE || Message.Msg > win::WM_MBUTTONDBLCLK) {
        x -= br.left;
        y -= br.top;
    }
    const win::HWND owner = OwnerHandle();
    // A maximized owner has its shadow cut off by the region, so no point counts as shadow.
    if (owner != nullptr && win::IsZoomed(owner)) return false;
    const win::RECT s = ShadowSize();
    if (s.top <= y && y <= Height(br) - s.bottom && s.left <= x && x <= Width(br) - s.right) return false;
    // Besides answering, the test clears the highlighted title button, so that it does not stay
    // lit when the mouse slips out over the shadow.
    SetHotHT(-1);
    return true;
}

// Returns a number counted from 1, or 0 for no button. Only visible standard buttons count: with
// close and minimize but no maximize, minimize is 2 and the first extra button 3. Extra buttons
// count even when hidden, so that Ex_WMNCHitTest can turn the number back into a list index.
int TmvBorderForm::TitleButtonAt(win::POINT P) const {
    if (OwnerDialog != nullptr) return OwnerDialog->BorderTitleButtonAt(P);
    const TsSkinProvider* p = OwnerProvider;
    const TsSystemMenu* sm = p->SysMenu.get();
    int n = 0;
    if (sm != nullptr && sm->VisibleClose()) {
        n = 1;
        if (InRect(p->CloseButton.BtnRect, P)) return 1;
        if (sm->VisibleMax() && (++n, InRect(p->MaxButton.BtnRect, P))) return n;
        if (sm->VisibleMin() && (++n, InRect(p->MinButton.BtnRect, P))) return n;
        if ((p->HostForm->BorderIcons() & fw::BorderIconBit(fw::biHelp)) != 0 &&
            (++n, InRect(p->HelpButton.BtnRect, P)))
            return n;
    }
    for (int i = 0; i < p->TitleButtons()->Count(); ++i) {
        ++n;
        const TsTitleButton* b = p->TitleButtons()->Items(i);
        if (b->Visible && InRect(b->CaptionBtn.BtnRect, P)) return n;
    }
    return 0;
}

// The tests run from the most specific to the most general, and the first match wins: the event
// handler, title buttons, sizing edges, caption, menu, grip. The method also updates the
// highlighted button, so calling it is not free of side effects. It returns -1 for a missing or
// disabled owner and where nothing matches.
int TmvBorderForm::Ex_WMNCHitTest(fw::TMessage& Message) {
    TsSkinProvider* p = OwnerProvider;
    if (p != nullptr && p->OnExtHitTest) {
        Message.Result = 0;
        p->OnExtHitTest(Message);
        if (Message.Result != 0) return static_cast<int>(Message.Result);
    }
    int code = -1;
    const win::HWND owner = OwnerHandle();
    if (owner == nullptr || !win::IsWindowEnabled(owner) || BorderWindow == nullptr) return -1;
    win::RECT br{};
    win::GetWindowRect(BorderWindow->Handle(), &br);
    // Made relative to the border window, the same system the button rectangles and the shadow
    // margins use.
    const win::POINT pt{PointX(Message.LParam) - br.left, PointY(Message.LParam) - br.top};
    const TsSystemMenu* sm = p != nullptr ? p->SysMenu.get() : nullptr;
    const bool help = (ExStyleOf(owner) & win::WS_EX_CONTEXTHELP) != 0;
    const bool iconic = win::IsIconic(owner);

    // Title buttons.
    if (const int k = TitleButtonAt(pt); k > 0 && OwnerDialog != nullptr) {
        // A dialog shows its close button and, with context help, its help button.
        code = k == 1 ? win::HTCLOSE : win::HTHELP;
        SetHotHT(code);
        return code;
    } else if (k > 0 && sm != nullptr) {
        int n = 0;
        // The number of standard buttons, needed to tell them from the extra ones. With close,
        // maximize and minimize it is 3, so button 4 is the extra button with index 4 - 3 - 1 = 0.
        if (sm->VisibleClose())
            n = 1 + (sm->VisibleMax() ? 1 : 0) + (sm->VisibleMin() || iconic ? 1 : 0) + (help ? 1 : 0);
        if (k <= n) {
            switch (k) {
                case 1:
                    if (sm->VisibleClose()) code = win::HTCLOSE;
                    break;
                case 2:
                    // The second place belongs to whichever of maximize, minimize and help is
                    // shown first. A disabled button answers as caption, so pressing it acts on
                    // the title bar. Maximize stays a button while restore is enabled, unless the
                    // window is minimized.
                    if (sm->VisibleMax())
                        code = sm->EnabledMax()
                                   ? win::HTMAXBUTTON
                                   : (!sm->EnabledRestore() || iconic ? win::HTCAPTION : win::HTMAXBUTTON);
                    else if (sm->VisibleMin() || iconic)
                        code = sm->EnabledMin() ? win::HTMINBUTTON : win::HTCAPTION;
                    else if (help)
                        code = win::HTHELP;
                    break;
                case 3:
                    if (sm->VisibleMin() || iconic)
                        code = iconic || sm->EnabledMin() ? win::HTMINBUTTON : win::HTCAPTION;
                    else if (help)
                        code = win::HTHELP;
                    break;
                case 4:
                    if (help && sm->VisibleMax()) code = win::HTHELP;
                    break;
                default:
                    break;
            }
        } else if (k <= n + p->TitleButtons()->Count()) {
            const int i = k - n - 1;
            // A disabled extra button leaves the code at -1, and the point goes on to the sizing
            // and caption tests below.
            if (p->TitleButtons()->Items(i)->Enabled) code = HTUDBTN + i;
        }
        if (code != -1) {
            p->SetHotHT(code, true);
            return code;
        }
    }

    // Sizing zones.
    const win::RECT s = ShadowSize();
    const int bw = Width(br), bh = Height(br);
    // Only a sizeable window that is not maximized has sizing edges. Top or bottom is found first
    // and then combined with left or right, which yields the corners. With shadows of 10 and a
    // system border of 8, the point (12, 13) is in both the top and the left band and gives
    // HTTOPLEFT.
    if (!win::IsZoomed(owner) && (StyleOf(owner) & win::WS_THICKFRAME) != 0) {
        const int f = SysBorderWidth(owner, this, false);
        if (s.top <= pt.y && pt.y <= s.top + 4)
            code = win::HTTOP;
        else if (bh - f - s.bottom <= pt.y && pt.y <= bh - s.bottom)
            code = win::HTBOTTOM;
        if (s.left <= pt.x && pt.x <= f + s.left)
            code = code == win::HTTOP      ? win::HTTOPLEFT
                   : code == win::HTBOTTOM ? win::HTBOTTOMLEFT
                                           : win::HTLEFT;
        else if (bw - f - s.right <= pt.x && pt.x <= bw - s.right)
            code = code == win::HTTOP      ? win::HTTOPRIGHT
                   : code == win::HTBOTTOM ? win::HTBOTTOMRIGHT
                                           : win::HTRIGHT;
        if (code != -1) {
            SetHotHT(-1);
            return code;
        }
    }
    SetHotHT(-1);
    const int captionBottom = SysBorderHeight(owner, this, true) + CaptionHeight(true) + s.top;
    if (pt.y >= 0 && pt.y <= captionBottom) return InRect(IconRect(), pt) ? win::HTSYSMENU : win::HTCAPTION;
    if (pt.y <= SysBorderHeight(owner, this, true) + CaptionHeight(true) + MenuHeight()) return win::HTMENU;
    // The grip.
    TsSkinArrays* m = SkinOf(SkinManager());
    if (m != nullptr && p != nullptr && IsGripVisible(p)) {
        const int grip = m->GetMaskIndex("GLOBALINFO", "GRIPIMAGE");
        if (grip >= 0 && m->IsValidImgIndex(grip)) {
            // The grip is an image inside the corner and lies outside the narrow edge bands, so it
            // gets its own test. It answers as the bottom right corner.
            const win::POINT g = p->RBGripPoint(grip);
            if (pt.x > g.x && pt.y > g.y) code = win::HTBOTTOMRIGHT;
        }
    }
    SetHotHT(code == -1 ? 0 : code);
    return code;
}

// Windows was told HTOBJECT for this window, so the code in the message is of no use for choosing
// a cursor. The real code is worked out from the present mouse position and written into the low
// word, and the high word with the mouse message is kept. False leaves the cursor to the saved
// procedure.
bool TmvBorderForm::Ex_WMSetCursor(fw::TMessage& Message) {
    win::POINT c{};
    win::GetCursorPos(&c);
    fw::TMessage hit{win::WM_NCHITTEST, 0, MakePoint(c.x, c.y), 0};
    const int code = Ex_WMNCHitTest(hit);
    Message.LParam = static_cast<win::LPARAM>((static_cast<win::DWORD>(Message.LParam) & 0xFFFF0000u) |
                                              (static_cast<unsigned>(code) & 0xFFFF));
    if (MouseAboveTheShadow(hit)) return false;
    const char* cursor = nullptr;
    switch (code) {
        case win::HTCAPTION:
        case win::HTMENU:
            cursor = win::IDC_ARROW;
            break;
        case win::HTLEFT:
        case win::HTRIGHT:
            cursor = win::IDC_SIZEWE;
            break;
        case win::HTTOP:
        case win::HTBOTTOM:
            cursor = win::IDC_SIZENS;
            break;
        case win::HTTOPLEFT:
        case win::HTBOTTOMRIGHT:
            cursor = win::IDC_SIZENWSE;
            break;
        case win::HTTOPRIGHT:
        case win::HTBOTTOMLEFT:
            cursor = win::IDC_SIZENESW;
            break;
        default:
            return false;
    }
    win::SetCursor(win::LoadCursor(nullptr, cursor));
    return true;
}

// ---- The border window's procedure -----------------------------------------------------------------

void TmvBorderForm::ForwardToOwner(fw::TMessage& Message, win::WPARAM HitCode) {
    const win::HWND owner = OwnerHandle();
    if (owner == nullptr) return;
    // SendMessage waits for the owner, so its answer can be handed back as the result of the
    // border's own message. The position is passed on unchanged.
    Message.Result = win::SendMessage(owner, Message.Msg, HitCode, Message.LParam);
}

// Passes a mouse message over the shadow to the window underneath. WindowFromPoint ignores a
// window whose region leaves the point out, so the hole must be in place before it is asked. The
// flag is cleared on each way out of this method.
void TmvBorderForm::ForwardBelow(fw::TMessage& Message) {
    InMouseForward = true;
    const auto done = fw::OnScopeExit([this] { InMouseForward = false; });
    const win::HWND bw = BorderWindow->Handle();
    win::RECT br{};
    win::GetWindowRect(bw, &br);
    const int x = PointX(Message.LParam), y = PointY(Message.LParam);
    // A one-pixel hole at the mouse: the next message there reaches the window below directly.
    win::HRGN rgn = MakeRgn(0, 0);
    // MakeRgn gives null for a window shown whole. A full rectangle takes its place, since
    // CombineRgn needs a region to cut the dot from.
    if (rgn == nullptr) rgn = win::CreateRectRgn(0, 0, Width(br), Height(br));
    win::HRGN dot = win::CreateRectRgn(x, y, x + 1, y + 1);
    win::CombineRgn(rgn, rgn, dot, win::RGN_XOR);
    win::DeleteObject(dot);
    fw::TCustomForm* form = OwnerProvider != nullptr ? OwnerProvider->HostForm : nullptr;
    // For a modal form the region is not applied, so it still belongs to this method and has to be
    // deleted. In the other case SetWindowRgn takes it over.
    if (form != nullptr && (form->FormState() & fw::FormStateBit(fw::fsModal)) != 0)
        win::DeleteObject(rgn);
    else
        win::SetWindowRgn(bw, rgn, false);
    const win::POINT screen{br.left + x, br.top + y};
    const win::HWND below = win::WindowFromPoint(screen);
    // The border and its owner are left out, so the message cannot come straight back here.
    if (below != nullptr && below != bw && below != OwnerHandle()) {
        win::LPARAM lp = Message.LParam;
        if (Message.Msg == win::WM_MOUSEMOVE) {
            win::RECT wr{};
            win::GetWindowRect(below, &wr);
            lp = MakePoint(screen.x - wr.left, screen.y - wr.top);
        } else {
            win::POINT c = screen;
            win::ScreenToClient(below, &c);
            lp = MakePoint(c.x, c.y);
        }
        Message.Result = win::SendMessage(below, Message.Msg, Message.WParam, lp);
    }
}

// Stretches the form over the work area in one direction, or takes it back on the next double
// click. The two directions have separate states and can be combined. SavedBounds is not a true
// rectangle: its right and bottom hold the width and the height.
void TmvBorderForm::ToggleSize(int Code) {
    TsSkinProvider* p = OwnerProvider;
    fw::TCustomForm* form = p->HostForm;
    if (form->BorderStyle() != fw::bsSizeable) return;
    win::RECT work{};
    win::SystemParametersInfo(win::SPI_GETWORKAREA, 0, &work, 0);
    if (Code == win::HTLEFT || Code == win::HTRIGHT) {
        if (p->StateBits.Has(TsFormState::HorzMax)) {
            form->SetBounds(p->SavedBounds.left, form->Top(), p->SavedBounds.right, form->Height());
            p->StateBits.Exclude(TsFormState::HorzMax);
        } else {
            p->SavedBounds.left = form->Left();
            p->SavedBounds.right = form->Width();
            // Room is left for the part of the skin border that reaches beyond the window: a work
            // area 1920 wide with a difference of 4 gives left 4 and width 1912.
            const int d = DiffBorder(this);
            form->SetBounds(work.left + d, form->Top(), Width(work) - 2 * d, form->Height());
            p->StateBits.Include(TsFormState::HorzMax);
        }
    } else {
        if (p->StateBits.Has(TsFormState::VertMax)) {
            form->SetBounds(form->Left(), p->SavedBounds.top, form->Width(), p->SavedBounds.bottom);
            p->StateBits.Exclude(TsFormState::VertMax);
        } else {
            p->SavedBounds.top = form->Top();
            p->SavedBounds.bottom = form->Height();
            // The top leaves room for the skin title, the bottom for the border: a work area 1040
            // high with differences of 8 and 4 gives top 8 and height 1028.
            const int d = DiffTitle(this);
            form->SetBounds(form->Left(), work.top + d, form->Width(), Height(work) - d - DiffBorder(this));
            p->StateBits.Include(TsFormState::VertMax);
        }
    }
}

// Called for WM_SHOWWINDOW. True means the message is consumed and the saved procedure does not
// see it. Only hiding is of interest: WParam 0, through a direct call or because the owner window
// closes.
bool TmvBorderForm::CaptureForHide(fw::TMessage& Message) {
    TsSkinProvider* p = OwnerProvider;
    if (!mvLayered() || p == nullptr || CoreState().InAnimationProcess || !p->DrawNonClientArea())
        return false;
    if (Message.WParam != 0 || (Message.LParam != 0 && Message.LParam != win::SW_PARENTCLOSING)) return false;
    if (p->StateBits.Has(TsFormState::Minimizing)) {
        Message.Result = 0;
        return true;
    }
    // A hide in progress can send the message again. The image is already taken, and painting the
    // form again could catch it half hidden.
    if (p->StateBits.Has(TsFormState::HideCaptured)) return true;
    TsSkinOptions* m = OptionsOf(SkinManager());
    const TmvAnimEffects* fx = m != nullptr ? m->AnimEffects() : nullptr;
    const bool appMinimizing = fw::Application != nullptr && win::IsIconic(fw::Application->Handle());
    if (fx == nullptr || !fx->FormHide->Active || fx->FormHide->Time == 0 || appMinimizing) return false;
    fw::TBitmap* cache = OwnerSkinData != nullptr ? OwnerSkinData->CacheBitmap.get() : nullptr;
    if (cache == nullptr || cache->Empty() || BorderWindow == nullptr) return false;
    // The border window keeps the form's last image, whole and opaque, for the hide animation.
    p->StateBits.Include(TsFormState::HideCaptured);
    PaintFormTo(cache, p);
    // The lock stays on after the return, so that UpdateExBordersPos cannot replace the captured
    // image.
    UpdateLocked = true;
    const win::HWND bw = BorderWindow->Handle();
    SetFormBlendValue(bw, cache, 255, nullptr);
    // With HideCaptured set above, MakeRgn makes no hole, so the client area painted into the
    // image shows as well.
    win::SetWindowRgn(bw, MakeRgn(0, 0), false);
    // A null insert-after is HWND_TOP, so the captured image is raised as it is shown.
    win::SetWindowPos(bw, nullptr, 0, 0, 0, 0, kShowKeepAll);
    return true;
}

// Works on WM_WINDOWPOSCHANGING by editing the WINDOWPOS in place: Windows uses whatever position
// is left there. It applies only while the border image itself is being dragged.
void TmvBorderForm::SnapWhileMoving(fw::TMessage& Message) {
    TsSkinProvider* p = OwnerProvider;
    auto* wp = reinterpret_cast<win::WINDOWPOS*>(Message.LParam);
    const win::HWND owner = OwnerHandle();
    if (p == nullptr || wp == nullptr || BorderWindow == nullptr || owner == nullptr ||
        !p->StateBits.Has(TsFormState::BlendMoving) || !p->ScreenSnap || win::IsZoomed(owner) ||
        (wp->flags & win::SWP_NOMOVE) != 0 || (wp->x == 0 && wp->y == 0))
        return;
    const win::HWND bw = BorderWindow->Handle();
    win::MONITORINFO mi;
    win::GetMonitorInfo(win::MonitorFromWindow(bw, win::MONITOR_DEFAULTTONEAREST), &mi);
    const win::RECT w = mi.rcWork;
    const TsSkinArrays* m = SkinOf(SkinManager());
    const TsSkinData* g = m != nullptr ? m->SkinGlobals() : nullptr;
    const int align = g != nullptr ? g->AlignOffset : 0;
    const win::RECT s = ShadowSize();
    win::RECT br{};
    win::GetWindowRect(bw, &br);
    // The distances leave out the shadow, so the visible frame meets the screen edge. With a width
    // of 400, a right shadow of 10 and no alignment offset the distance is 390: on a work area
    // ending at 1920 the window stops at 1530, and its shadow hangs over the edge.
    SnapEdge(wp->x, w.right, Width(br) + align - s.right, p->SnapBuffer);
    SnapEdge(wp->y, w.bottom, Height(br) + align - s.bottom, p->SnapBuffer);
    SnapEdge(wp->x, w.left, s.left - align, p->SnapBuffer);
    SnapEdge(wp->y, w.top, s.top - align, p->SnapBuffer);
}

// True means the drag is taken over by the moving image, and the caller must not forward the
// click. False leaves the move to the owner's own handling.
bool TmvBorderForm::StartMoving() {
    TsSkinOptions* m = OptionsOf(SkinManager());
    const TmvAnimEffects* fx = m != nullptr ? m->AnimEffects() : nullptr;
    if (fx == nullptr || !fx->BlendOnMoving->Active) return false;
    if (OwnerDialog != nullptr) {
        OwnerDialog->BorderStartBlendOnMoving();
        return true;
    }
    const win::HWND owner = OwnerHandle();
    if (owner == nullptr || win::IsZoomed(owner) || win::IsIconic(owner)) return false;
    // With Aero on, the blended move needs the provider's explicit consent.
    if (AeroIsEnabled() && !OwnerProvider->AllowBlendOnMoving) return false;
    StartBlendOnMoving(OwnerProvider);
    return true;
}

// A case that returns has consumed the message. One that breaks lets the saved procedure run at
// the end.
void TmvBorderForm::BorderProc(fw::TMessage& Message) {
    TsSkinProvider* p = OwnerProvider;
    const win::HWND owner = OwnerHandle();
    switch (Message.Msg) {
        // The picture comes only from UpdateLayeredWindow, so there is nothing to erase or paint
        // here.
        case win::WM_ERASEBKGND:
        case win::WM_NCPAINT:
            return;
        case win::WM_SHOWWINDOW:
            if (CaptureForHide(Message)) return;
            break;
        case win::WM_SETCURSOR:
            if (Ex_WMSetCursor(Message)) {
                Message.Result = 1;
                return;
            }
            break;
        case win::WM_MOUSEACTIVATE:
            // The border must not become the active window. A click on it brings the owner forward
            // instead, if the owner is enabled.
            Message.Result = win::MA_NOACTIVATE;
            if (owner != nullptr && OwnerEnabled()) win::SetForegroundWindow(owner);
            return;
        case win::WM_WINDOWPOSCHANGING:
            SnapWhileMoving(Message);
            break;
        case win::WM_WINDOWPOSCHANGED:
            KillAnimations();
            // Called directly because this case returns. The saved procedure has to see the new
            // position before the window is restacked below.
            SavedBorderProc(Message);
            // The re-placement causes a position change of its own: that one is left alone, or the
            // window would re-place itself without end.
            if (!InRestack && p != nullptr && p->HostForm != nullptr &&
                p->HostForm->FormStyle() == fw::fsStayOnTop && !p->HasState(fw::csDestroying) &&
                !p->HostForm->HasState(fw::csDestroying) && BorderWindow != nullptr && owner != nullptr) {
                const bool top = AeroIsEnabled() && fw::Application->MainForm() == p->HostForm &&
                                 win::GetActiveWindow() == owner;
                InRestack = true;
                const auto done = fw::OnScopeExit([this] { InRestack = false; });
                win::SetWindowPos(BorderWindow->Handle(), top ? win::HWND_TOPMOST : owner, 0, 0, 0, 0,
                                  kShowKeepAll);
            }
            return;
        case win::WM_NCHITTEST:
            if (MouseAboveTheShadow(Message)) {
                Message.Result = win::HTTRANSPARENT;
                SavedBorderProc(Message);
            } else {
                // A non-client code that stands for no particular part: clicks then arrive as
                // WM_NC messages with screen coordinates, and the handlers below work out the real
                // part themselves.
                Message.Result = win::HTOBJECT;
            }
            return;
        case win::WM_NCLBUTTONDOWN: {
            if (MouseAboveTheShadow(Message)) return;
            // A click shows the border is in normal use again, so a lock left over from a captured
            // hide is released.
            UpdateLocked = false;
            Message.WParam = static_cast<win::WPARAM>(-1);
            const int code = Ex_WMNCHitTest(Message);
            if (code == win::HTCAPTION && StartMoving()) return;
            // Only the system menu code is passed on as such. For every other part the owner gets
            // -1 in place of the code.
            ForwardToOwner(Message, code == win::HTSYSMENU ? win::HTSYSMENU : static_cast<win::WPARAM>(-1));
            return;
        }
        case win::WM_NCLBUTTONUP:
        case win::WM_NCRBUTTONUP:
            if (MouseAboveTheShadow(Message)) return;
            ForwardToOwner(Message, static_cast<win::WPARAM>(-1));
            return;
        case win::WM_NCRBUTTONDOWN:
            if (MouseAboveTheShadow(Message)) return;
            ForwardToOwner(Message, static_cast<win::WPARAM>(Ex_WMNCHitTest(Message)));
            return;
        case win::WM_NCLBUTTONDBLCLK: {
            const int code = Ex_WMNCHitTest(Message);
            fw::TCustomForm* form = p != nullptr ? p->HostForm : nullptr;
            if (form == nullptr || owner == nullptr) return;  // a dialog: nothing after the hit test
            const TsSystemMenu* sm = p->SysMenu.get();
            switch (code) {
                case win::HTCAPTION:
                    // Needs a close button and either maximize or restore enabled. A maximized or
                    // minimized window is restored, a normal one maximized. A minimized form
                    // without a border style is let through as well, since it has no system
                    // buttons to judge by.
                    if ((sm != nullptr && sm->VisibleClose() && (sm->EnabledMax() || sm->EnabledRestore())) ||
                        (form->BorderStyle() == fw::bsNone && win::IsIconic(owner)))
                        win::SendMessage(
                            owner, win::WM_SYSCOMMAND,
                            win::IsZoomed(owner) || win::IsIconic(owner) ? win::SC_RESTORE : win::SC_MAXIMIZE,
                            0);
                    else if (win::IsIconic(owner))
                        win::SendMessage(owner, win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
                    break;
                case win::HTSYSMENU:
                    win::SendMessage(owner, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
                    break;
                case win::HTLEFT:
                case win::HTRIGHT:
                case win::HTTOP:
                case win::HTBOTTOM:
                    ToggleSize(code);
                    break;
                default:
                    break;
            }
            return;
        }
        default:
            if (Message.Msg >= win::WM_MOUSEMOVE && Message.Msg <= win::WM_MBUTTONDBLCLK &&
                MouseAboveTheShadow(Message)) {
                ForwardBelow(Message);
                return;
            }
            break;
    }
    SavedBorderProc(Message);
}

// ---- The provider's side ----------------------------------------------------------------------------

void TsSkinProvider::InitExBorders(bool Value) {
    fw::TCustomForm* form = HostForm;
    // With Value true this creates the border if the form qualifies, and keeps one that exists. If
    // a condition fails, it frees the border just as Value false does, so a call with true also
    // serves to check the conditions again.
    if (Value && form != nullptr && HaveBorder(this) && DrawNonClientArea() && form->Parent() == nullptr &&
        !IsMDIChild() && AllowExtBorders) {
        if (ExBorder != nullptr) return;
        ExBorder = std::make_unique<TmvBorderForm>(this);
        ExBorder->OwnerSkinData = SkinData();
        SkinData()->BackgroundStale = true;
        // The provider's ExBorder is already assigned at this point. The call may free it again
        // through InitExBorders(false) when the form is being destroyed, so nothing may use it
        // afterwards.
        ExBorder->UpdateExBordersPos(true, 255);
        return;
    }
    ExBorder.reset();
}

void TsSkinProvider::SetAllowExtBorders(bool Value) {
    if (AllowExtBorders == Value) return;
    AllowExtBorders = Value;
    // While the form is still loading only the value is stored.
    if (HasState(fw::csLoading)) return;
    // True is right for both values: with AllowExtBorders now off, the condition in InitExBorders
    // fails and the border is freed.
    InitExBorders(true);
    SkinData()->BackgroundStale = true;
    // The system frame area is repainted too, because the form draws its own frame differently
    // with and without the border window.
    if (HostForm != nullptr && HostForm->HandleAllocated())
        win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
}

}  // namespace skin
