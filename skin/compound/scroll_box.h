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
using TsPaintEvent = fw::TMethod<void(fw::TBitmap* ControlBmp)>;

class TsScrollBox : public fw::TScrollBox {
    FW_CLASS(TsScrollBox, fw::TScrollBox)
public:
    explicit TsScrollBox(fw::TComponent* AOwner);
    ~TsScrollBox() override;
    void Loaded() override;
    void SetParent(fw::TWinControl* AParent) override;
    void WndProc(fw::TMessage& Message) override;
    void ScrollBy(int DeltaX, int DeltaY) override;
    bool DoMouseWheel(fw::TShiftState Shift, int WheelDelta, win::POINT MousePos) override;

    void PrepareCache();
    // Paints the client area on DC (null: a window DC of the box).
    void PaintTo(win::HDC DC, bool SendUpdated);
    // 2 for a single border, plus BorderWidth.
    int Inset() const;

    TsCommonData* SkinData() const { return skinData_.get(); }
    TmvScrollWnd* ScrollHandler() const { return scrollHandler_; }
    bool AutoMouseWheel() const { return autoMouseWheel_; }
    void SetAutoMouseWheel(bool Value) { autoMouseWheel_ = Value; }
    int TrackPos() const { return trackPos_; }

    TsPaintEvent OnPaint;
    fw::TNotifyEvent OnBeforeScroll;
    fw::TNotifyEvent OnAfterScroll;
    fw::TNotifyEvent OnMouseEnter;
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

// Makes the skinned compound controls known to form descriptions.
void RegisterSkinnedCompounds();

}  // namespace skin
