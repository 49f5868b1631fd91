#include "skin/windows/mdi_wnd.h"

#include "platform/win/messages.h"
#include "skin/forms/mdi.h"
#include "skin/forms/skin_provider.h"

namespace skin {

void TmvMDIWnd::mvWndProc(fw::TMessage& Message) {
    const win::UINT msg = Message.Msg;
    TmvScrollWnd::mvWndProc(Message);
    switch (msg) {
        case win::WM_MDIACTIVATE:
        case win::WM_MDIDESTROY:
        case win::WM_MDIRESTORE:
        case win::WM_MDIMAXIMIZE:
        case win::WM_MDINEXT:
            if (Provider != nullptr && Provider->MDISupport != nullptr)
                Provider->MDISupport->UpdateMDIIconItem();
            break;
        default:
            break;
    }
}

}  // namespace skin
