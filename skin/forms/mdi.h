// The MDI support of a skinned MDI parent: the handler of its MDI client window and the relay of
// the active child's icon and buttons to the parent's menu line.
#pragma once

#include "framework/rtl/classes.h"

namespace fw {
class TCustomForm;
class TForm;
}  // namespace fw

namespace skin {

class TsSkinProvider;
class TmvMDIWnd;

/// The MDI support of a skinned MDI parent: the handler of its MDI client window and the relay of the active
/// child's icon and buttons to the parent's menu line. The parent's provider owns it.
class TsMDIForm : public fw::TPersistent {
    FW_CLASS(TsMDIForm, fw::TPersistent)
public:
    /// Makes the support of Provider's form.
    explicit TsMDIForm(TsSkinProvider* Provider);
    /// Frees the client handler.
    ~TsMDIForm() override;
    /// Not copyable.
    TsMDIForm(const TsMDIForm&) = delete;
    /// Not copyable.
    TsMDIForm& operator=(const TsMDIForm&) = delete;

    fw::TCustomForm* MDIParent = nullptr;  ///< The MDI parent form; not owned.
    /// The handler of the parent's MDI client window (null until connected); owned.
    TmvMDIWnd* ClientHandler = nullptr;
    TsSkinProvider* OwnerProvider = nullptr;  ///< The parent's provider; not owned.

    /// Attaches the client handler unless the form is designed or one is attached already.
    void ConnectToClient();
    /// A fresh handler while the provider is skinned; none otherwise.
    void RefreshMDIScrolls();
    /// Frees the client handler.
    void DestroyScrolls();
    /// Repaints the parent's menu line (the maximized child's icon and buttons).
    void UpdateMDIIconItem();
    /// Nothing: the child's icon is drawn with the menu line. Always 0.
    int MakeChildIconItem() { return 0; }
    /// System commands to the active child (nothing without one).
    /// Closes the active child.
    void CloseClick(fw::TObject* Sender);
    /// Minimizes the active child.
    void MinClick(fw::TObject* Sender);
    /// Restores the active child.
    void RestoreClick(fw::TObject* Sender);

private:
    void SendToActiveChild(unsigned Command);
};

/// Repaints the MDI parent's frame (its menu line with the maximized child's icon and buttons) and
/// its client after a change of a child; UpdateNow paints at once. Nothing without a skinned parent.
void UpdateMainForm(bool UpdateNow);

/// While the menu loop of an MDI parent with a maximized child runs: a small window over the right
/// end of the parent's menu line that keeps the child's buttons in view; null otherwise.
extern fw::TForm* ChildIconForm;
/// Frees ChildIconForm (nothing when there is none).
void FreeChildIconForm();

}  // namespace skin
