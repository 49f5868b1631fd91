// Where the next skinned system dialog goes: the message functions set a screen position around a
// positioned message box, and the dialog provider moves the dialog there when it skins it.
#pragma once

namespace skin {

// Screen position of the next skinned system dialog; -1 and -1 leave the system's position.
extern int DlgLeft;
extern int DlgTop;

}  // namespace skin
