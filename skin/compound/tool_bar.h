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

/// The tool bar painted from the skin: its background, its buttons in their normal, hot and pressed
/// looks, dividers and drop-down arrows. Use it as the framework's TToolBar with TToolButton buttons.
class TsToolBar : public fw::TToolBar {
    FW_CLASS(TsToolBar, fw::TToolBar)
public:
    /// Makes the tool bar, owned by `AOwner`, with its skin state.
    explicit TsToolBar(fw::TComponent* AOwner);
    /// Frees the skin state.
    ~TsToolBar() override;
    /// Called after a form description set the properties: installs the skin's drawing of the buttons.
    void Loaded() override;
    /// Forgets a button or image list that is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    /// The skinned message path: skin commands, hover and painting while skinned, then the framework's.
    void WndProc(fw::TMessage& Message) override;

    /// The bar's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// How disabled buttons look: blended into the background, greyed, or both.
    ///@{
    TsDisabledKind BtnDisabledKind() const { return btnDisabledKind_; }
    void SetBtnDisabledKind(TsDisabledKind Value);
    ///@}
    /// The index of the button under the mouse, or -1.
    int HotIndex() const { return hotIndex_; }
    /// The button whose drop-down menu is open, or null.
    fw::TToolButton* DroppedButton() const { return droppedButton_; }

    /// Installs the custom-draw handlers while skinned and clears them otherwise (handlers set by
    /// the user are replaced).
    void UpdateEvents();
    /// The button's rectangle as the window lays it out; empty (left = right) when it fails.
    win::RECT GetButtonRect(int Index);
    /// The index of the button (a push, check or drop-down button) at a client point; -1 none.
    int IndexByMouse(win::POINT P);
    /// Where the client area starts in the window and in the cache.
    int OffsetX() const;
    /// How far the client area stands from the window's top edge.
    int OffsetY() const;
    /// The skin state of a button for a custom-draw state: 0 normal, 1 hot, 2 pressed.
    static int ButtonSkinState(fw::TToolButton* Button, fw::TCustomDrawState State);
    /// The width kept for the drop-down arrow at the right of a button (0 for other styles).
    static int ArrowPartWidth(fw::TToolButton* Button);

    /// The bar's custom-draw handler while skinned: paints the background from the cache.
    void OurAdvancedCustomDraw(fw::TToolBar* Sender, const win::RECT& R, fw::TCustomDrawStage Stage,
                               bool& DefaultDraw);
    /// The buttons' custom-draw handler while skinned: paints each button from the skin.
    void OurAdvancedCustomDrawButton(fw::TToolBar* Sender, fw::TToolButton* Button,
                                     fw::TCustomDrawState State, fw::TCustomDrawStage Stage,
                                     fw::TTBCustomDrawFlags& Flags, bool& DefaultDraw);
    /// Paints one button at once into the window.
    void RepaintButton(int Index);
    /// Rebuilds the cache image of the bar's background when it is stale.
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

/// Makes TsToolBar known to form descriptions (the library's start-up calls it).
void RegisterToolBar();

}  // namespace skin
