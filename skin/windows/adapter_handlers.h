// The window handlers that a form's control adapter attaches to the controls named in the skin
// manager's class-name lists; the adapter reaches them through the window handler factory service.
#pragma once

namespace fw {
class TControl;
class TWinControl;
}  // namespace fw

namespace skin {

class TsCommonData;
class TmvMainWnd;
class TmvSpeedButtonHandler;

/// Attaches to Control's window the handler that the class-name list Kind (tpEdit ...) stands for,
/// painting with SkinData (its manager and section). Status bars, tool bars, tab and page controls,
/// buttons, check boxes, group boxes and panels whose skin state keeps its default section take their
/// own class's section instead.
TmvMainWnd* MakeListedHandler(int Kind, fw::TWinControl* Control, TsCommonData* SkinData);
/// A handler for a speed button, painting with SkinData's manager and section.
TmvSpeedButtonHandler* MakeSpeedButtonHandler(fw::TControl* Control, TsCommonData* SkinData);
/// True when the speed button of the handler went away.
bool SpeedButtonHandlerGone(const TmvSpeedButtonHandler* Handler);

}  // namespace skin
