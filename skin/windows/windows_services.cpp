/*
 * Puts this folder's skinning functions behind two abstract services, so that lower code can call
 * them through skin/core/services.h alone. Each override passes its arguments straight to a free
 * function of the skin namespace, and neither service object keeps state of its own.
 * RegisterWindowsServices hands the registry their addresses, and through those the rest of the
 * library reaches these functions.
 */
#include "skin/windows/windows_services.h"

#include "skin/core/services.h"
#include "skin/windows/adapter_handlers.h"
#include "skin/windows/dialog_broadcast.h"
#include "skin/windows/mdi_wnd.h"
#include "skin/windows/redraw_windows.h"
#include "skin/windows/skin_hook.h"
#include "skin/windows/speed_btn_handler.h"

namespace skin {

namespace {

class THandlerFactory final : public TsHandlerFactory {
public:
    TmvMainWnd* MakeListedHandler(int Kind, fw::TWinControl* Control, TsCommonData* SkinData) override {
        // The skin:: is needed: inside the class the plain name finds this member first, and the
        // call would recurse without end.
        return skin::MakeListedHandler(Kind, Control, SkinData);
    }
    TmvSpeedButtonHandler* MakeSpeedButtonHandler(fw::TControl* Control, TsCommonData* SkinData) override {
        return skin::MakeSpeedButtonHandler(Control, SkinData);
    }
    void FreeSpeedButtonHandler(TmvSpeedButtonHandler* Handler) override {
        skin::FreeSpeedButtonHandler(Handler);
    }
    bool SpeedButtonHandlerGone(const TmvSpeedButtonHandler* Handler) override {
        return skin::SpeedButtonHandlerGone(Handler);
    }
    TmvMDIWnd* MakeMdiClientHandler(win::HWND Client, fw::TCustomForm* Parent,
                                    TsSkinProvider* Provider) override {
        return skin::MakeMdiClientHandler(Client, Parent, Provider);
    }
    void FreeMdiClientHandler(TmvMDIWnd* Handler) override { skin::FreeMdiClientHandler(Handler); }
};

class TCreationHook final : public TsCreationHook {
public:
    bool Install() override { return InstallCreationHook(); }
    void Remove() override { RemoveCreationHook(); }
    bool SkinAsHooked(win::HWND Wnd) override { return AddSupportedForm(Wnd, nullptr); }
    void RedrawHookedWindows() override { skin::RedrawHookedWindows(); }
    void SendToSkinnedDialogs(fw::TMessage& Message) override { skin::SendToSkinnedDialogs(Message); }
};

}  // namespace

void RegisterWindowsServices() {
    // Static because the registry is given addresses: the objects must outlive this call. A second
    // call registers the same two again.
    static THandlerFactory handlers;
    static TCreationHook hook;
    RegisterService<TsHandlerFactory>(&handlers);
    RegisterService<TsCreationHook>(&hook);
}

}  // namespace skin
