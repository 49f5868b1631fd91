#include "skin/windows/dials.h"

#include "skin/windows/dialog_wnd.h"

namespace skin {

fw::TList* mvSupportedList = nullptr;

TmvProvider::TmvProvider(fw::TComponent* AOwner) : fw::TComponent(AOwner) {}

TmvProvider::~TmvProvider() {
    delete DlgWnd;
    DlgWnd = nullptr;
}

win::HWND TmvProvider::SkinnedWindow() const { return DlgWnd != nullptr ? DlgWnd->WndHandle : DialogHandle; }

}  // namespace skin
