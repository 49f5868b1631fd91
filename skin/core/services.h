// The services through which a lower folder of the library reaches a higher one. The folders depend
// one way (core -> graphics -> forms -> windows -> controls -> compound), yet the skinning calls
// forward by its nature: the skin manager asks for glows, for the skinned forms to be frozen around
// a skin change, for a menu painter and for the window-creation hook; a form's control adapter asks
// for window handlers; the skinned edits ask for the popup calculator. Each such group is a small
// interface declared here; the folder that implements it registers one object (the library's
// start-up, skin/library.h, runs the folders' registrations). A call keeps its order and moment:
// only the binding moves.
//
// A service that is missing when it is needed is an error that says so (ESkinServiceMissing, naming
// the service and what to call first), never a feature silently off. A skin manager and a skin
// provider check for the services they use when they are made. Test programs that link a folder
// without the start-up register the real services or doubles of their own (RegisterService).
#pragma once

#include <memory>
#include <string>

#include "framework/rtl/sysutils.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TComponent;
class TControl;
class TCustomForm;
class TWinControl;
struct TMessage;
}  // namespace fw

namespace skin {

class TsCommonData;
class TsCustomNumEdit;
class TmvMainWnd;
class TmvMDIWnd;
class TmvSpeedButtonHandler;
class TsSkinManager;
class TsSkinProvider;
class TsMenuSkin;

/// Raised when a service is needed and nothing is registered for it.
class ESkinServiceMissing : public fw::Exception {
    FW_CLASS(ESkinServiceMissing, fw::Exception)
public:
    /// The exception's constructors.
    using Exception::Exception;
};

/// The skinned forms (skin/forms): their locking around a skin change, the main window's
/// animations and the glow windows.
/// The forms folder registers the one implementation.
class TsFormServices {
public:
    /// The service's name in a missing-service error.
    static constexpr const char* kServiceName = "form services";
    /// Around a skin change of Manager the skinned forms taking part are copied, frozen and shown
    /// again (skin/forms/form_locking.h).
    /// Notes the forms taking part.
    virtual void CopyExForms(fw::TComponent* Manager) = 0;
    /// Freezes the forms taking part.
    virtual void LockForms(fw::TComponent* Manager) = 0;
    /// Shows the frozen forms again; Animate lets them show the change animated.
    virtual void UnLockForms(fw::TComponent* Manager, bool Animate) = 0;
    /// The animation branches of the manager's main-window hook (skin/forms/animations.h); true
    /// when the message is consumed.
    virtual bool AnimateMainWindow(TsSkinManager* Manager, fw::TMessage& Message) = 0;
    /// The hover glow of a skin state (skin/forms/glow.h): the glow image GlowName + "0" of
    /// SkinSection around the screen rectangle R1 (visible part R2) above Wnd; answers the glow's
    /// index, -1 for none.
    virtual int ShowGlow(const win::RECT& R1, const win::RECT& R2, const std::string& SkinSection,
                         const std::string& GlowName, int Margin, int Alpha, win::HWND Wnd,
                         TsSkinManager* SkinManager) = 0;
    /// The glow window at Index is hidden.
    virtual void HideGlow(int Index) = 0;
    /// The glow windows of every control are hidden.
    virtual void ClearGlows() = 0;

protected:
    ~TsFormServices() = default;
};

/// The menu painter of each skin manager (skin/forms/menus.h).
/// The forms folder registers the one implementation.
class TsMenuPainterFactory {
public:
    /// The service's name in a missing-service error.
    static constexpr const char* kServiceName = "menu painter factory";
    /// The menu painter of a new manager, owned by the manager.
    virtual std::unique_ptr<TsMenuSkin> MakeMenuSkin(TsSkinManager* Manager) = 0;

protected:
    ~TsMenuPainterFactory() = default;
};

/// Window handlers (skin/windows) for what a skinned form finds on itself.
/// The windows folder registers the one implementation.
class TsHandlerFactory {
public:
    /// The service's name in a missing-service error.
    static constexpr const char* kServiceName = "window handler factory";
    /// Attaches to Control's window the handler that the manager's class-name list Kind (tpEdit ...)
    /// stands for, painting with SkinData; null when the kind has none.
    virtual TmvMainWnd* MakeListedHandler(int Kind, fw::TWinControl* Control, TsCommonData* SkinData) = 0;
    /// A handler for a speed button painting with SkinData (its manager and section).
    virtual TmvSpeedButtonHandler* MakeSpeedButtonHandler(fw::TControl* Control, TsCommonData* SkinData) = 0;
    /// Frees a speed-button handler (kept as a pass-through while somebody subclassed after it).
    virtual void FreeSpeedButtonHandler(TmvSpeedButtonHandler* Handler) = 0;
    /// True when the speed button of the handler went away.
    virtual bool SpeedButtonHandlerGone(const TmvSpeedButtonHandler* Handler) = 0;
    /// The client window Client of a skinned MDI parent form gets its handler, attached and painting
    /// from Provider's form image; null when there is none to attach.
    virtual TmvMDIWnd* MakeMdiClientHandler(win::HWND Client, fw::TCustomForm* Parent,
                                            TsSkinProvider* Provider) = 0;
    /// Gives the client window back (also when it is gone already) and frees its handler.
    virtual void FreeMdiClientHandler(TmvMDIWnd* Handler) = 0;

protected:
    ~TsHandlerFactory() = default;
};

/// The thread's window-creation hook (skin/windows/skin_hook.h) and the windows it skins by handle.
/// The windows folder registers the one implementation.
class TsCreationHook {
public:
    /// The service's name in a missing-service error.
    static constexpr const char* kServiceName = "window-creation hook";
    /// Sets the hook, with the list of the windows it skins; false, doing nothing, while one is set
    /// already (another manager's).
    virtual bool Install() = 0;
    /// The hook goes: the menu windows' records are cleared, the hook is removed and the windows it
    /// skinned are given back.
    virtual void Remove() = 0;
    /// A top-level window found without a skin of its own (an MDI child or the main form) gets one as
    /// the hook would give it; true when it did.
    virtual bool SkinAsHooked(win::HWND Wnd) = 0;
    /// Every visible window skinned by handle is redrawn.
    virtual void RedrawHookedWindows() = 0;
    /// Every visible dialog skinned by handle gets the message.
    virtual void SendToSkinnedDialogs(fw::TMessage& Message) = 0;

protected:
    ~TsCreationHook() = default;
};

/// What the skinned controls (skin/controls) offer the folders below them.
/// The controls folder registers the one implementation.
class TsControlServices {
public:
    /// The service's name in a missing-service error.
    static constexpr const char* kServiceName = "control services";
    /// Gives a frame a frame adapter (owned by the frame) painting with the section Section.
    virtual void AdaptFrame(fw::TWinControl* Frame, const char* Section) = 0;
    /// True when Control is a skinned speed button that shows itself hovered.
    virtual bool SpeedButtonHovered(fw::TControl* Control) = 0;

protected:
    ~TsControlServices() = default;
};

/// The popup calculator of the numeric edits (skin/compound/calc_form.h).
/// The compound folder registers the one implementation.
class TsCalculatorPopup {
public:
    /// The service's name in a missing-service error.
    static constexpr const char* kServiceName = "popup calculator";
    /// The calculator form that drops down under Edit, prepared to show: Popup (the edit's current
    /// popup window, null at first) reused when it is one, a new one owned by the edit otherwise.
    virtual fw::TWinControl* PreparePopup(TsCustomNumEdit* Edit, fw::TWinControl* Popup) = 0;

protected:
    ~TsCalculatorPopup() = default;
};

namespace detail {
template <class Service>
inline Service* g_registered = nullptr;
[[noreturn]] void ThrowServiceMissing(const char* Service, const char* Needer);
}  // namespace detail

/// Registers Implementation (not owned; it outlives its use) as the one Service; null unregisters.
/// Answers the one registered before, so a test can put it back.
template <class Service>
Service* RegisterService(Service* Implementation) {
    Service* previous = detail::g_registered<Service>;
    detail::g_registered<Service> = Implementation;
    return previous;
}

/// The registered Service; null when there is none. For the calls that give back what the service
/// made (it was there to make it).
template <class Service>
Service* FindService() noexcept {
    return detail::g_registered<Service>;
}

/// The registered Service; throws ESkinServiceMissing when there is none.
template <class Service>
Service& RequireService() {
    if (Service* s = detail::g_registered<Service>) return *s;
    detail::ThrowServiceMissing(Service::kServiceName, nullptr);
}

/// Throws ESkinServiceMissing, naming Needer (the class being made) and the first of Services that is
/// not registered, unless all are.
template <class... Services>
void RequireServicesFor(const char* Needer) {
    (..., (detail::g_registered<Services> != nullptr
               ? void()
               : detail::ThrowServiceMissing(Services::kServiceName, Needer)));
}

}  // namespace skin
