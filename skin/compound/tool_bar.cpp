/*
 * Draws a tool bar from the skin by answering the framework's custom-draw events, one for the bar
 * and one for a button, both fed from a cache bitmap that PrepareCache rebuilds when it is stale
 * or missing. WndProc passes a message through the skin commands, SkinnedMessage, the common skin
 * path and the inherited handling in that order, and AfterInherited then follows up with hot
 * tracking, dividers and invalidation. UpdateEvents ties the events to the skin and has to run
 * after the skin state changes. hotIndex_ and droppedButton_ carry the hovered button and the open
 * menu from the messages to the button painting.
 */
#include "skin/compound/tool_bar.h"
#include "skin/core/core_state.h"

#include <algorithm>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/controls/toolbar.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/glyph_routines.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/menus.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

constexpr win::UINT kTextFlags = win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE;
constexpr int kDeletingButton = -715;

// Gives null when there is no manager, so a single null test on the result covers both a missing
// skin and a missing mask.
const TsMaskData* ToolMaskAt(TsSkinManager* manager, int index) {
    return manager != nullptr ? SkinOf(manager)->MaskAt(index) : nullptr;
}

// An item with Wrap set ends its row and does not stand between two buttons, so it gets no
// divider.
bool IsDivider(fw::TToolButton* b) {
    return (b->Style() == fw::tbsSeparator || b->Style() == fw::tbsDivider) && b->Visible() && !b->Wrap();
}

}  // namespace

void RegisterToolBar() {
    fw::RegisterClasses<TsToolBar>();
}

TsToolBar::TsToolBar(fw::TComponent* AOwner)
    : fw::TToolBar(AOwner), skinData_(std::make_unique<TsCommonData>(this, true)) {
    ListenForInserts(true);  // popup menus added to the form get hooked
    skinData_->CtrlCode = 54;
    skinData_->ParentUpdated = {
        .Wait = TParentUpdatedAnswer::pwParent,
        .Redraw = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME,
        .Rebuild = true};
    // The section is named before Loaded runs, and UpdateEvents comes last because it decides by
    // Skinned().
    skinData_->SetSkinSection("TOOLBAR");
    skinData_->Loaded();
    UpdateEvents();
}

TsToolBar::~TsToolBar() {
    Destroying();
    // The handlers are bound to methods of this class and must not be called any more once the
    // base class destructor runs.
    OnAdvancedCustomDraw = {};
    OnAdvancedCustomDrawButton = {};
}

void TsToolBar::Loaded() {
    fw::TToolBar::Loaded();
    skinData_->Loaded();
    UpdateEvents();
}

void TsToolBar::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TToolBar::Notification(AComponent, Operation);
    // Stands before the early returns, so the pointer to a removed button is dropped even without
    // a skin; DropDownClosed would otherwise use a button that is gone.
    if (Operation == fw::opRemove && AComponent == droppedButton_) droppedButton_ = nullptr;
    if (HasState(fw::csDesigning) || !skinData_->Skinned() || DefaultManager == nullptr) return;
    // The flag is true for a menu being added and false for one being removed.
    if (auto* menu = dynamic_cast<fw::TPopupMenu*>(AComponent))
        OptionsOf(DefaultManager)->SkinableMenus()->HookPopupMenu(menu, Operation == fw::opInsert);
}

void TsToolBar::SetBtnDisabledKind(TsDisabledKind Value) {
    if (btnDisabledKind_ == Value) return;
    btnDisabledKind_ = Value;
    Repaint();
}

// Attaches the drawing events while skinned and detaches them otherwise, which gives the drawing
// back to the framework. At design time the button event is left alone in both cases.
void TsToolBar::UpdateEvents() {
    if (skinData_->Skinned()) {
        OnAdvancedCustomDraw = fw::TTBAdvancedCustomDrawEvent(this, &TsToolBar::OurAdvancedCustomDraw);
        if (!HasState(fw::csDesigning))
            OnAdvancedCustomDrawButton =
                fw::TTBAdvancedCustomDrawBtnEvent(this, &TsToolBar::OurAdvancedCustomDrawButton);
    } else {
        OnAdvancedCustomDraw = {};
        if (!HasState(fw::csDesigning)) OnAdvancedCustomDrawButton = {};
    }
}

win::RECT TsToolBar::GetButtonRect(int Index) {
    win::RECT r{};
    if (!HandleAllocated() || win::SendMessage(Handle(), win::TB_GETITEMRECT, static_cast<win::WPARAM>(Index),
                                               reinterpret_cast<win::LPARAM>(&r)) == 0)
        r.left = r.right;
    return r;
}

int TsToolBar::IndexByMouse(win::POINT P) {
    for (int i = 0; i < ButtonCount(); ++i) {
        const win::RECT r = GetButtonRect(i);
        if (!win::PtInRect(&r, P)) continue;
        // The first rectangle that holds the point decides. The comparison relies on the order of
        // the styles, where those that can be clicked come before tbsSeparator; separators and
        // dividers give -1.
        return Buttons(i)->Style() < fw::tbsSeparator ? i : -1;
    }
    return -1;
}

// Distance from the window's left edge to the buttons. With a left edge, BorderWidth 2 and
// EdgeWidth 3 it is (1 + 2) * 3 = 9; without the edge it is 6. OffsetY does the same with the top
// edge.
int TsToolBar::OffsetX() const {
    const int edges = (EdgeBorders() & (1u << fw::ebLeft)) ? 1 : 0;
    return (edges + BorderWidth()) * EdgeWidth();
}

int TsToolBar::OffsetY() const {
    const int edges = (EdgeBorders() & (1u << fw::ebTop)) ? 1 : 0;
    return (edges + BorderWidth()) * EdgeWidth();
}

// Gives 0 for normal, 1 for hot and 2 for pressed. Disabled alone stays 0, but a marked or
// indeterminate button is 2 whatever State says. A state that holds just cdsHot falls through to
// 1.
int TsToolBar::ButtonSkinState(fw::TToolButton* Button, fw::TCustomDrawState State) {
    const bool marked = Button->Marked() || Button->Indeterminate();
    if ((State == 0 || State == fw::cdsDisabled) && !marked) return 0;
    if ((State & (fw::cdsSelected | fw::cdsChecked)) != 0 || marked) return 2;
    return 1;
}

int TsToolBar::ArrowPartWidth(fw::TToolButton* Button) {
    // With a system scroll bar width of 17 the arrow part is 15 pixels wide; the other styles have
    // none.
    return Button->Style() == fw::tbsDropDown ? win::GetSystemMetrics(win::SM_CXVSCROLL) - 2 : 0;
}

win::RECT TsToolBar::ClientInWindow() {
    win::RECT c{0, 0, Width(), Height()};
    // Without a window the client area is taken to fill the control, which makes all four frame
    // bands of CopyBands empty.
    if (!HandleAllocated()) return c;
    MVClientRect(Handle(), c);
    return c;
}

// ---- Cache -------------------------------------------------------------------------------------------

void TsToolBar::PrepareCache() {
    TsCommonData* data = skinData_.get();
    TsSkinManager* manager = data->GetSkinManager();
    TsSkinArrays* skin = SkinOf(manager);
    // Leaves BackgroundStale as it is, so a later paint tries again. The callers therefore still
    // have to test the cache bitmap for null.
    if (manager == nullptr || data->HostControl == nullptr) return;
    const int w = Width(), h = Height();
    // The old size has to be read before InitCacheBmp touches the bitmap, because the dirty
    // rectangles compare it with the new one.
    const int cw = data->CacheBitmap != nullptr ? data->CacheBitmap->Width() : 0;
    const int ch = data->CacheBitmap != nullptr ? data->CacheBitmap->Height() : 0;
    bool gradient = false;
    int right = 0, bottom = 0;
    if (skin->IsValidSkinIndex(data->SectionIndex)) {
        gradient = skin->SectionAt(data->SectionIndex)->Props[0].GradientPercent != 0;
        if (const TsMaskData* md = ToolMaskAt(manager, data->BorderMaskIndex)) {
            right = md->WR;
            bottom = md->WB;
        }
    }
    // The part that a new width makes dirty starts at the old right border, which no longer lies
    // at the edge: growing from 100 to 140 with a border of 3 gives {97, 0, 140, h}. An unchanged
    // width, or a gradient with bkWidth set, gives an empty rectangle.
    if (cw == w || (gradient && (data->BackgroundKind & bkWidth) != 0))
        data->DirtyRectH = win::RECT{0, 0, 0, 0};
    else
        data->DirtyRectH = win::RECT{std::min(cw, w) - right, 0, w, h};
    // The same for the height: shrinking from 30 to 26 with a bottom border of 2 gives {0, 24, w,
    // 26}.
    if (ch != h && !(gradient && (data->BackgroundKind & bkHeight) != 0))
        data->DirtyRectV = win::RECT{0, std::min(ch, h) - bottom, w, h};
    else
        data->DirtyRectV = win::RECT{0, 0, 0, 0};
    InitCacheBmp(data);
    PaintItem(data, GetParentCache(data), false, 0, win::RECT{0, 0, w, h}, win::POINT{Left(), Top()},
              data->CacheBitmap.get(), true);
    // Cleared only after the bar has been painted in full.
    data->BackgroundStale = false;
}

// ---- The bar -----------------------------------------------------------------------------------------

void TsToolBar::PaintBackground(const win::RECT& R, const win::RECT& C) {
    win::HDC dc = Canvas()->Handle();
    if (dc == nullptr || skinData_->CacheBitmap == nullptr) return;
    const int saved = win::SaveDC(dc);
    const auto restore = fw::OnScopeExit([&] { win::RestoreDC(dc, saved); });
    win::IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
    const bool designing = HasState(fw::csDesigning);
    // Children that fill their own place are cut out of the clip, so the background does not flash
    // beneath them. Hidden children are not cut out, nor are graphic ones under StdTransparency,
    // nor tool buttons at design time.
    for (int i = 0; i < ControlCount(); ++i) {
        fw::TControl* child = Controls(i);
        const bool graphic = !child->Is<fw::TWinControl>();
        if ((designing && child->Is<fw::TToolButton>()) || (graphic && CoreState().StdTransparency) ||
            !child->Visible())
            continue;
        const win::RECT b = child->BoundsRect();
        if (!RectIsVisible(R, b)) continue;
        // At run time a windowed child without csOpaque keeps the background beneath it; graphic
        // and opaque children go on to be cut out.
        if ((child->ControlStyle() & fw::csOpaque) == 0 && !graphic && !designing) continue;
        win::ExcludeClipRect(dc, b.left, b.top, b.right, b.bottom);
    }
    // The cache covers the whole window but the canvas just the client area, so the source is
    // shifted by C: with the client at (2, 2), the canvas point (0, 0) comes from (2, 2) in the
    // cache.
    win::BitBlt(dc, R.left, R.top, R.right - R.left, R.bottom - R.top,
                skinData_->CacheBitmap->Canvas()->Handle(), C.left + R.left, C.top + R.top, win::SRCCOPY);
}

void TsToolBar::OurAdvancedCustomDraw(fw::TToolBar* /*Sender*/, const win::RECT& R,
                                      fw::TCustomDrawStage Stage, bool& DefaultDraw) {
    TsCommonData* data = skinData_.get();
    if (!data->Skinned()) {
        DefaultDraw = true;
        return;
    }
    data->UpdatingFlag = data->GetUpdating();
    // The skin paints in the pre-paint stage alone; in the other stages this just keeps the
    // default drawing away.
    if (Stage != fw::cdPrePaint) {
        DefaultDraw = false;
        return;
    }
    if (data->UpdatingFlag) return;
    if (data->CacheBitmap != nullptr) data->CacheBitmap->Canvas()->Font()->Assign(Font());
    if (data->BackgroundStale || data->CacheBitmap == nullptr) PrepareCache();
    // Assigned again because PrepareCache may have created the bitmap only now, and then the first
    // assignment had nothing to work on.
    if (data->CacheBitmap != nullptr) data->CacheBitmap->Canvas()->Font()->Assign(Font());
    const win::RECT C = ClientInWindow();
    PaintBackground(R, C);
    skin::PaintControls(Canvas()->Handle(), this, true, win::POINT{0, 0}, nullptr, true);
    SetParentUpdated(this);
    // A client area smaller than the window means there is a frame, which this canvas does not
    // reach. WM_NCPAINT draws it from the cache that was just brought up to date.
    if (!(C.left <= 0 && C.top <= 0 && C.right == Width() && C.bottom == Height()) && HandleAllocated())
        win::SendMessage(Handle(), win::WM_NCPAINT, 0, 0);
}

// ---- Buttons -----------------------------------------------------------------------------------------

void TsToolBar::OurAdvancedCustomDrawButton(fw::TToolBar* /*Sender*/, fw::TToolButton* Button,
                                            fw::TCustomDrawState State, fw::TCustomDrawStage Stage,
                                            fw::TTBCustomDrawFlags& Flags, bool& DefaultDraw) {
    TsCommonData* data = skinData_.get();
    if (!data->Skinned()) {
        DefaultDraw = true;
        return;
    }
    DefaultDraw = false;
    if (Stage != fw::cdPrePaint || Button == nullptr) return;
    TsSkinManager* manager = data->GetSkinManager();
    TsSkinArrays* skin = SkinOf(manager);
    if (manager == nullptr) return;
    // A bar that is not flat keeps its hovered button in hotIndex_, so the hot flag is added here
    // from there.
    if (!Flat() && !HasState(fw::csDesigning) && hotIndex_ >= 0 && Button->Index() == hotIndex_)
        State |= fw::cdsHot;
    Flags |= fw::tbNoEdges | fw::tbNoEtchedEffect;
    win::RECT B = GetButtonRect(Button->Index());
    if (B.right - B.left != Button->Width()) {
        // Calls the inherited version by name, so that this class's own skin set-up does not run
        // in the middle of a paint.
        fw::TToolBar::Loaded();  // the buttons are laid out again
        B = GetButtonRect(Button->Index());
    }
    const int w = B.right - B.left;
    const int h = Button->Height();
    if (w <= 0 || h <= 0) return;
    // A button can be painted without the bar having gone first, as RepaintButton does, so the
    // cache is checked here too.
    if (data->CacheBitmap == nullptr || data->BackgroundStale) PrepareCache();
    if (data->CacheBitmap == nullptr) return;

    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    bmp->Canvas()->Font()->Assign(Font());
    const int S = ButtonSkinState(Button, State);
    const int si = skin->GetSkinIndex("TOOLBUTTON");
    const int E = EdgeWidth();
    // The buttons' origin within the cache: a left edge, EdgeWidth 2 and BorderWidth 1 give X 4,
    // so a button with Left 30 takes its background from x 34.
    TCacheInfo ci = MakeCacheInfo(data->CacheBitmap.get(),
                                  ((EdgeBorders() & (1u << fw::ebLeft)) ? E : 0) + 2 * BorderWidth(),
                                  ((EdgeBorders() & (1u << fw::ebTop)) ? E : 0) + 2 * BorderWidth());
    const int arrow = ArrowPartWidth(Button);
    const int wBody = Button->Width() - arrow;
    const TsMaskData* border = nullptr;
    if (skin->IsValidSkinIndex(si)) {
        PaintItemBG(si, "TOOLBUTTON", ci, S, win::RECT{0, 0, w, h}, win::POINT{Button->Left(), Button->Top()},
                    bmp.get(), manager, -1, -1, kNoCustomColor);
        // PaintItemBG was given the button's position as an argument, but the calls that follow
        // take it from ci alone. The shift therefore has to come after that call and before the
        // border.
        ci.X += Button->Left();
        ci.Y += Button->Top();
        border = ToolMaskAt(manager, skin->GetMaskIndex(si, "TOOLBUTTON", "BORDERSMASK"));
        if (border != nullptr)
            DrawSkinRect(bmp.get(), win::RECT{0, 0, w, h}, true, ci, *border, S, true, manager);
    }

    if (ShowCaptions()) {
        fw::TCanvas* measure = data->CacheBitmap->Canvas();
        measure->Font()->Assign(Font());
        win::RECT T{};
        const bool withImage = Images() != nullptr && Button->ImageIndex() >= 0;
        if (List()) {
            // In list mode the caption stands to the right of the image: an image 16 wide puts its
            // left edge at 22, and without one it starts at 1.
            T = win::RECT{withImage ? Images()->Width() + 6 : 1, 2, wBody - 2, h - 2};
        } else {
            const std::string caption = Button->Caption();
            const int tw = measure->TextWidth(caption);
            const int a = measure->TextHeight("A");
            const int x = (wBody - tw) / 2;
            int gap = 0, top = 0;
            if (Images() != nullptr) {
                // Image and caption are centred together, 3 pixels apart. For a body of 60 by 40,
                // an image 16 high and a caption 30 by 13, gap is 4 and top is 23, which makes T
                // {14, 23, 47, 36}. Without images the caption alone is centred, with gap and top
                // both 13.
                gap = (h - Images()->Height() - a - 3) / 2;
                top = Images()->Height() + gap + 3;
            } else {
                gap = top = (h - a) / 2;
            }
            T = win::RECT{x - 1, top, wBody - x + 2, h - gap};
        }
        // The caption moves one pixel right and down with the pressed look.
        if (S == 2) win::OffsetRect(&T, 1, 1);
        fw::TCanvas* c = bmp->Canvas();
        c->Brush()->SetStyle(fw::bsClear);
        const std::string caption = Button->Caption();
        mvWriteTextEx(c, &caption, true, T, kTextFlags, GetFontIndex(Button, si, manager), S > 0, nullptr);
    }

    // The upper bound matters too: a button naming an image that the list does not have is drawn
    // without one.
    if (Images() != nullptr && Button->ImageIndex() >= 0 && Button->ImageIndex() < Images()->Count())
        CopyToolBtnGlyph(this, data, Button, State, bmp.get());

    if (Button->Style() == fw::tbsDropDown && arrow > 0) {
        const TsMaskData* glyph = ToolMaskAt(manager, skin->ConstIndexes.ScrollGlyphBottom);
        if (glyph != nullptr) {
            int arrowState = 0;
            // droppedButton_ is set when the menu opens and cleared in DropDownClosed, so the
            // arrow looks pressed for as long as the menu is open.
            if ((Button == droppedButton_ && Button->DropdownMenu() != nullptr) || Button->Down())
                arrowState = 2;
            else if (State & fw::cdsHot)
                arrowState = 1;
            // The arrow part gets a border with its own state, so it can look pressed while the
            // body does not.
            if (border != nullptr)
                DrawSkinRect(bmp.get(), win::RECT{wBody, 0, Button->Width(), h}, true, ci, *border,
                             arrowState, true, manager);
            // The glyph's frames lie side by side, with a further layer below them when MaskType
            // is 1: a rectangle of 45 by 30 with 3 images gives frames of 15 by 15. The lower
            // limit of 1 prevents a division by zero.
            const int frames = std::max<int>(1, glyph->ImageCount);
            const int fw_ = WidthOfImage(*glyph) > 0 ? (glyph->R.right - glyph->R.left) / frames : 0;
            const int fh = (glyph->R.bottom - glyph->R.top) / (glyph->MaskType + 1);
            // Centres the glyph in the arrow part: an arrow part of 15, a frame 8 wide and a body
            // of 40 give x 44.
            const int x = (arrow - 3 - fw_) / 2 + wBody + 2;
            const int y = (ButtonHeight() - fh) / 2;
            DrawSkinGlyph(bmp.get(), win::POINT{x, y}, arrowState, 1, *glyph, MakeCacheInfo(bmp.get()));
        }
    }

    // Works on the whole bitmap, caption included, once everything is drawn. With DisabledImages
    // set this step is left out.
    if ((!Button->Enabled() || Button->Indeterminate()) && DisabledImages() == nullptr)
        BmpDisabledKind(bmp.get(), btnDisabledKind_, Parent(), ci, win::POINT{0, 0});

    // The finished button reaches the canvas in one copy, so its stages are not seen on screen.
    if (win::HDC dc = Canvas()->Handle())
        win::BitBlt(dc, Button->Left(), Button->Top(), w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

void TsToolBar::RepaintButton(int Index) {
    if (Index < 0 || Index >= ButtonCount() || !HandleAllocated()) return;
    fw::TToolButton* b = Buttons(Index);
    if (!b->Visible()) return;
    win::HDC dc = win::GetWindowDC(Handle());
    if (dc == nullptr) return;
    const int saved = win::SaveDC(dc);
    fw::TCanvas* canvas = Canvas();
    // The canvas lets go of the DC before the DC is restored and released; otherwise it would keep
    // a handle that is no longer valid.
    const auto release = fw::OnScopeExit([&] {
        canvas->SetHandle(nullptr);
        win::RestoreDC(dc, saved);
        win::ReleaseDC(Handle(), dc);
    });
    const win::RECT C = ClientInWindow();
    // A window DC starts at the corner of the window, not of the client area. Moving the origin by
    // the negated corner puts client point (0, 0) at (C.left, C.top), so the button painter works
    // unchanged.
    win::SetWindowOrgEx(dc, -C.left, -C.top, nullptr);
    canvas->SetHandle(dc);
    fw::TTBCustomDrawFlags flags = fw::tbNoEdges | fw::tbNoEtchedEffect;
    bool defaultDraw = false;
    // The state is passed as 0 because the painter adds the hot flag from hotIndex_ and reads the
    // marks from the button.
    OurAdvancedCustomDrawButton(this, b, 0, fw::cdPrePaint, flags, defaultDraw);
}

void TsToolBar::RepaintIfUp(int Index) {
    // Accepts -1, so callers can pass the previous hot index without testing whether there was
    // one.
    if (Index < 0 || Index >= ButtonCount()) return;
    if (!Buttons(Index)->Down()) RepaintButton(Index);
}

// ---- Frame and dividers ------------------------------------------------------------------------------

void TsToolBar::CopyBands(win::HDC DC, const win::RECT& C) {
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (cache == nullptr) return;
    win::HDC src = cache->Canvas()->Handle();
    const int cw = C.right - C.left, chh = C.bottom - C.top;
    // The top and bottom bands take the full width and the side bands just C's height, so no
    // corner is copied twice. For a window of 200 by 30 with C {2, 2, 198, 28}, each band comes
    // out 2 pixels thick.
    win::BitBlt(DC, 0, 0, Width(), C.top, src, 0, 0, win::SRCCOPY);
    win::BitBlt(DC, 0, C.top, C.left, chh, src, 0, C.top, win::SRCCOPY);
    win::BitBlt(DC, 0, C.bottom, Width(), Height() - chh - C.top, src, 0, C.bottom, win::SRCCOPY);
    win::BitBlt(DC, C.right, C.top, Width() - C.left - cw, chh, src, C.right, C.top, win::SRCCOPY);
}

void TsToolBar::WMNCPaint() {
    TsCommonData* data = skinData_.get();
    data->SetUpdating(data->GetUpdating());
    if (HasState(fw::csDestroying) || data->UpdatingFlag || !HandleAllocated()) return;
    // Only at design time is a stale cache rebuilt here; at run time the frame uses the cache as
    // the last bar painting left it.
    if (HasState(fw::csDesigning) && data->BackgroundStale) PrepareCache();
    if (data->CacheBitmap == nullptr) return;
    win::HDC dc = win::GetWindowDC(Handle());
    if (dc == nullptr) return;
    const int saved = win::SaveDC(dc);
    const auto release = fw::OnScopeExit([&] {
        win::RestoreDC(dc, saved);
        win::ReleaseDC(Handle(), dc);
    });
    const win::RECT C = ClientInWindow();
    // Keeps the client area out of reach of the copying, so the buttons on it stay untouched.
    win::ExcludeClipRect(dc, C.left, C.top, C.right, C.bottom);
    CopyBands(dc, C);
}

void TsToolBar::PaintDivider(win::HDC DC, const win::RECT& R, bool Draw) {
    TsSkinManager* manager = skinData_->GetSkinManager();
    TsSkinArrays* skin = SkinOf(manager);
    if (manager == nullptr) return;
    const int di = skin->GetSkinIndex("DIVIDER");
    // A skin without the section or without its border mask gets no divider, and the background is
    // left as it is.
    if (!skin->IsValidSkinIndex(di) ||
        ToolMaskAt(manager, skin->GetMaskIndex(di, "DIVIDER", "BORDERSMASK")) == nullptr)
        return;
    const int w = R.right - R.left, h = R.bottom - R.top;
    if (w <= 0 || h <= 0) return;
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    TmvBGInfo info{};
    GetBGInfo(&info, this, false);
    // Starts from the bar's own background, so that an old line is wiped out. Without a cached
    // image to copy from, a plain colour stands in.
    if (info.AnswerKind == btCache && info.Bmp != nullptr) {
        win::BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, info.Bmp->Canvas()->Handle(), R.left + info.Offset.x,
                    R.top + info.Offset.y, win::SRCCOPY);
    } else {
        bmp->Canvas()->Brush()->SetColor(info.Color);
        bmp->Canvas()->FillRect(win::RECT{0, 0, w, h});
    }
    if (Draw) {
        TCacheInfo ci = BGInfoToCI(info);
        // The line is 4 pixels wide, centred, and stops 2 pixels short at either end: a separator
        // 8 wide gives x from 2 to 6.
        PaintItem(di, "DIVIDER", ci, true, 0, win::RECT{w / 2 - 2, 2, w / 2 + 2, h - 2},
                  win::POINT{R.left + BorderWidth(), R.top + BorderWidth()}, bmp.get(), manager);
    }
    win::POINT oldOrg{};
    const bool printing = DC == skinData_->PrintTarget && DC != nullptr;
    if (printing) {
        const win::RECT C = ClientInWindow();
        // Moves the drawing left and up by C's corner. The old origin is put back after the copy,
        // or the shift would add up from one divider to the next.
        win::OffsetWindowOrgEx(DC, C.left, C.top, &oldOrg);
    }
    win::BitBlt(DC, R.left + OffsetX(), R.top + OffsetY(), w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    if (printing) win::SetWindowOrgEx(DC, oldOrg.x, oldOrg.y, nullptr);
}

void TsToolBar::PaintDividers(win::HDC DC) {
    for (int i = 0; i < ButtonCount(); ++i) {
        fw::TToolButton* b = Buttons(i);
        if (!IsDivider(b)) continue;
        // On a bar that is not flat, a plain separator just has its background renewed; the line
        // is kept for tbsDivider.
        PaintDivider(DC, b->BoundsRect(), Flat() || b->Style() == fw::tbsDivider);
    }
}

// ---- Messages ----------------------------------------------------------------------------------------

bool TsToolBar::SkinCommand(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    const bool own = IsOwnSkinChange(Message, data);
    switch (SkinCommandOfMessage(Message)) {
        case SKC_NEWSKIN:
            if (!own) return false;
            SetThemeFor(true);
            MorvantBroadCast(this, Message);
            CommonWndProc(Message, data);
            // Runs after CommonWndProc has dealt with the new skin, because it decides by the skin
            // state.
            UpdateEvents();
            return true;
        case SKC_REMOVESKIN:
        case SKC_REFRESH: {
            if (!own) return false;
            // Read before the message is handed on, so that the theme step below does not depend
            // on what the handlers leave in it.
            const bool removed = SkinCommandOfMessage(Message) == SKC_REMOVESKIN;
            droppedButton_ = nullptr;
            CommonWndProc(Message, data);
            if (removed) SetThemeFor(false);
            MorvantBroadCast(this, Message);
            // Attaches or detaches the events again before it repaints, so after a removal the bar
            // is already drawn by the framework.
            RepaintWhole();
            return true;
        }
        case SKC_PARENTUPDATED:
            // The described answer, asked before the readiness checks: skinned or not, the wait ends.
            return data->AnswerParentUpdated();
        default:
            return AnswerSkinQuery(Message);
    }
}

void TsToolBar::SetThemeFor(bool Skinned) {
    if (HasState(fw::csDesigning) || uxthemeLib == nullptr || Mv_SetWindowTheme == nullptr ||
        !HandleAllocated())
        return;
    // Blank names match no theme, which turns the native themed drawing off; null names give the
    // window its usual theme back.
    if (Skinned)
        Mv_SetWindowTheme(Handle(), L" ", L" ");
    else
        Mv_SetWindowTheme(Handle(), nullptr, nullptr);
}

void TsToolBar::RepaintWhole() {
    UpdateEvents();
    Repaint();
    if (HandleAllocated()) win::SendMessage(Handle(), win::WM_NCPAINT, 0, 0);
}

void TsToolBar::GiveBackground(TmvBGInfo& Info) {
    Info.Offset = win::POINT{0, 0};
    InitBGInfo(skinData_.get(), Info, 0, nullptr);
    // Whoever asks counts from the client corner, while the cache includes the frame, so the
    // frame's size is added after InitBGInfo has filled the structure.
    Info.Offset.x += OffsetX();
    Info.Offset.y += OffsetY();
}

void TsToolBar::WMPrint(win::HDC DC) {
    TsCommonData* data = skinData_.get();
    // Ends a pending update first; otherwise the painting asked for below could be held back.
    data->SetUpdating(false);
    if (DC == nullptr) return;
    const win::RECT C = ClientInWindow();
    if (data->BackgroundStale || data->CacheBitmap == nullptr) PrepareCache();
    CopyBands(DC, C);
    const int saved = win::SaveDC(DC);
    {
        const auto restore = fw::OnScopeExit([&] { win::RestoreDC(DC, saved); });
        // Puts the client content in its place inside the printed frame: with the client at (2,
        // 2), its point (0, 0) lands on (2, 2). The clip is set after the shift and so counts in
        // client coordinates.
        win::OffsetWindowOrgEx(DC, -C.left, -C.top, nullptr);
        win::IntersectClipRect(DC, 0, 0, C.right - C.left, C.bottom - C.top);
        win::HWND parent = Parent() != nullptr && Parent()->HandleAllocated() ? Parent()->Handle() : nullptr;
        // The parent's redrawing is off while the bar paints into DC, and a scope exit turns it on
        // again even when the painting throws.
        if (parent != nullptr) win::SendMessage(parent, win::WM_SETREDRAW, 0, 0);
        const auto redraw = fw::OnScopeExit([&] {
            if (parent != nullptr) win::SendMessage(parent, win::WM_SETREDRAW, 1, 0);
        });
        win::SendMessage(Handle(), win::WM_PAINT, reinterpret_cast<win::WPARAM>(DC), 0);
    }
    // Lets PaintDivider recognise the printing DC and shift its origin. Cleared on exit, because
    // the DC belongs to the sender.
    data->PrintTarget = DC;
    const auto clear = fw::OnScopeExit([&] { data->PrintTarget = nullptr; });
    PaintDividers(DC);
}

void TsToolBar::ToolBarNotify(fw::TMessage& Message) {
    const auto* hdr = reinterpret_cast<const win::NMHDR*>(Message.LParam);
    if (hdr == nullptr) return;
    // The code field is unsigned but notification codes are negative, hence the cast before
    // comparing.
    if (static_cast<int>(hdr->code) == kDeletingButton) {
        // An index past the end no longer names a button and would keep the hover state on
        // nothing.
        if (hotIndex_ >= ButtonCount()) hotIndex_ = -1;
    } else if (hdr->code == win::TBN_DROPDOWN) {
        const auto* nm = reinterpret_cast<const win::NMTOOLBAR*>(Message.LParam);
        // The notification names a command id, not a position. The id is turned into an index, and
        // the native button at that index carries the button object in dwData.
        const int index = static_cast<int>(
            win::SendMessage(Handle(), win::TB_COMMANDTOINDEX, static_cast<win::WPARAM>(nm->iItem), 0));
        win::TBBUTTON btn{};
        if (index >= 0 && win::SendMessage(Handle(), win::TB_GETBUTTON, static_cast<win::WPARAM>(index),
                                           reinterpret_cast<win::LPARAM>(&btn)) != 0) {
            droppedButton_ = reinterpret_cast<fw::TToolButton*>(btn.dwData);
            if (droppedButton_ != nullptr) RepaintButton(droppedButton_->Index());
        }
    }
}

// True means the message is finished; false sends it on to the common path and the inherited
// handling.
bool TsToolBar::SkinnedMessage(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    // Caught before the common path, so that the answer includes the frame's offsets.
    if (Message.Msg == SM_MORVANTCMD && SkinCommandOfMessage(Message) == SKC_GETBGINFO &&
        Message.LParam != 0) {
        GiveBackground(*reinterpret_cast<TmvBGInfo*>(Message.LParam));
        return true;
    }
    switch (Message.Msg) {
        case win::WM_PAINT:
            // Painting is swallowed while an animation runs, unless a print target is set.
            return CoreState().InAnimationProcess && data->PrintTarget == nullptr;
        case win::WM_ERASEBKGND:
            if (HasState(fw::csDesigning)) return false;
            data->UpdatingFlag = data->GetUpdating();
            // Reports the background as erased, so nothing is wiped before the custom-draw event
            // copies the cache.
            Message.Result = 1;
            return true;
        case win::WM_NCPAINT:
            WMNCPaint();
            Message.Result = 0;
            return true;
        case win::WM_PRINT:
            WMPrint(reinterpret_cast<win::HDC>(Message.WParam));
            return true;
        case fw::CM_COLORCHANGED:
            return true;
        case fw::CM_TEXTCHANGED:
            Repaint();
            return true;
        case fw::CN_NOTIFY:
            ToolBarNotify(Message);
            // The notification goes on to the inherited handling, as just the side effects are
            // needed here.
            return false;
        default:
            return false;
    }
}

void TsToolBar::PaintDividersAfterPaint(win::HDC Given) {
    TsSkinArrays* m = SkinOf(skinData_->GetSkinManager());
    if (CoreState().InAnimationProcess || m == nullptr || m->GetSkinIndex("DIVIDER") < 0) return;
    // A DC handed in stays with its owner; one fetched here is released on exit.
    const bool own = Given == nullptr;
    const win::HDC dc = own ? win::GetDC(Handle()) : Given;
    if (dc == nullptr) return;
    const auto release = fw::OnScopeExit([&] {
        if (own) win::ReleaseDC(Handle(), dc);
    });
    PaintDividers(dc);
}

void TsToolBar::HotTrackTo(win::LPARAM Point) {
    if (Flat() || HasState(fw::csDesigning)) return;
    const int i = IndexByMouse(
        win::POINT{static_cast<short>(Point & 0xFFFF), static_cast<short>((Point >> 16) & 0xFFFF)});
    // Over a disabled button nothing changes, and the previous hot button stays as it is.
    if (i == hotIndex_ || (i >= 0 && !Buttons(i)->Enabled())) return;
    const int old = hotIndex_;
    // Has to change before the repaints, because the button painter reads it. Going from button 2
    // to button 4, it is already 4 when 2 is repainted, so 2 comes out without the hot look.
    hotIndex_ = i;
    RepaintIfUp(old);
    RepaintIfUp(i);
}

void TsToolBar::DropDownClosed() {
    if (droppedButton_ == nullptr) return;
    fw::TToolButton* b = droppedButton_;
    hotIndex_ = -1;
    // Cleared before the repaint, or the arrow would be drawn pressed again.
    droppedButton_ = nullptr;
    RepaintButton(b->Index());
}

void TsToolBar::MouseLeft() {
    if (Flat() || HasState(fw::csDesigning)) return;
    const int old = hotIndex_;
    // As in HotTrackTo, the index is reset first, so the repaint shows the button without the hot
    // look.
    hotIndex_ = -1;
    RepaintIfUp(old);
}

void TsToolBar::AfterInherited(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    switch (Msg) {
        case win::WM_SIZE:
        case fw::CM_VISIBLECHANGED:
        case fw::CM_ENABLEDCHANGED:
            // Size, visibility and enabled state can all alter the look of the bar. The cache is
            // rebuilt at the next paint, and no erase is asked for because the cache supplies the
            // background.
            skinData_->BackgroundStale = true;
            win::InvalidateRect(Handle(), nullptr, win::FALSE);
            break;
        case win::WM_PAINT:
            // WMPrint sends WM_PAINT with its DC in WParam; when that is null the dividers go onto
            // a DC of the window itself.
            PaintDividersAfterPaint(reinterpret_cast<win::HDC>(WParam));
            break;
        case win::WM_MOUSEMOVE:
            HotTrackTo(LParam);
            break;
        case fw::CN_DROPDOWNCLOSED:
            DropDownClosed();
            break;
        case fw::CM_MOUSELEAVE:
            MouseLeft();
            break;
        default:
            break;
    }
}

void TsToolBar::WndProc(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    // Comes before the test for readiness, since a new skin has to reach a bar that is still
    // unskinned.
    if (Message.Msg == SM_MORVANTCMD && SkinCommand(Message)) return;
    if (!ControlIsReady(this) || !data->Skinned()) {
        fw::TToolBar::WndProc(Message);
        return;
    }
    if (SkinnedMessage(Message)) return;
    if (CommonWndProc(Message, data)) return;
    // Copied first because AfterInherited needs the values as they arrived, and the inherited
    // handling may change the message.
    const win::UINT msg = Message.Msg;
    const win::WPARAM wParam = Message.WParam;
    const win::LPARAM lParam = Message.LParam;
    // A button's OnClick may free the tool bar.
    if (!fw::Survives(this, [&] { fw::TToolBar::WndProc(Message); })) return;
    // The bar may have survived and yet have lost its window, which the follow-up steps use
    // without asking.
    if (HasState(fw::csDestroying) || !HandleAllocated()) return;
    AfterInherited(msg, wParam, lParam);
}

void TsToolBar::Publish(fw::TPublisher<TsToolBar>& p) {
    p.Object<TsCommonData>("SkinData", &TsToolBar::SkinData);
    p.Set("BtnDisabledKind", {"dkBlended", "dkGrayed"}, &TsToolBar::BtnDisabledKind,
          &TsToolBar::SetBtnDisabledKind)
        .SetDefault(dkBlended);
}

}  // namespace skin
