#include "skin/windows/skin_hook.h"

#include "framework/rtl/classes.h"

namespace skin {

win::HHOOK HookCallback = 0;
fw::TList* mvSupportedList = nullptr;

win::LRESULT SkinHookCBT(int code, win::WPARAM wParam, win::LPARAM lParam) {
    return win::CallNextHookEx(HookCallback, code, wParam, lParam);
}

void ClearMnuArray() {}

void FreeSupportedList() {
    if (mvSupportedList == nullptr) return;
    for (int i = mvSupportedList->Count() - 1; i >= 0; --i) delete static_cast<fw::TObject*>(mvSupportedList->Items(i));
    delete mvSupportedList;
    mvSupportedList = nullptr;
}

}  // namespace skin
