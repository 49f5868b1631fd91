#include "skin/windows/dials.h"

#include "framework/vcl/forms.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/dialog_wnd.h"

namespace skin {

std::unique_ptr<fw::TList> mvSupportedList;

TmvProvider::TmvProvider(fw::TComponent* AOwner) : fw::TComponent(AOwner) {}

TmvProvider::~TmvProvider() {
    if (mvSupportedList != nullptr) {
        const int i = mvSupportedList->IndexOf(this);
        if (i >= 0) mvSupportedList->SetItem(i, nullptr);
    }
    TmvMainWnd::DestroyHandler(DlgWnd);
    DlgWnd = nullptr;
}

bool TmvProvider::InitSkin(win::HWND Wnd) {
    DialogHandle = Wnd;
    return false;
}

void TmvProvider::InitForm(fw::TCustomForm* Form) {
    if (Form == nullptr || RuntimeProvider != nullptr) return;
    // A run-time provider: it starts on its first hit test or showing, and a provider the
    // application places on the form before then replaces it.
    RuntimeProvider = new TsSkinProvider(Form, true);
}

win::HWND TmvProvider::SkinnedWindow() const {
    return DlgWnd != nullptr ? DlgWnd->WndHandle : DialogHandle;
}

}  // namespace skin
