// The extended-border window of a skinned form: the skin's wide frame and soft shadow drawn around
// the form by a layered tool window that the form owns. It stands directly below the form in the
// z-order, is larger than the form by the shadow margins and the extra frame, shows the form's
// whole 32-bit frame image (its skin state's cache bitmap) and has a hole where the form's client
// area is, so the form shows through. Presses on the visible frame become the form's non-client
// actions; the mouse over the shadow passes through to whatever window lies below.
#pragma once

#include <memory>

#include "framework/vcl/controls.h"
#include "platform/sys/wintypes.h"
#include "skin/core/form_states.h"
#include "skin/forms/border_owner.h"

namespace fw {
class TForm;
}

namespace skin {

class TsCommonData;
class TsSkinManager;
class TsSkinProvider;

/// The extended-border window of a skinned form or dialog: the skin's wide frame and soft shadow drawn by a
/// layered tool window standing directly below its owner, with a hole where the owner's client area is. The
/// provider (or dialog handler) owns it.
class TmvBorderForm {
public:
    /// Makes the border window (hidden) for the provider's form.
    explicit TmvBorderForm(TsSkinProvider* Owner);
    /// Makes the border window (hidden) for a dialog skinned by handle.
    explicit TmvBorderForm(TmvBorderOwner* Owner);
    /// Frees the border window.
    ~TmvBorderForm();
    /// Not copyable.
    TmvBorderForm(const TmvBorderForm&) = delete;
    /// Not copyable.
    TmvBorderForm& operator=(const TmvBorderForm&) = delete;

    /// The owner served: a provider's form or a dialog (exactly one of the two is set).
    ///@{
    TsSkinProvider* const OwnerProvider;
    TmvBorderOwner* const OwnerDialog;
    ///@}
    bool InMouseForward = false;  ///< True while a mouse message is handed to the window below the shadow.
    std::unique_ptr<fw::TForm> BorderWindow;  ///< The layered border window; owned.
    /// The border window's own WindowProc, called for what BorderProc does not answer.
    fw::TWndMethod SavedBorderProc;
    /// True while the border window is being placed (a placement then does nothing).
    bool UpdateLocked = false;
    /// The border window's owner before the served window was made its owner.
    win::HWND PrevOwnerWnd = nullptr;
    /// The owner's skin state, whose cache bitmap the border window shows; not owned.
    TsCommonData* OwnerSkinData = nullptr;
    /// The border window is being put back behind its stay-on-top form.
    bool InRestack = false;

    // ---- The owner's view ----
    /// The served form's or dialog's window, 0 when it has none.
    win::HWND OwnerHandle() const;
    /// The owner's caption height, in pixels (from the skin with CheckSkin).
    int CaptionHeight(bool CheckSkin) const;
    /// The height of the owner's menu line, in pixels (0 for a dialog or a form without one).
    int MenuHeight() const;
    /// The owner's small icon in window coordinates.
    win::RECT IconRect() const;
    /// The owner's state bits.
    TsFormStates FormState() const;
    /// The manager of the served form's skin, or null.
    TsSkinManager* SkinManager() const;
    /// The margins of the skin's shadow around the owner, in pixels.
    win::RECT ShadowSize() const;
    /// The owner window's position inside the border window.
    int OffsetX() const;
    /// The owner window's vertical position inside the border window, in pixels.
    int OffsetY() const;
    /// Repaints the owner's whole frame into its cache bitmap. False when the form's paint handler
    /// freed the owner's provider meanwhile (see TsSkinProvider::PaintAll).
    [[nodiscard]] bool PaintAll();
    /// Stops the owner's title-button fades.
    void KillAnimations();
    /// Marks the owner's title element under the mouse (it changes the owner, not this object).
    void SetHotHT(int Code) const;

    /// Makes the border window.
    void CreateNewForm();
    /// Repaints when needed and places the border window directly below its form.
    void UpdateExBordersPos(bool Repaint = true, unsigned char Alpha = 255);
    /// The border window's region: the whole window (or, maximized, the frame without the shadow)
    /// with the client hole cut out. NewWidth/NewHeight: the form's size being applied, else 0.
    win::HRGN MakeRgn(int NewWidth = 0, int NewHeight = 0) const;

    // ---- Input ----
    /// The border window's messages: hit tests, presses on the frame handed to the owner, the mouse over the
    /// shadow handed below, moves snapped; the rest to the border window's own procedure.
    void BorderProc(fw::TMessage& Message);
    /// The hit-test code of the screen point in the message's LParam (also stored as hot element).
    int Ex_WMNCHitTest(fw::TMessage& Message);
    /// Answers WM_SETCURSOR with the cursor of the frame part under the mouse; true when answered.
    bool Ex_WMSetCursor(fw::TMessage& Message);
    /// The client or screen point of a mouse message lies in the shadow margins.
    bool MouseAboveTheShadow(const fw::TMessage& Message) const;

private:
    int TitleButtonAt(win::POINT P) const;
    void ForwardToOwner(fw::TMessage& Message, win::WPARAM HitCode);
    void ForwardBelow(fw::TMessage& Message);
    void ToggleSize(int Code);
    // The owner is enabled (a provider's form's Enabled, a dialog's window).
    bool OwnerEnabled() const;
    // A hide of the border window while the form's image is kept for the hide animation: true when
    // the message was handled.
    bool CaptureForHide(fw::TMessage& Message);
    // Snaps the border window's new position to the work area while the form is dragged translucent.
    void SnapWhileMoving(fw::TMessage& Message);
    // A left press on the caption: blend on moving starts when allowed; true when it ran.
    bool StartMoving();
};

}  // namespace skin
