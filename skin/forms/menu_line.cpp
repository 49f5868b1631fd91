// The client area and the menu line of a skinned form: the client is copied from the frame image,
// the menu line is painted into it by the menu painter's owner-draw handlers (merged MDI child
// items included), single items are repainted in place.
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/controls/menu.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/icons.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_messages.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/menus.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"

namespace skin {

namespace {

// The menu item's "menu changed" notice (the framework rebuilds the menu), reached through a
// pointer to the inherited member.
struct MenuChangedAccess : fw::TMenuItem {
    using fw::TMenuItem::MenuChanged;
};

// Drawing and measuring belong together: an item with only one of the handlers counts as not yet
// taken over, and PaintMenuLine then sets the menu up again.
bool Handled(const fw::TMenuItem* item) {
    return static_cast<bool>(item->OnAdvancedDrawItem) && static_cast<bool>(item->OnMeasureItem);
}

// The places of a menu's items on screen, laid out once and read by position; a position past
// the end reads as an empty rectangle, as GetMenuItemRect leaves it. Asking for another window or
// menu handle (a rebuilt menu has a new one) lays the items out again.
class TItemPlaces {
public:
    win::RECT At(win::HWND wnd, win::HMENU menu, int position) {
        // The flag is kept apart from the handles because Forget must force a new layout even when
        // window and menu are the same.
        if (!taken_ || wnd != wnd_ || menu != menu_) {
            rects_ = win::GetMenuItemRects(wnd, menu);
            wnd_ = wnd;
            menu_ = menu;
            taken_ = true;
        }
        return position >= 0 && static_cast<std::size_t>(position) < rects_.size()
                   ? rects_[static_cast<std::size_t>(position)]
                   : win::RECT{};
    }
    // The menu may have changed under the same handle: the next question lays it out again.
    void Forget() { taken_ = false; }

private:
    std::vector<win::RECT> rects_;
    win::HWND wnd_ = nullptr;
    win::HMENU menu_ = nullptr;
    bool taken_ = false;
};

// The menu merged into the parent's line is that of the maximized child; null without such a child
// or when its form has no menu.
fw::TMainMenu* ChildMenu() {
    if (FormsState().MaximizedChildProvider == nullptr ||
        FormsState().MaximizedChildProvider->Form() == nullptr)
        return nullptr;
    return FormsState().MaximizedChildProvider->Form()->Menu();
}

}  // namespace

// One visible item is enough for a menu line. Dialogs, MDI children and menus marked AutoMerge
// never have one. An MDI parent also counts the maximized child's items, but it needs a menu of
// its own first, as the null test comes before.
bool TsSkinProvider::MenuPresent() const {
    if (HostForm == nullptr) return false;
    const fw::TMainMenu* menu = HostForm->Menu();
    if (HostForm->BorderStyle() == fw::bsDialog || HostForm->FormStyle() == fw::fsMDIChild ||
        menu == nullptr || menu->AutoMerge())
        return false;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        if (menu->Items()->Items(i)->Visible()) return true;
    if (HostForm->FormStyle() == fw::fsMDIForm) {
        if (const fw::TMainMenu* child = ChildMenu())
            for (int i = 0; i < child->Items()->Count(); ++i)
                if (child->Items()->Items(i)->Visible()) return true;
    }
    return false;
}

// Paints into the frame image in the order section, saved background, child icon, items. The
// parent's items are placed where the system laid them out; the merged child's items are set one
// after another from the running x and y, which is why x also advances over the parent's items.
void TsSkinProvider::PaintMenuLine(const TCacheInfo& CI, int State) {
    TsSkinManager* m = Manager();
    TsSkinOptions* options = OptionsOf(m);
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    fw::TMainMenu* menu = HostForm->Menu();
    if (m == nullptr || cache == nullptr || menu == nullptr) return;
    const win::HWND wnd = HostForm->Handle();
    const win::RECT S = ShadowSize();
    const int captionBottom = SysBorderHeight(wnd, ExBorder.get(), false) + CaptionHeight(true) + S.top;
    const int f = SysBorderWidth(wnd, ExBorder.get(), true);
    const int lines = GetLinesCount();
    const int mh = MenuHeight();
    // 1. The line's own section.
    std::string name = MenuLineSkin;
    int index = name.empty() ? -1 : options->GetSkinIndex(name);
    // An empty name and a name without a section both fall back to the common section.
    if (!options->IsValidSkinIndex(index)) {
        name = "MENULINE";
        index = options->GetSkinIndex(name);
    }
    // State is limited to the states the section has: with one state 1 becomes 0, with two it
    // stays 1, and a count of 0 still gives 0. The rectangle is one pixel taller than the lines:
    // from 30, two lines of 20 end at 71.
    if (options->IsValidSkinIndex(index))
        PaintItem(index, name, CI, true, std::min(State, std::max(0, options->SectionAt(index)->States - 1)),
                  win::RECT{S.left, captionBottom, cache->Width() - S.right, captionBottom + lines * mh + 1},
                  win::POINT{S.left, captionBottom}, cache, m);
    // 2. The line's background, kept for repainting single items.
    const int bw = HostForm->BorderWidth();
    if (MenuBarBmp == nullptr) MenuBarBmp = std::make_unique<fw::TBitmap>();
    MenuBarBmp->SetPixelFormat(fw::pf32bit);
    // At least 1 x 1, so that the bitmap is never empty; MenuBarItemPlace takes a width of 1 or
    // less as no usable image.
    MenuBarBmp->SetSize(std::max(1, cache->Width()), std::max(1, lines * mh + 1));
    // Copied before the icon and the items are drawn, so it holds the bare background. The source
    // corner is the one that barLeft and barTop below and MenuBarItemPlace compute again; the
    // three must agree or items get a shifted background. With OffsetY 60, one line of 20 and no
    // border width the copy starts at 60 - 21 = 39.
    win::BitBlt(MenuBarBmp->Canvas()->Handle(), 0, 0, MenuBarBmp->Width(), MenuBarBmp->Height(),
                cache->Canvas()->Handle(), OffsetX() - bw, OffsetY() - (lines * mh + bw + 1), win::SRCCOPY);
    // 3. The active MDI child's icon, when the line shows it.
    const bool childIcon = FormsState().MDISkinProvider == this && ChildIconPresent();
    if (childIcon) {
        win::HICON icon = nullptr;
        fw::TCustomForm* child = FormsState().MaximizedChildProvider != nullptr
                                     ? FormsState().MaximizedChildProvider->Form()
                                     : nullptr;
        // The icon is sought in the child, then in the application, then among the system's own.
        // The handle is only borrowed in each case, so it is not destroyed after drawing.
        if (child != nullptr && child->Icon() != nullptr && !child->Icon()->Empty())
            icon = child->Icon()->Handle();
        if (icon == nullptr && fw::Application != nullptr && fw::Application->Icon() != nullptr &&
            !fw::Application->Icon()->Empty())
            icon = fw::Application->Icon()->Handle();
        if (icon == nullptr) icon = win::LoadIcon(nullptr, win::IDI_APPLICATION);
        win::DrawIconEx(cache->Canvas()->Handle(), f + S.left + 1, captionBottom + 1, icon, mh - 2, mh - 2, 0,
                        nullptr, win::DI_NORMAL);
    }
    // 4. to 6. The items.
    int x = f + S.left, y = captionBottom, lastGroup = -1, p = 0, c = 0;
    fw::TMainMenu* child = HostForm->FormStyle() == fw::fsMDIForm ? ChildMenu() : nullptr;
    if (CompositionOn && options->SkinableMenus() != nullptr)
        options->SkinableMenus()->InitMenuLine(menu, DrawNonClientArea());
    fw::TCanvas* canvas = cache->Canvas();
    // The line's items and the merged child's, each menu laid out once for the whole line.
    TItemPlaces places, childPlaces;
    // One item drawn by its handler. The skin's own line handler takes the item's background
    // from this frame's menu-line image, so the frame hands that image to the painter here.
    const int barLeft = OffsetX() - bw, barTop = OffsetY() - (lines * mh + bw + 1);
    auto DrawLineItem = [&](fw::TMenuItem* it, fw::TCanvas* target, win::RECT r, fw::TOwnerDrawState state) {
        TsSkinableMenus* painter = options->SkinableMenus();
        if (painter != nullptr &&
            it->OnAdvancedDrawItem ==
                fw::TAdvancedMenuDrawItemEvent(painter, &TsSkinableMenus::sAdvancedDrawLineItem)) {
            // The last two numbers place the item within the menu-line image: an item at x 50 with
            // barLeft 8 takes its background from x 42.
            painter->PaintLineItem(it, target, r, state, MenuBarBmp.get(), r.left - barLeft, r.top - barTop,
                                   ExBorder != nullptr, HostForm->UseRightToLeftReading());
        } else if (it->OnAdvancedDrawItem) {
            it->OnAdvancedDrawItem(it, target, r, state);
        }
    };
    // The merged child items up to MaxGroup; true when they replace the parent's group.
    auto paintMerged = [&](int maxGroup, int parentIndex) {
        bool result = false;
        if (child == nullptr) return false;
        // Looks for the first child item whose group lies above lastGroup and not above maxGroup,
        // then draws the run that starts there. With parent groups 0, 1, 2 and two child items of
        // group 1, the call for group 0 draws nothing, the call for group 1 draws both and returns
        // true, and the call for group 2 finds none left.
        for (int j = c; j < child->Items()->Count(); ++j) {
            fw::TMenuItem* it = child->Items()->Items(j);
            if (!it->Visible() || it->GroupIndex() <= lastGroup || it->GroupIndex() > maxGroup ||
                !Handled(it))
                continue;
            result = it->GroupIndex() >= maxGroup;
            lastGroup = it->GroupIndex();
            for (int k = j; k < child->Items()->Count(); ++k) {
                fw::TMenuItem* ik = child->Items()->Items(k);
                // A child item of a later group waits until the parent's items have come to that
                // group.
                if (ik->GroupIndex() > maxGroup && parentIndex < menu->Items()->Count()) return result;
                const win::RECT ir =
                    childPlaces.At(FormsState().MaximizedChildProvider->Form()->Handle(), child->Handle(), k);
                const int w = ir.right - ir.left;
                lastGroup = ik->GroupIndex();
                // An item that would pass the right border starts a new line. With a form 400
                // wide, f 8 and no border width there are 384 pixels: at x 350 an item of width 40
                // would end at 390 and wraps.
                if (HostForm->Width() - 2 * f - 2 * bw < x + w) {
                    x = f + S.left;
                    y += mh;
                }
                DrawLineItem(ik, canvas, win::RECT{x, y, x + w, y + mh}, 0);
                x += w;
                // This steps past the first item of the run only; the others are kept from being
                // drawn again by the lastGroup test of the next call.
                c = j + 1;
                // Merged items take up positions in the system's menu too, so p must count them or
                // the parent's next item would get the wrong rectangle.
                ++p;
            }
            return result;
        }
        return result;
    };
    // The child's icon takes position 0 of the system's menu, so the items begin at 1 and x moves
    // past its width.
    if (childIcon && menu->Items()->Count() > 0) {
        const win::RECT ir = places.At(wnd, menu->Handle(), 0);
        x += ir.right - ir.left;
        p = 1;
    }
    int i = 0;
    while (i < menu->Items()->Count()) {
        fw::TMenuItem* item = menu->Items()->Items(i);
        // The order of the tests matters, because paintMerged draws. It is not called again for a
        // group already replaced, and it is called before the visibility test, so that a hidden
        // parent item still brings in the child's items of its group. Skipped items do not advance
        // p.
        if (item->GroupIndex() == lastGroup || paintMerged(item->GroupIndex(), i) || !item->Visible()) {
            ++i;
            continue;
        }
        if (!Handled(item)) {
            if (options->SkinableMenus() != nullptr) options->SkinableMenus()->InitMenuLine(menu, true);
            if (!menu->OwnerDraw()) UpdateMenu();
            // The items have their handlers now, and those measure them: lay the menus out again.
            places.Forget();
            childPlaces.Forget();
        }
        // Asked by p and not by i, as the icon, merged items and hidden items make the two differ.
        win::RECT r = places.At(wnd, menu->Handle(), p);
        // From the screen to the frame image: the form's corner is taken off, the shadow and the
        // border difference are added. With the form at 100, a left shadow of 10 and no border
        // difference, an item at screen x 108 lands at 18.
        const int dx = DiffBorder(ExBorder.get()) + S.left - HostForm->Left();
        const int dy = DiffTitle(ExBorder.get()) + S.top - HostForm->Top() + (SysCaptionTaller ? 4 : 0);
        win::OffsetRect(&r, dx, dy);
        DrawLineItem(item, canvas, r, 0x0500);
        x += r.right - r.left;
        ++i;
        ++p;
    }
    // Draws the child's groups that lie beyond the last parent item; i equals the item count here,
    // so no group limit stops the run.
    paintMerged(INT_MAX, i);
}

// The item is drawn into the cache first and that rectangle is then copied to the window, so the
// cache stays right for later copies. R is used unchanged for both.
void TsSkinProvider::RepaintMenuItem(fw::TMenuItem* Item, win::RECT R, fw::TOwnerDrawState State) {
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (Item == nullptr || cache == nullptr || !MenuPresent() || !HostForm->HandleAllocated()) return;
    // The item must be found in this form's menu by its handle or its command; an item of another
    // menu would otherwise be painted over the frame.
    if (HostForm->Menu()->FindItem(static_cast<win::UINT>(reinterpret_cast<std::uintptr_t>(Item->Handle())),
                                   false) == nullptr &&
        HostForm->Menu()->FindItem(static_cast<win::UINT>(Item->Command()), true) != Item)
        return;
    if (Item->OnAdvancedDrawItem) Item->OnAdvancedDrawItem(Item, cache->Canvas(), R, State);
    const win::HWND wnd = HostForm->Handle();
    // A window DC is needed because the menu line lies outside the client area, which an ordinary
    // client DC would not reach.
    const win::HDC dc = win::GetWindowDC(wnd);
    const int saved = win::SaveDC(dc);
    win::BitBlt(dc, R.left, R.top, R.right - R.left, R.bottom - R.top, cache->Canvas()->Handle(), R.left,
                R.top, win::SRCCOPY);
    win::RestoreDC(dc, saved);
    win::ReleaseDC(wnd, dc);
}

// Finds where an item's background lies in MenuBarBmp. False means that there is no usable image
// or no window, and Place is then left as it was.
bool TsSkinProvider::MenuBarItemPlace(win::RECT R, bool InCache, win::POINT& Place) {
    if (MenuBarBmp == nullptr || MenuBarBmp->Width() <= 1 || HostForm == nullptr ||
        !HostForm->HandleAllocated())
        return false;
    // The image was copied from the frame at (barLeft, barTop), as the menu-line step paints it.
    const int bw = HostForm->BorderWidth();
    const int barLeft = OffsetX() - bw, barTop = OffsetY() - (GetLinesCount() * MenuHeight() + bw + 1);
    int x = R.left, y = R.top;
    // A rectangle given relative to the window is first moved into the frame image, with the same
    // additions PaintMenuLine makes for the parent's items.
    if (!InCache) {
        const win::RECT S = ShadowSize();
        x += DiffBorder(ExBorder.get()) + S.left;
        y += DiffTitle(ExBorder.get()) + S.top + (SysCaptionTaller ? 4 : 0);
    }
    Place = {x - barLeft, y - barTop};
    return true;
}

// The marks are set before the message, because SendMessage paints before it returns. Without a
// window they simply stay set. A line count of -1 is no valid count and stands for not known.
void TsSkinProvider::RepaintMenu() {
    skinData_->BackgroundStale = true;
    MenuDirty = true;
    MenuLineCount = -1;
    if (HostForm != nullptr && HostForm->HandleAllocated())
        win::SendMessage(HostForm->Handle(), win::WM_NCPAINT, 0, 0);
}

bool TsSkinProvider::UpdateMenu() {
    // Rebuilding the menu can lead back here, for example through a paint; the flag ends such a
    // nested call with false. The scope guard resets it on each way out, an exception included.
    if (UpdatingMenu) return false;
    UpdatingMenu = true;
    const auto done = fw::OnScopeExit([this] { UpdatingMenu = false; });
    bool result = false;
    fw::TMainMenu* menu = HostForm != nullptr ? HostForm->Menu() : nullptr;
    if (menu != nullptr && menu->Items()->Count() > 0) {
        // One notice from the first item is enough for the whole menu. The pointer has the type of
        // a TMenuItem member, so it can be called on a plain item although the method is not
        // public there.
        void (fw::TMenuItem::*changed)(bool) = &MenuChangedAccess::MenuChanged;
        (menu->Items()->Items(0)->*changed)(true);
        result = true;
    }
    return result;
}

void TsSkinProvider::InitMenuItems(bool A) {
    TsSkinManager* m = Manager();
    TsSkinOptions* options = OptionsOf(m);
    if (Designing() || m == nullptr || options->SkinableMenus() == nullptr || HostForm == nullptr) return;
    // A form with a manager of its own leaves the menus alone; the painter is set up for the
    // default manager's forms.
    if (m != DefaultManager) return;
    TsSkinableMenus* painter = options->SkinableMenus();
    // Popups are hooked when both A and the skin's option ask for it; otherwise false is passed
    // on, while the main menu's line depends on A and the non-client drawing instead.
    const bool popups = A && options->SkinnedPopups();
    // A std::function, because the visit calls itself for frames and menu items, which own
    // components too.
    std::function<void(fw::TComponent*)> visit = [&](fw::TComponent* owner) {
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            fw::TComponent* c = owner->Components(i);
            if (auto* frame = dynamic_cast<fw::TFrame*>(c)) {
                visit(frame);
            } else if (auto* mm = dynamic_cast<fw::TMainMenu*>(c)) {
                painter->InitMenuLine(mm, A && DrawNonClientArea());
                for (int k = 0; k < mm->Items()->Count(); ++k)
                    painter->HookItem(mm->Items()->Items(k), popups);
            } else if (auto* pm = dynamic_cast<fw::TPopupMenu*>(c)) {
                painter->HookPopupMenu(pm, popups);
            } else if (auto* mi = dynamic_cast<fw::TMenuItem*>(c)) {
                // For an item of a main menu the walk goes on into the components it owns instead
                // of hooking it here; the menu's top items are hooked together with their menu
                // above. Items of other menus are hooked directly.
                if (dynamic_cast<fw::TMainMenu*>(mi->GetParentMenu()) != nullptr)
                    visit(mi);
                else
                    painter->HookItem(mi, popups);
            }
        }
    };
    visit(HostForm);
}

// ---- The drag outline ---------------------------------------------------------------------------------

void TsSkinProvider::DrawFormBorder(int X, int Y) {
    const TOutlineDrag& d = FormsState().OutlineDrag;
    if (ResizeMode != rmBorder || d.DC == nullptr || HostForm == nullptr) return;
    // An MDI child's position is relative to the parent's client area, so its outline is moved by
    // the parent's position, frame, caption and menu lines. For other forms the shift stays 0.
    int dx = 0, dy = 0;
    if (IsMDIChild() && FormsState().MDISkinProvider != nullptr &&
        FormsState().MDISkinProvider->HostForm != nullptr &&
        FormsState().MDISkinProvider->HostForm->HandleAllocated()) {
        TsSkinProvider* pp = FormsState().MDISkinProvider;
        fw::TCustomForm* parent = pp->HostForm;
        const win::HWND pw = parent->Handle();
        dx = SysBorderWidth(pw, pp->ExBorder.get(), true) + parent->Left() + parent->BorderWidth() + 1;
        // The menu lines count only when the parent really shows a menu; the factor is 0
        // otherwise.
        dy = 2 * SysBorderHeight(pw, pp->ExBorder.get(), true) + parent->Top() + pp->CaptionHeight(true) +
             pp->GetLinesCount() * pp->MenuHeight() * (pp->MenuPresent() ? 1 : 0) + parent->BorderWidth() - 2;
    }
    // Five points for four corners: Polyline does not close a figure, so the first corner is
    // repeated at the end.
    win::POINT pts[5];
    // While moving, X and Y give the new corner and the form keeps its size; while sizing, they
    // are not used and the rectangle comes from the drag state.
    if (d.MoveMode) {
        const int x = X + dx, y = Y + dy, w = HostForm->Width(), h = HostForm->Height();
        pts[0] = {x, y};
        pts[1] = {x, y + h};
        pts[2] = {x + w, y + h};
        pts[3] = {x + w, y};
        pts[4] = {x, y};
    } else {
        const int l = d.Left + dx, t = d.Top + dy, r = d.Right + dx, b = d.Bottom + dy;
        pts[0] = {l, t};
        pts[1] = {l, b};
        pts[2] = {r, b};
        pts[3] = {r, t};
        pts[4] = {l, t};
    }
    win::Polyline(d.DC, pts, 5);
}

// ---- The client area -----------------------------------------------------------------------------

bool TsSkinProvider::PaintForm(win::HDC DC, bool SendUpdated, bool WithGraphicControls) {
    // With a cache of its own the form is copied from the frame image; without one the client area
    // is filled with the form's colour. False means that PaintAll did not paint or that the
    // provider was freed, and callers must not touch the object in the second case.
    if ((skinData_->StateFlags & ssNoOwnCache) == 0) {
        // Read before PaintAll runs, so that the graphic controls are repainted according to the
        // state this paint began with.
        const bool stale = skinData_->BackgroundStale;
        if (!skinData_->PaintNow && !PaintAll()) return false;
        // An MDI parent's client area is covered by the MDI client window, so there is nothing to
        // copy for it.
        if (HostForm->FormStyle() != fw::fsMDIForm && skinData_->CacheBitmap != nullptr) {
            const int cw = HostForm->ClientWidth(), ch = HostForm->ClientHeight();
            // The form's paint handler runs among its controls' paints too.
            const fw::TFreeWatch watch(this);
            CopyWinControlCache(HostForm, skinData_.get(), win::RECT{OffsetX(), OffsetY(), 0, 0},
                                win::RECT{0, 0, cw, ch}, DC, false, 0, 0);
            // After the provider is freed no member may be read, not even to clear
            // RepaintControls; the same test follows the graphic controls, whose painting can free
            // it too.
            if (watch.Freed()) return false;
            if (WithGraphicControls) {
                PaintControls(DC, HostForm, RepaintControls || stale, win::POINT{0, 0}, nullptr, true);
                if (watch.Freed()) return false;
            }
        }
        if (SendUpdated) {
            SetParentUpdated(HostForm);
            fw::TMessage msg{SM_MORVANTCMD, MakeSkinCommand(SKC_PARENTUPDATED), 0, 0};
            SendToAdapter(msg);
        }
    } else if (HostForm->FormStyle() != fw::fsMDIForm) {
        FillDC(DC, win::RECT{0, 0, HostForm->ClientWidth(), HostForm->ClientHeight()}, FormColor());
    }
    RepaintControls = false;
    return true;
}

bool TsSkinProvider::MV_WMEraseBkGnd(win::HDC DC) {
    // Under composition a DC whose clip region is empty would show nothing; dropping it makes the
    // code below take a DC of the window instead.
    if (CompositionOn && DC != nullptr) {
        win::RECT box{};
        if (win::GetClipBox(DC, &box) == win::NULLREGION || box.right <= box.left || box.bottom <= box.top)
            DC = nullptr;
    }
    const win::HWND wnd = HostForm->Handle();
    // An erase sent from within BeginPaint is put off: the DC is remembered and OurPaintHandler
    // covers the area itself, so the background is not copied twice. WindowFromDC keeps memory DCs
    // out of this, and an erase already remembered is not replaced.
    if (PaintBeginning && DC != nullptr && DC != skinData_->PrintTarget && EraseLeftToPaint == nullptr &&
        win::WindowFromDC(DC) == wnd) {
        skinData_->SetUpdating(false);
        EraseLeftToPaint = DC;
        return true;
    }
    // Marks a DC taken here with GetDC, which must be released on both ways out; a DC that was
    // passed in stays the caller's.
    bool own = false;
    if (DC == nullptr || DC != skinData_->PrintTarget) {
        if (DC == nullptr) {
            DC = win::GetDC(wnd);
            own = true;
        }
    }
    skinData_->SetUpdating(false);
    // Nothing is painted for an MDI child that lies behind another, maximized child.
    if (!ShowPending && !FormDestroying() &&
        !(IsMDIChild() && FormsState().MaximizedChildProvider != nullptr &&
          FormsState().MaximizedChildProvider != this &&
          FormsState().MaximizedChildProvider->HostForm != nullptr &&
          FormsState().MaximizedChildProvider->HostForm->WindowState() == fw::wsMaximized)) {
        // The background with the graphic controls' places left out, then the grip, then the
        // controls once, over both.
        const int saved = win::SaveDC(DC);
        ExcludeControls(DC, HostForm, actGraphic, 0, 0);
        if (!PaintForm(DC, true, false)) {
            // The form's paint handler freed the form, or this provider: only the DC is given back.
            win::RestoreDC(DC, saved);
            if (own) win::ReleaseDC(wnd, DC);
            return false;
        }
        if (IsGripVisible(this)) {
            // The origin is moved so that the grip can be drawn in frame image coordinates: the
            // point (OffsetX, OffsetY) of the image falls on the client's corner (0, 0).
            win::SetViewportOrgEx(DC, -OffsetX(), -OffsetY(), nullptr);
            PaintGrip(DC, this);
        }
        // Undoes both the moved origin and the excluded places. The controls can be painted only
        // after this, since their places were clipped away until now.
        win::RestoreDC(DC, saved);
        PaintControls(DC, HostForm, true, win::POINT{0, 0}, nullptr, true);
    }
    if (own) win::ReleaseDC(wnd, DC);
    return true;
}

// Paints into the DC in WParam when there is one, otherwise between BeginPaint and EndPaint. False
// means that this provider is gone.
bool TsSkinProvider::OurPaintHandler(fw::TMessage& Message) {
    const win::HWND wnd = HostForm->Handle();
    const win::HDC given = reinterpret_cast<win::HDC>(Message.WParam);
    win::PAINTSTRUCT ps{};
    if (ShowPending || (CoreState().InAnimationProcess && given == nullptr) || FormDestroying()) {
        // The empty pair marks the window as painted; without it the system would keep sending
        // WM_PAINT.
        win::BeginPaint(wnd, &ps);
        win::EndPaint(wnd, &ps);
        return true;
    }
    win::HDC dc = given;
    bool begun = false;
    win::HDC eraseOwed = nullptr;
    if (!CoreState().InAnimationProcess && given == nullptr) {
        // Tells MV_WMEraseBkGnd that an erase arriving now comes from BeginPaint and can be put
        // off.
        PaintBeginning = true;
        EraseLeftToPaint = nullptr;
        // The erase that BeginPaint sends may raise a paint handler that frees this provider.
        if (!fw::Survives(this, [&] { dc = win::BeginPaint(wnd, &ps); })) {
            // Works with local variables alone, as the provider no longer exists; the paint must
            // still be ended.
            win::EndPaint(wnd, &ps);
            return false;
        }
        PaintBeginning = false;
        // Takes the DC and empties the slot in one step, since the DC ends with this paint and a
        // filled slot would stop the next erase from being put off.
        eraseOwed = std::exchange(EraseLeftToPaint, nullptr);
        begun = true;
    }
    // A form without a parent is never left waiting for an update; an embedded one keeps its mark.
    skinData_->SetUpdating(HostForm->Parent() != nullptr ? skinData_->GetUpdating() : false);
    bool alive = true;
    // The paint covers the client area with the image the erase would have copied, and the
    // children after it; only a paint that does not happen leaves the erase its own work.
    if (dc != nullptr && !(IsMDIChild() && FormsState().MaximizedChildProvider != nullptr &&
                           FormsState().MaximizedChildProvider != this &&
                           FormsState().MaximizedChildProvider->HostForm != nullptr &&
                           FormsState().MaximizedChildProvider->HostForm->WindowState() == fw::wsMaximized))
        alive = PaintForm(dc, true);
    else if (eraseOwed != nullptr && eraseOwed == dc)
        alive = MV_WMEraseBkGnd(dc);
    // Needs only locals, so it also runs when the paint has freed the provider.
    if (begun) win::EndPaint(wnd, &ps);
    return alive;
}

}  // namespace skin
