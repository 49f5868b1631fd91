// TsToolBar: the framework's tool bar painted from the loaded skin (control-type code 54, section
// "TOOLBAR"). It paints through the bar's two advanced custom-draw events: the bar's background
// from its cache at the pre-paint stage of the whole bar, and every button composed from the
// section "TOOLBUTTON" (background, border mask, caption, image, drop-down arrow, disabled look) at
// the pre-paint stage of that button. Separators and dividers get the section "DIVIDER" after the
// window has painted, the frame comes from the cache, and a bar that is not flat tracks the button
// under the mouse itself.
#pragma once

#include <memory>

#include "framework/vcl/bars.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TsToolBar : public fw::TToolBar {
    FW_CLASS(TsToolBar, fw::TToolBar)
public:
    explicit TsToolBar(fw::TComponent* AOwner);
    ~TsToolBar() override;
    void Loaded() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    void WndProc(fw::TMessage& Message) override;

    TsCommonData* SkinData() const { return skinData_.get(); }
    TsDisabledKind BtnDisabledKind() const { return btnDisabledKind_; }
    void SetBtnDisabledKind(TsDisabledKind Value);
    int HotIndex() const { return hotIndex_; }
    fw::TToolButton* DroppedButton() const { return droppedButton_; }

    // Installs the custom-draw handlers while skinned and clears them otherwise (handlers set by
    // the user are replaced).
    void UpdateEvents();
    // The button's rectangle as the window lays it out; empty (left = right) when it fails.
    win::RECT GetButtonRect(int Index);
    // The index of the button (a push, check or drop-down button) at a client point; -1 none.
    int IndexByMouse(win::POINT P);
    // Where the client area starts in the window and in the cache.
    int OffsetX() const;
    int OffsetY() const;
    // The skin state of a button for a custom-draw state: 0 normal, 1 hot, 2 pressed.
    static int ButtonSkinState(fw::TToolButton* Button, fw::TCustomDrawState State);
    // The width kept for the drop-down arrow at the right of a button (0 for other styles).
    static int ArrowPartWidth(fw::TToolButton* Button);

    void OurAdvancedCustomDraw(fw::TToolBar* Sender, const win::RECT& R, fw::TCustomDrawStage Stage,
                               bool& DefaultDraw);
    void OurAdvancedCustomDrawButton(fw::TToolBar* Sender, fw::TToolButton* Button,
                                     fw::TCustomDrawState State, fw::TCustomDrawStage Stage,
                                     fw::TTBCustomDrawFlags& Flags, bool& DefaultDraw);
    // Paints one button at once into the window.
    void RepaintButton(int Index);
    void PrepareCache();

    static void Publish(fw::TPublisher<TsToolBar>& p);

private:
    // The client rectangle in window coordinates.
    win::RECT ClientInWindow();
    void PaintBackground(const win::RECT& R, const win::RECT& C);
    // The message routing: skin commands, the skinned control's own cases before the inherited
    // procedure, and what follows it.
    bool SkinCommand(fw::TMessage& Message);
    bool SkinnedMessage(fw::TMessage& Message);
    void AfterInherited(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam);
    // The handlers.
    void SetThemeFor(bool Skinned);
    void RepaintWhole();
    void GiveBackground(TmvBGInfo& Info);
    void WMPrint(win::HDC DC);
    void ToolBarNotify(fw::TMessage& Message);
    void PaintDividersAfterPaint(win::HDC Given);
    void HotTrackTo(win::LPARAM Point);
    void DropDownClosed();
    void MouseLeft();
    void WMNCPaint();
    void CopyBands(win::HDC DC, const win::RECT& C);
    void PaintDivider(win::HDC DC, const win::RECT& R, bool Draw);
    void PaintDividers(win::HDC DC);
    void RepaintIfUp(int Index);

    std::unique_ptr<TsCommonData> skinData_;
    TsDisabledKind btnDisabledKind_ = dkBlended;
    int hotIndex_ = -1;
    fw::TToolButton* droppedButton_ = nullptr;
};

void RegisterToolBar();

}  // namespace skin
