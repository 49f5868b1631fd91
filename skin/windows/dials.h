// Windows skinned at run time without a skin component: the providers of foreign dialogs and of
// forms without a skin provider, and the list that holds them.
//
// A dialog provider attaches a dialog handler (TmvDialogWnd) to a top-level system dialog and one
// window handler to each of its child windows, chosen by the child's class name; it owns all of
// them and frees them when it goes. The child walk runs again whenever the dialog may have gained
// children (its first erase, each frame paint, a show), so controls a dialog makes after it was
// created are skinned too; windows with a handler already are skipped.
#pragma once

#include <memory>
#include <string>

#include "framework/rtl/classes.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TCustomForm;
}

namespace skin {

class TmvDialogWnd;
class TmvMainWnd;
class TsSkinProvider;

/// One window skinned by handle (a dialog) or one form skinned at run time.
/// The dialog provider is owned by mvSupportedList's holder (the default skin manager's window-creation hook)
/// and frees its handlers when it goes.
class TmvProvider : public fw::TComponent {
    FW_CLASS(TmvProvider, fw::TComponent)
public:
    /// Makes an empty provider owned by AOwner (usually null: the list holds it).
    explicit TmvProvider(fw::TComponent* AOwner);
    /// Form mode: clears its own slot of mvSupportedList. Dialog mode: frees the child handlers,
    /// then the dialog handler.
    ~TmvProvider() override;

    /// Dialog mode: attaches the dialog handler and the child handlers. True also when no skin is
    /// active (the dialog keeps its own look); false when the children could not be attached (the
    /// provider's slots of mvSupportedList are cleared then, and the caller frees it).
    bool InitSkin(win::HWND Wnd);
    /// Form mode: gives the form a run-time skin provider (owned by the form).
    void InitForm(fw::TCustomForm* Form);
    /// Attaches handlers to every child window below Wnd, innermost first. False when a window
    /// could not be taken.
    bool InitHwndControls(win::HWND Wnd);
    /// Attaches the handler that suits one child window. False only for Wnd 0.
    bool AddControl(win::HWND Wnd);
    /// The child handler of Wnd, or null.
    TmvMainWnd* FindCtrlInList(win::HWND Wnd) const;
    /// Prints every visible child window below Parent into DC at its place (WM_PRINT framed by the
    /// print-target command). Always false.
    static bool PrintHwndControls(win::HWND Parent, win::HDC DC);

    win::HWND DialogHandle = nullptr;  ///< The skinned dialog window (dialog mode).
    /// The run-time skin provider of the form (form mode); owned by the form.
    TsSkinProvider* RuntimeProvider = nullptr;
    TmvDialogWnd* DlgWnd = nullptr;  ///< The dialog handler (dialog mode); owned.
    /// The handlers of the dialog's child windows (dialog mode); owned.
    std::unique_ptr<fw::TList> SkinnedCtrls;
    /// The window this provider skins: the dialog handler's window, else DialogHandle.
    win::HWND SkinnedWindow() const;
};

/// Creates (skin active), replaces (a detached one) or drops (no active skin) the dialog handler
/// of a window.
void InitDialog(win::HWND Wnd, TmvDialogWnd*& DlgWnd);
/// The window's text.
std::string GetWndText(win::HWND Wnd);

/// Every provider made for a window skinned by handle; null until the default skin manager installs
/// its window-creation hook (it creates the list then, and frees it with its providers when the hook
/// is removed). Freed slots are set to null and left in place: readers skip null entries.
extern std::unique_ptr<fw::TList> mvSupportedList;

}  // namespace skin
