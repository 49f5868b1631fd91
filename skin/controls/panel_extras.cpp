/*
 * Gives TsPanel more specialised forms: a caption-like bar that moves another control, a grip that
 * shows a linked control's background, and a palette of colour swatches to pick from. Painting and
 * messages they do not handle themselves go to TsPanel. In the palette the string list is the
 * source and the swatch items are derived from it, so a change of colours or geometry rebuilds the
 * items before the repaint. A click becomes an index, which SetItemIndex stores before it raises
 * OnChange and repaints. Handlers may free the palette, so its members are touched after such a
 * call only if it survived.
 */
#include "skin/controls/panel_extras.h"

#include <sstream>

#include "framework/graphics/colors.h"
#include "framework/rtl/formstream.h"
#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/container_paint.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"

namespace skin {

// ---- TsDragBar ---------------------------------------------------------------------------------------

TsDragBar::TsDragBar(fw::TComponent* AOwner) : TsPanel(AOwner) {
    SkinData()->CtrlCode = 56;
    SkinData()->Loaded();
    SetCaption(" ");
    SetAlign(fw::alTop);
    SetHeight(20);
    Font()->SetColor(fw::clCaptionText);
    Font()->SetStyle({fw::fsBold});
    SetColor(fw::clActiveCaption);
    SetCursor(fw::crHandPoint);
}

// A control that was already assigned is kept. If the reader's parent is not a control, the target
// stays null and MouseDown starts no move.
void TsDragBar::ReadState(fw::TReader* Reader) {
    // Streamed onto a form, the bar moves that form.
    if (draggedControl_ == nullptr) {
        if (auto* parent = dynamic_cast<fw::TControl*>(Reader->Parent()))
            draggedControl_ = fw::GetParentForm(parent);
    }
    TsPanel::ReadState(Reader);
}

void TsDragBar::MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    TsPanel::MouseDown(Button, Shift, X, Y);
    if (Button != fw::mbLeft || draggedControl_ == nullptr) return;
    // The press has captured the mouse for the bar; the system's move loop needs the capture
    // itself, so it is given up first.
    win::ReleaseCapture();
    // The move loop returns when the button is released; it consumes that release.
    draggedControl_->Perform(win::WM_SYSCOMMAND, win::SC_MOVE | win::HTCAPTION, 0);
    // Raised by hand because the normal release never arrives after a move. It carries the button,
    // shift state and coordinates of the press, not of the place where the bar was dropped.
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TsDragBar::WndProc(fw::TMessage& Message) {
    if (Message.Msg == win::WM_ACTIVATEAPP)
        SetColor(Message.WParam != 0 ? fw::clActiveCaption : fw::clInactiveCaption);
    TsPanel::WndProc(Message);
    // The command is in the high word of WParam. The colour is set after the inherited handling,
    // so it is the last word once the skin has been removed.
    if (Message.Msg == SM_MORVANTCMD && (Message.WParam >> 16) == SKC_REMOVESKIN)
        SetColor(fw::clActiveCaption);
}

void TsDragBar::Publish(fw::TPublisher<TsDragBar>& p) {
    p.Object<fw::TControl>("DraggedControl", &TsDragBar::DraggedControl, &TsDragBar::SetDraggedControl);
}

// ---- TsGrip ------------------------------------------------------------------------------------------

TsGrip::TsGrip(fw::TComponent* AOwner) : TsPanel(AOwner) {
    SetCaption(" ");
    SkinData()->SetSkinSection("CHECKBOX");
    SetAlign(fw::alNone);
    SetHeight(20);
    SetWidth(20);
}

void TsGrip::Paint() {
    // PaintSeeThrough clears the flag only when it paints, so it is cleared here for the ordinary
    // panel path too.
    if (ControlIsReady(this)) SkinData()->BackgroundStale = false;
    if (!PaintSeeThrough(Canvas()->Handle())) TsPanel::Paint();
}

// A null DC is replaced only for the see-through attempt; the inherited painting gets DC as it
// came. SendUpdated matters only in that inherited path.
void TsGrip::OurPaint(win::HDC DC, bool SendUpdated) {
    if (!PaintSeeThrough(DC != nullptr ? DC : Canvas()->Handle())) TsPanel::OurPaint(DC, SendUpdated);
}

// Returns false with nothing drawn when the grip is not transparent, has no linked control or is
// not ready, which tells the caller to paint an ordinary panel. True means DC is fully painted, be
// it only with the fallback colour.
bool TsGrip::PaintSeeThrough(win::HDC DC) {
    if (!Transparent || LinkedControl == nullptr || !ControlIsReady(this)) return false;
    SkinData()->BackgroundStale = false;
    // The grip shows the bottom-right corner of the linked control's background.
    TmvBGInfo bg;
    GetBGInfo(&bg, LinkedControl, false);
    const TCacheInfo ci = BGInfoToCI(bg);
    // The source point is the image's far corner less the grip's size, moved by the offset in ci.
    // With a 300 by 200 image, a zero offset and a 20 by 20 grip, copying starts at (280, 180).
    if (ci.Ready && ci.Bmp != nullptr)
        win::BitBlt(DC, 0, 0, Width(), Height(), ci.Bmp->Canvas()->Handle(), ci.Bmp->Width() + ci.X - Width(),
                    ci.Bmp->Height() + ci.Y - Height(), win::SRCCOPY);
    else
        FillDC(DC, win::RECT{0, 0, Width(), Height()}, static_cast<fw::TColor>(ci.FallbackColor));
    return true;
}

// ---- TsColorsPanel -----------------------------------------------------------------------------------

namespace {

// The colour of a list line: its first word as six hexadecimal digits in red, green, blue order,
// turned into 0x00BBGGRR; anything that does not parse is black.
fw::TColor LineColor(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    // Eight digits fill the 32 bits of value; a longer word would push its leading digits out, so
    // it counts as unparsable.
    if (word.empty() || word.size() > 8) return 0;
    unsigned value = 0;
    for (char ch : word) {
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            return 0;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    // Red and blue change places and a top byte, if given, stays where it is. "FF8000" gives r =
    // FF, g = 80, b = 00 and so 0x000080FF.
    const unsigned r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
    return static_cast<fw::TColor>((value & 0xFF000000u) | (b << 16) | (g << 8) | r);
}

}  // namespace

TsColorsPanel::TsColorsPanel(fw::TComponent* AOwner)
    : TsPanel(AOwner), colors_(std::make_unique<fw::TStringList>()) {
    SetCaption(" ");
    SetHeight(60);
    SetWidth(140);
    GenerateColors();
}

TsColorsPanel::~TsColorsPanel() = default;

// SetItemIndex stores the index unchecked during loading, so it is checked here against the final
// rows and columns, before GenerateColors marks the selected item from it.
void TsColorsPanel::Loaded() {
    TsPanel::Loaded();
    if (itemIndex_ < -1 || itemIndex_ >= rowCount_ * colCount_) itemIndex_ = -1;
    GenerateColors();
}

// Rebuilds the items row by row from the list and the geometry. A list shorter than the grid is
// itself extended with white: 3 lines in a 5 by 2 grid gain 7 more. Lines beyond the grid stay in
// the list but get no swatch.
void TsColorsPanel::GenerateColors() {
    items_.clear();
    int i = 0;
    for (int r = 0; r < rowCount_; ++r) {
        for (int c = 0; c < colCount_; ++c) {
            TsColorItem item;
            if (i < colors_->Count()) {
                item.Color = LineColor(colors_->Strings(i));
            } else {
                item.Color = 0xFFFFFF;
                colors_->Add("FFFFFF");
            }
            item.Index = i;
            item.Selected = i == itemIndex_;
            // The margin comes before each column and row. With width 21 and margin 6, column 0
            // spans 6 to 27 and column 1 spans 33 to 54.
            item.R.left = (itemWidth_ + itemMargin_) * c + itemMargin_;
            item.R.top = (itemHeight_ + itemMargin_) * r + itemMargin_;
            item.R.right = item.R.left + itemWidth_;
            item.R.bottom = item.R.top + itemHeight_;
            items_.push_back(item);
            ++i;
        }
    }
}

// White stands for "nothing selected" as well as for a white swatch; only the index tells them
// apart.
fw::TColor TsColorsPanel::ColorValue() const {
    if (itemIndex_ < 0 || itemIndex_ >= static_cast<int>(items_.size())) return 0xFFFFFF;
    return items_[static_cast<std::size_t>(itemIndex_)].Color;
}

// Each swatch also answers for the margin around it, so the zones of neighbours overlap in the gap
// and the lower index wins. With width 21 and margin 6, x = 30 lies in the zones of columns 0 and
// 1 and gives column 0. Returns -1 outside all zones.
int TsColorsPanel::GetItemByCoord(win::POINT P) const {
    for (const TsColorItem& item : items_) {
        win::RECT zone = item.R;
        win::InflateRect(&zone, itemMargin_, itemMargin_);
        if (win::PtInRect(&zone, P)) return item.Index;
    }
    return -1;
}

void TsColorsPanel::PaintColors(win::HDC DC) {
    for (const TsColorItem& item : items_) FillDC(DC, item.R, item.Color);
}

void TsColorsPanel::SetColors(fw::TStrings* Value) {
    colors_->Assign(Value);
    GenerateColors();
    SkinData()->Invalidate();
}

// Field refers to the member being changed, so one routine serves the size, margin and count
// properties. The selected index is kept even if the grid shrinks below it; its readers check it
// against the items.
void TsColorsPanel::SetGeometry(int& Field, int Value) {
    if (Field == Value) return;
    Field = Value;
    GenerateColors();
    SkinData()->Invalidate();
}

void TsColorsPanel::SetItemIndex(int Value) {
    // Read from a description before the grid's size: kept as it stands until the grid is built.
    if (HasState(fw::csLoading)) {
        itemIndex_ = Value;
        return;
    }
    if (itemIndex_ >= colors_->Count()) itemIndex_ = -1;
    // A value beyond the swatches selects nothing rather than a swatch that does not exist.
    if (Value < -1 || Value >= static_cast<int>(items_.size())) Value = -1;
    if (Value == itemIndex_) return;
    if (itemIndex_ >= 0 && itemIndex_ < static_cast<int>(items_.size()))
        items_[static_cast<std::size_t>(itemIndex_)].Selected = false;
    // Both indexes are updated before OnChange, so the handler already sees the new selection.
    oldItemIndex_ = itemIndex_;
    itemIndex_ = Value;
    if (itemIndex_ >= 0) items_[static_cast<std::size_t>(itemIndex_)].Selected = true;
    // OnChange may free the panel.
    if (OnChange && !fw::Survives(this, [this] { OnChange(this); })) return;
    Repaint();
}

void TsColorsPanel::MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    // OnMouseDown, and OnEnter as the panel takes the focus, may free it.
    if (!fw::Survives(this, [&] { TsPanel::MouseDown(Button, Shift, X, Y); })) return;
    if (CanFocus() && !fw::Survives(this, [this] { SetFocus(); })) return;
    // Button is not checked, so any mouse button selects. A click outside the swatch zones gives
    // -1 and clears the selection.
    SetItemIndex(GetItemByCoord(win::POINT{X, Y}));
}

void TsColorsPanel::OurPaint(win::HDC DC, bool SendUpdated) {
    TsCommonData* data = SkinData();
    if (HasState(fw::csDestroying) || data == nullptr ||
        (Parent() != nullptr && (Parent()->ControlState() & fw::csCreating) != 0))
        return;
    if (DC == nullptr) DC = Canvas()->Handle();
    if (data->Skinned()) {
        // The swatches belong to the panel's picture: they are painted into its cache, which is
        // rebuilt on every paint.
        data->UpdatingFlag = data->GetUpdating();
        // While an update is pending nothing is drawn, not even the selection frame.
        if (data->UpdatingFlag) return;
        InitCacheBmp(data);
        bool inside = Parent() == nullptr;
        if (!inside) {
            const win::RECT pr = Parent()->ClientRect();
            const auto in = [&](int x, int y) {
                return x >= pr.left && x <= pr.right && y >= pr.top && y <= pr.bottom;
            };
            // The panel counts as inside only if its top-left and bottom-right corners both lie in
            // the parent's client area. At left 150 with width 140 in a client area 200 wide, the
            // right edge is 290, so Clipped is set.
            inside = in(Left(), Top()) && in(Left() + Width(), Top() + Height());
        }
        data->Clipped = !inside;
        fw::TCanvas* cache = data->CacheBitmap->Canvas();
        if (!data->PaintNow) {
            PaintSkinControl(data, Parent(), false, 0, win::RECT{0, 0, Width(), Height()},
                             win::POINT{Left(), Top()}, data->CacheBitmap.get(), false);
            data->BackgroundStale = false;
            // With an OnPaint handler the swatches and the selection frame are left out, and the
            // picture is the handler's to draw.
            if (!OnPaint) PaintColors(cache->Handle());
        }
        // A handler of OnPaint may free the panel: nothing of it is touched then.
        if (OnPaint && !fw::Survives(this, [&] { OnPaint(this, cache); })) return;
        const win::RECT whole{0, 0, Width(), Height()};
        CopyWinControlCache(this, data, whole, whole, DC, true, 0, 0);
        skin::PaintControls(DC, this, true, win::POINT{0, 0}, nullptr, true);
        if (SendUpdated) NotifyChildrenRepainted(this);
    } else {
        if (!fw::Survives(this, [&] { TsPanel::OurPaint(DC, SendUpdated); })) return;
        Perform(win::WM_NCPAINT, 0, 0);
        if (!OnPaint) PaintColors(DC);
    }
    // The selection is drawn straight onto DC, over the finished picture, so it never enters the
    // cache.
    if (OnPaint || itemIndex_ < 0 || itemIndex_ >= static_cast<int>(items_.size())) return;
    win::RECT r = items_[static_cast<std::size_t>(itemIndex_)].R;
    // The frames grow outwards and leave the swatch uncovered. For a swatch from 6 to 27 the white
    // frame spans 5 to 28, the black one 4 to 29 and the focus rectangle 2 to 31.
    win::InflateRect(&r, 1, 1);
    win::HBRUSH white = win::CreateSolidBrush(0xFFFFFF);
    win::FrameRect(DC, &r, white);
    win::DeleteObject(white);
    win::InflateRect(&r, 1, 1);
    win::HBRUSH black = win::CreateSolidBrush(0);
    win::FrameRect(DC, &r, black);
    win::DeleteObject(black);
    if (Focused()) {
        win::InflateRect(&r, 2, 2);
        win::DrawFocusRect(DC, &r);
    }
}

void TsColorsPanel::WndProc(fw::TMessage& Message) {
    // The focus change raises OnEnter and OnExit, whose handlers may free the panel.
    if (!fw::Survives(this, [&] { TsPanel::WndProc(Message); })) return;
    // The focus rectangle is drawn only around a selected swatch, so without a selection a focus
    // change needs no repaint.
    if ((Message.Msg == win::WM_SETFOCUS || Message.Msg == win::WM_KILLFOCUS) && itemIndex_ >= 0 &&
        HandleAllocated())
        Repaint();
}

void TsColorsPanel::Publish(fw::TPublisher<TsColorsPanel>& p) {
    p.Object<fw::TStrings>("Colors", &TsColorsPanel::Colors, &TsColorsPanel::SetColors);
    p.Int("ItemIndex", &TsColorsPanel::ItemIndex, &TsColorsPanel::SetItemIndex).SetDefault(-1);
    p.Int("ItemWidth", &TsColorsPanel::ItemWidth, &TsColorsPanel::SetItemWidth).SetDefault(21);
    p.Int("ItemHeight", &TsColorsPanel::ItemHeight, &TsColorsPanel::SetItemHeight).SetDefault(21);
    p.Int("ItemMargin", &TsColorsPanel::ItemMargin, &TsColorsPanel::SetItemMargin).SetDefault(6);
    p.Int("ColCount", &TsColorsPanel::ColCount, &TsColorsPanel::SetColCount).SetDefault(5);
    p.Int("RowCount", &TsColorsPanel::RowCount, &TsColorsPanel::SetRowCount).SetDefault(2);
    p.Event<void(fw::TObject*)>("OnChange", &TsColorsPanel::OnChange, &TsColorsPanel::OnChange);
}

}  // namespace skin
