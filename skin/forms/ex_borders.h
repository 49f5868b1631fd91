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

class TmvBorderForm {
public:
    // Makes the border window (hidden) for the provider's form.
    explicit TmvBorderForm(TsSkinProvider* Owner);
    // Makes the border window (hidden) for a dialog skinned by handle.
    explicit TmvBorderForm(TmvBorderOwner* Owner);
    ~TmvBorderForm();
    TmvBorderForm(const TmvBorderForm&) = delete;
    TmvBorderForm& operator=(const TmvBorderForm&) = delete;

    // The owner served: a provider's form or a dialog (exactly one of the two is set).
    TsSkinProvider* const OwnerProvider;
    TmvBorderOwner* const OwnerDialog;
    bool InMouseForward = false;
    std::unique_ptr<fw::TForm> BorderWindow;
    fw::TWndMethod SavedBorderProc;
    bool UpdateLocked = false;
    win::HWND PrevOwnerWnd = nullptr;
    TsCommonData* OwnerSkinData = nullptr;
    // The border window is being put back behind its stay-on-top form.
    bool InRestack = false;

    // ---- The owner's view ----
    // The served form's or dialog's window, 0 when it has none.
    win::HWND OwnerHandle() const;
    int CaptionHeight(bool CheckSkin) const;
    int MenuHeight() const;
    win::RECT IconRect() const;
    TsFormStates FormState() const;
    // The manager of the served form's skin, or null.
    TsSkinManager* SkinManager() const;
    win::RECT ShadowSize() const;
    // The owner window's position inside the border window.
    int OffsetX() const;
    int OffsetY() const;
    // Repaints the owner's whole frame into its cache bitmap.
    void PaintAll();
    void KillAnimations();
    // Marks the owner's title element under the mouse (it changes the owner, not this object).
    void SetHotHT(int Code) const;

    // Makes the border window.
    void CreateNewForm();
    // Repaints when needed and places the border window directly below its form.
    void UpdateExBordersPos(bool Repaint = true, unsigned char Alpha = 255);
    // The border window's region: the whole window (or, maximized, the frame without the shadow)
    // with the client hole cut out. NewWidth/NewHeight: the form's size being applied, else 0.
    win::HRGN MakeRgn(int NewWidth = 0, int NewHeight = 0) const;

    // ---- Input ----
    void BorderProc(fw::TMessage& Message);
    // The hit-test code of the screen point in the message's LParam (also stored as hot element).
    int Ex_WMNCHitTest(fw::TMessage& Message);
    bool Ex_WMSetCursor(fw::TMessage& Message);
    // The client or screen point of a mouse message lies in the shadow margins.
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
