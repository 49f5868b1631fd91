// Windows skinned at run time without a skin component: the providers of foreign dialogs and of
// forms without a skin provider, and the list that holds them.
#pragma once

#include <memory>

#include "framework/rtl/classes.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TCustomForm;
}

namespace skin {

class TmvDialogWnd;
class TsSkinProvider;

// One window skinned by handle (a dialog) or one form skinned at run time.
class TmvProvider : public fw::TComponent {
    FW_CLASS(TmvProvider, fw::TComponent)
public:
    explicit TmvProvider(fw::TComponent* AOwner);
    // Also clears its own slot of mvSupportedList.
    ~TmvProvider() override;

    // Dialog mode: skins a foreign top-level window. The dialog handler comes with the dialog
    // skinning; until then no dialog is taken over and the answer is false (the caller frees the
    // provider).
    bool InitSkin(win::HWND Wnd);
    // Form mode: gives the form a run-time skin provider (owned by the form).
    void InitForm(fw::TCustomForm* Form);

    win::HWND DialogHandle = nullptr;           // the skinned dialog window (dialog mode)
    TsSkinProvider* RuntimeProvider = nullptr;  // form mode; owned by the form
    TmvDialogWnd* DlgWnd = nullptr;             // the dialog handler (dialog mode); owned
    // The window this provider skins: the dialog handler's window, else DialogHandle.
    win::HWND SkinnedWindow() const;
};

// Every provider made for a window skinned by handle; null until the default skin manager installs
// its window-creation hook (it creates the list then, and frees it with its providers when the hook
// is removed). Freed slots are set to null and left in place: readers skip null entries.
extern std::unique_ptr<fw::TList> mvSupportedList;

}  // namespace skin
