#include "skin/windows/skin_hook.h"

#include "framework/rtl/classes.h"
#include "skin/windows/dials.h"

namespace skin {

win::HHOOK HookCallback = nullptr;

win::LRESULT SkinHookCBT(int code, win::WPARAM wParam, win::LPARAM lParam) {
    return win::CallNextHookEx(HookCallback, code, wParam, lParam);
}

void ClearMnuArray() {}

void FreeSupportedList() {
    if (mvSupportedList == nullptr) return;
    fw::TList* list = mvSupportedList;
    mvSupportedList = nullptr;
    for (int i = list->Count() - 1; i >= 0; --i) delete static_cast<TmvProvider*>(list->Items(i));
    delete list;
}

}  // namespace skin
