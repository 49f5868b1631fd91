// The manager's links to the skin-change flags, the command broadcasts and form locking.
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_manager.h"
#include "skin/windows/skin_hook.h"

namespace skin::mgrlink {

namespace {
bool skinChanging = false;
bool restrictDrawing = false;
bool inAnimation = false;
std::string globalSectionName;
constexpr win::UINT kCommandMessage = 0xA100;
}  // namespace

void SetSkinChanging(bool value) { skinChanging = value; }
bool SkinChanging() { return skinChanging; }
void SetRestrictDrawing(bool value) { restrictDrawing = value; }
bool InAnimation() { return inAnimation; }
void SetInAnimation(bool value) { inAnimation = value; }
void SetGlobalSectionName(const std::string& value) { globalSectionName = value; }

win::LRESULT SendCommand(win::HWND wnd, int command, win::LPARAM lParam) {
    if (wnd == nullptr) return 0;
    return win::SendMessage(wnd, kCommandMessage, static_cast<win::WPARAM>(static_cast<unsigned>(command) << 16), lParam);
}

void BroadcastCommand(int command, win::LPARAM lParam) {
    if (fw::Screen == nullptr) return;
    for (int i = 0; i < fw::Screen->FormCount(); ++i) {
        fw::TForm* f = fw::Screen->Forms(i);
        if (f != nullptr && f->HandleAllocated()) SendCommand(f->Handle(), command, lParam);
    }
}

void LockForms(TsSkinManager*) {}
void UnLockForms(TsSkinManager*, bool) {}
void CopyExForms(TsSkinManager*) {}
void ClearGlows() {}

void RedrawHookedWindows() {
    if (mvSupportedList == nullptr) return;
}

}  // namespace skin::mgrlink
