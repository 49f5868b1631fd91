// The handler that skins a whole system dialog by handle.
#pragma once

#include <memory>

#include "skin/forms/ex_borders.h"
#include "skin/forms/title_buttons.h"
#include "skin/windows/sb_utils.h"

namespace skin {

class TmvDialogWnd : public TmvMainWnd {
    FW_CLASS(TmvDialogWnd, TmvMainWnd)
public:
    using TmvMainWnd::TmvMainWnd;
    ~TmvDialogWnd() override;

    // The extended-border window of the dialog, null without extended borders.
    std::unique_ptr<TmvBorderForm> ExBorder;
    // The dialog's state bits, with the meaning of the skin provider's StateBits.
    unsigned StateBits = 0;
    TsCaptionButton CloseButton, HelpButton, MaxButton, MinButton;
    // The client and window size at the start of a resize.
    win::SIZE SavedClientSize{}, SavedWindowSize{};
    // The title element under the mouse (a hit-test code), 0 when none.
    int HotHitCode = 0;

    unsigned FormState() const { return StateBits; }
    // The shadow margins of the extended border, empty without one.
    win::RECT ShadowSize() const;
    // The caption's height: the skin's title height (CheckSkin, with extended borders) or the system's.
    int CaptionHeight(bool CheckSkin) const;
    // The dialog's client area inside its skinned image.
    int OffsetX() const;
    int OffsetY() const;
    win::RECT IconRect() const;
    // The system menu's close item is shown (the window has a system menu).
    bool VisibleClose() const;
    // The help button is shown (context help).
    bool VisibleHelp() const;
    void KillAnimations();
    void SetHotHT(int Code, bool Repaint = true);
    // The extended borders as Value says: made for a captioned top-level dialog, freed otherwise.
    void InitExBorders(bool Value);
};

// Drags the dialog translucent: its border window (or the dialog itself) runs the system's move loop
// and the dialog follows when the drag ends. Nothing when it runs already or the manager's
// blend-on-moving effect is off.
void StartBlendOnMovingDlg(TmvDialogWnd* Dialog);

}  // namespace skin
