// TsScrollBox: the scroll box painted from the skin (control-type code 58, section "PANEL_LOW").
// Its client area is painted like the skinned panel (graphic children in its picture, its
// windowed children told of each repaint), its frame from the cache in WM_NCPAINT, and its
// scroll bars by a scroll handler of the skinned-window engine. With AutoMouseWheel the wheel
// goes to the form's active control first and then scrolls the box (the skinned form routes the
// wheel to the box under the mouse).
#pragma once

#include <memory>

#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"

namespace skin {

class TmvScrollWnd;
/// A paint handler that draws into the control's cache bitmap, over the skin's background.
using TsPaintEvent = fw::TMethod<void(fw::TBitmap* ControlBmp)>;

/// The scroll box (a container that scrolls its controls) painted from the skin: its background,
/// border and scroll bars come from the skin, and its controls scroll over the skinned background.
class TsScrollBox : public fw::TScrollBox {
    FW_CLASS(TsScrollBox, fw::TScrollBox)
public:
    /// Makes the scroll box, owned by `AOwner`, with its skin state.
    explicit TsScrollBox(fw::TComponent* AOwner);
    /// Detaches the scroll handler and frees the skin state.
    ~TsScrollBox() override;
    /// Called after a form description set the properties: attaches the skin's scroll bars.
    void Loaded() override;
    /// Moves the box to another parent, attaching or dropping the skin's scroll bars as the new parent asks.
    void SetParent(fw::TWinControl* AParent) override;
    /// The skinned message path: skin commands, the border and scrolling while skinned, then the framework's.
    void WndProc(fw::TMessage& Message) override;
    /// Scrolls the contents by the given amounts and repaints the skinned background under them.
    void ScrollBy(int DeltaX, int DeltaY) override;
    /// Scrolls by the wheel when AutoMouseWheel is on; otherwise the framework's handling.
    bool DoMouseWheel(fw::TShiftState Shift, int WheelDelta, win::POINT MousePos) override;

    /// Rebuilds the cache image of the box's background when it is stale.
    void PrepareCache();
    /// Paints the client area on DC (null: a window DC of the box).
    void PaintTo(win::HDC DC, bool SendUpdated);
    /// 2 for a single border, plus BorderWidth.
    int Inset() const;

    /// The box's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// The handler that paints the skinned scroll bars; null while unskinned.
    TmvScrollWnd* ScrollHandler() const { return scrollHandler_; }
    /// Whether the wheel scrolls the box wherever the mouse is over it (false: only when focused).
    ///@{
    bool AutoMouseWheel() const { return autoMouseWheel_; }
    void SetAutoMouseWheel(bool Value) { autoMouseWheel_ = Value; }
    ///@}
    /// The position of the scroll bar being dragged, while it is dragged.
    int TrackPos() const { return trackPos_; }

    /// Paints over the box's skinned background in its cache bitmap.
    TsPaintEvent OnPaint;
    /// Fired before the contents scroll.
    fw::TNotifyEvent OnBeforeScroll;
    /// Fired after the contents scrolled.
    fw::TNotifyEvent OnAfterScroll;
    /// Fired when the mouse comes over the box.
    fw::TNotifyEvent OnMouseEnter;
    /// Fired when the mouse leaves the box.
    fw::TNotifyEvent OnMouseLeave;

    static void Publish(fw::TPublisher<TsScrollBox>& p);

protected:
    void PaintWindow(win::HDC) override {}

private:
    bool Command(fw::TMessage& Message);
    void SkinnedMessage(fw::TMessage& Message);
    void NcPaint();
    void ScrollNews(fw::TMessage& Message, bool After);
    fw::TControlScrollBar* BarOf(win::LPARAM LParam) const;
    void DropScrollHandler();

    std::unique_ptr<TsCommonData> skinData_;
    TmvScrollWnd* scrollHandler_ = nullptr;
    bool autoMouseWheel_ = false;
    int trackPos_ = 0;
    bool wheelScrolling_ = false;
    bool wheelRouting_ = false;  // a wheel turn is being handed to the active control
};

/// Makes the skinned compound controls known to form descriptions.
void RegisterSkinnedCompounds();

}  // namespace skin
