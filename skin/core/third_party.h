// Hooks for controls of other makers. Each is null unless an application (or an add-on module)
// assigns it; nothing in this program does.
#pragma once

namespace fw {
class TControl;
}

namespace skin {

/// Filter of the control-tree broadcast: a windowed child for which it returns true is skipped.
extern bool (*CheckDevEx)(fw::TControl* Control);
/// Called by the skin manager with true after a new skin was announced and with false before the
/// skin is removed.
extern void (*InitDevEx)(bool Active);
/// Called by the skin manager right after InitDevEx(true).
extern void (*RefreshDevEx)();

}  // namespace skin
