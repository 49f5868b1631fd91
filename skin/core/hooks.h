#pragma once

#include <memory>
#include <string>

#include "platform/sys/wintypes.h"
// The calls the library makes forward, from a folder into one above it (core asks for a glow, an
// animation, a form painted, a handler found; forms asks for a window handler). The folders depend
// one way (core -> graphics -> forms -> windows -> controls -> compound); where a lower folder has
// to reach a higher one, it calls through this table, which the library's start-up
// (skin/library.cpp, above every folder) fills. A call keeps its order and moment: only the binding
// moves. An entry that is still empty (a test that links a lower folder alone) is skipped or answers
// the neutral value, as each entry says.
namespace fw {
class TComponent;
class TControl;
class TCustomForm;
class TWinControl;
struct TMessage;
}  // namespace fw

namespace skin {

class TsCommonData;
class TmvMainWnd;
class TmvMDIWnd;
class TmvSpeedButtonHandler;
class TsSkinManager;
class TsSkinProvider;
class TsMenuSkin;

struct SkinHooks {
    // Calls of skin/core into graphics, forms, windows and controls.

    // The glow windows of every control are hidden (skin/forms/glow.h). Empty: skipped.
    void (*ClearGlows)() = nullptr;
    // Every visible window skinned by handle is redrawn (skin/windows/redraw_windows.h). Empty:
    // skipped.
    void (*RedrawHookedWindows)() = nullptr;

    // Calls of skin/graphics, skin/forms and skin/windows into the folders above them.

    // The control adapter of a form (forms) attaches window handlers (windows) and frame adapters
    // (controls). MakeListedHandler attaches to Control's window the handler that the manager's
    // class-name list Kind (tpEdit ...) stands for, painting with SkinData; empty: no handler (null),
    // the control stays as it is.
    TmvMainWnd* (*MakeListedHandler)(int Kind, fw::TWinControl* Control, TsCommonData* SkinData) = nullptr;
    // A handler for a speed button painting with SkinData (its manager and section); empty: none.
    TmvSpeedButtonHandler* (*MakeSpeedButtonHandler)(fw::TControl* Control, TsCommonData* SkinData) = nullptr;
    // Frees a speed-button handler (kept as a pass-through while somebody subclassed after it).
    void (*FreeSpeedButtonHandler)(TmvSpeedButtonHandler* Handler) = nullptr;
    // True when the speed button of the handler went away.
    bool (*SpeedButtonHandlerGone)(const TmvSpeedButtonHandler* Handler) = nullptr;
    // Gives a frame a frame adapter (owned by the frame) painting with the section Section; empty:
    // the frame stays as it is.
    void (*AdaptFrame)(fw::TWinControl* Frame, const char* Section) = nullptr;

    // The client window Client of a skinned MDI parent form (forms) gets its handler (windows),
    // attached and painting from Provider's form image; empty: the client stays as it is (null).
    TmvMDIWnd* (*MakeMdiClientHandler)(win::HWND Client, fw::TCustomForm* Parent,
                                       TsSkinProvider* Provider) = nullptr;
    // Gives the client window back (also when it is gone already) and frees its handler.
    void (*FreeMdiClientHandler)(TmvMDIWnd* Handler) = nullptr;

    // The messages of a skinned form (forms). A top-level window found without a skin of its own (an
    // MDI child or the main form) gets one as the window-creation hook (windows) would give it;
    // empty: it stays as it is (false).
    bool (*SkinWindowAsHooked)(win::HWND Wnd) = nullptr;
    // True when Control is a skinned speed button (controls) that shows itself hovered; empty: false.
    bool (*SpeedButtonHovered)(fw::TControl* Control) = nullptr;

    // Calls of skin/core into the skinned forms, their animations and the dialogs skinned by handle.

    // Around a skin change of Manager the skinned forms taking part are frozen and shown again
    // (skin/forms/form_locking.h). Empty: skipped.
    void (*CopyExForms)(fw::TComponent* Manager) = nullptr;
    void (*LockForms)(fw::TComponent* Manager) = nullptr;
    void (*UnLockForms)(fw::TComponent* Manager, bool Animate) = nullptr;
    // Every visible dialog skinned by handle gets the message (skin/windows/dialog_broadcast.h).
    // Empty: skipped.
    void (*SendToSkinnedDialogs)(fw::TMessage& Message) = nullptr;
    // The animation branches of the manager's main-window hook (skin/forms/animations.h). Empty:
    // the message is not consumed (false).
    bool (*AnimMainWindowHook)(TsSkinManager* Manager, fw::TMessage& Message) = nullptr;

    // Calls of the skin manager and of the skin states' message handling (skin/core) into forms
    // and windows.

    // The glow window at Index is hidden (skin/forms/glow.h); empty: skipped.
    void (*HideGlow)(int Index) = nullptr;
    // The hover glow of a skin state is shown (skin/forms/glow.h): the glow image GlowName + "0" of
    // SkinSection around the screen rectangle R1 (visible part R2) above Wnd; answers the glow's
    // index. Empty: no glow (-1).
    int (*ShowGlow)(const win::RECT& R1, const win::RECT& R2, const std::string& SkinSection,
                    const std::string& GlowName, int Margin, int Alpha, win::HWND Wnd,
                    TsSkinManager* SkinManager) = nullptr;
    // The menu painter of a new manager (skin/forms/menus.h), owned by the manager; empty: the
    // manager has none (null) and paints no menus.
    std::unique_ptr<TsMenuSkin> (*MakeMenuSkin)(TsSkinManager* Manager) = nullptr;
    // The thread's window-creation hook (skin/windows/skin_hook.h) is set, with the list of the
    // windows it skins; false, doing nothing, while one is set already (another manager's). Empty:
    // true, nothing is set.
    bool (*InstallCreationHook)() = nullptr;
    // The creation hook goes: the menu windows' records are cleared, the hook is removed and the
    // windows it skinned are given back. Empty: skipped.
    void (*RemoveCreationHook)() = nullptr;
};

// The one table; its entries are plain function pointers.
SkinHooks& Hooks();

}  // namespace skin
