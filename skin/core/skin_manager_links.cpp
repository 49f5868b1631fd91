// The manager's links to the skin-change flags, the command broadcasts and form locking.
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"

namespace skin::mgrlink {

// The flag sits in the shared core state, not in a manager, so one value serves all managers. It
// is a plain bool without nesting: after two calls with true, a single false clears it.
void SetSkinChanging(bool value) {
    CoreState().aSkinChanging = value;
}
bool SkinChanging() {
    return CoreState().aSkinChanging;
}
void SetRestrictDrawing(bool value) {
    CoreState().RestrictDrawing = value;
}
bool InAnimation() {
    return CoreState().InAnimationProcess;
}
void SetInAnimation(bool value) {
    CoreState().InAnimationProcess = value;
}
void SetGlobalSectionName(const std::string& value) {
    CoreState().GlobalSectionName = value;
}

win::LRESULT SendCommand(win::HWND wnd, int command, win::LPARAM lParam) {
    // A null window gets no message and yields 0, which the caller cannot tell from a window that
    // answered 0.
    if (wnd == nullptr) return 0;
    return SendAMessage(wnd, command, lParam);
}

void BroadcastCommand(int command, win::LPARAM lParam) {
    // Every command goes out under the one id SM_MORVANTCMD, and MakeSkinCommand carries which
    // command it is. The message is local, so an answer left in it is dropped.
    fw::TMessage m = MakeMessage(SM_MORVANTCMD, MakeSkinCommand(command), lParam, 0);
    AppBroadCastS(m);
}

// The form locking lives with the skinned forms (skin/forms/form_locking.h).
void LockForms(TsSkinManager* manager) {
    // The service is looked up on each call and no pointer to it is kept; the forwarders below do
    // the same.
    RequireService<TsFormServices>().LockForms(manager);
}
void UnLockForms(TsSkinManager* manager, bool animate) {
    RequireService<TsFormServices>().UnLockForms(manager, animate);
}
void CopyExForms(TsSkinManager* manager) {
    RequireService<TsFormServices>().CopyExForms(manager);
}

void ClearGlows() {
    RequireService<TsFormServices>().ClearGlows();
}

void RedrawHookedWindows() {
    RequireService<TsCreationHook>().RedrawHookedWindows();
}

}  // namespace skin::mgrlink

namespace skin {

bool AnimMainWindowHook(TsSkinManager* Manager, fw::TMessage& Message) {
    return RequireService<TsFormServices>().AnimateMainWindow(Manager, Message);
}

}  // namespace skin
