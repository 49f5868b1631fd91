// The skin manager's links to the rest of the library while a skin loads and is announced: the
// skin-change flags, the command broadcasts, form locking and the notices of a load.
#pragma once

#include <memory>
#include <string>

#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
class TJPEGImage;
class TMemIniFile;
struct TMessage;
}  // namespace fw

namespace skin {

class TsSkinManager;

/// The description being loaded (null between loads).
fw::TMemIniFile* CurrentSkinFile();

/// A 32-bit bitmap (alpha 255) from a bitmap file; a JPEG image from a file. Decoding errors raise.
std::shared_ptr<fw::TBitmap> LoadSkinBitmapFile(const std::string& path);
/// A JPEG image from a file; decoding errors raise.
std::shared_ptr<fw::TJPEGImage> LoadSkinJpegFile(const std::string& path);

/// A notice of a load: kind 0 information, 1 error. Goes to the installed notice handler, or to a
/// message box.
void SkinNotice(int kind, const std::string& text);

/// The animation branches of the manager's main-window hook (the skinned forms' animations, through
/// the form services): true when the message was consumed.
bool AnimMainWindowHook(TsSkinManager* Manager, fw::TMessage& Message);

namespace mgrlink {

/// Sets or clears the flag that a skin change is under way.
void SetSkinChanging(bool value);
/// True while a skin change is under way.
bool SkinChanging();
/// Sets or clears the flag that restricts drawing while a new skin is announced.
void SetRestrictDrawing(bool value);
/// True while an animation prepares or runs.
bool InAnimation();
/// Sets or clears the animation flag.
void SetInAnimation(bool value);
/// Names the section whose data changed last (read by SKC_SECTIONCHANGED).
void SetGlobalSectionName(const std::string& value);
/// A skin command to the whole application (lParam: a manager or a value).
void BroadcastCommand(int command, win::LPARAM lParam);
/// A skin command to one window; its answer.
win::LRESULT SendCommand(win::HWND wnd, int command, win::LPARAM lParam);
/// Freezes the skinned forms before the new skin is broadcast.
void LockForms(TsSkinManager* manager);
/// Releases the frozen forms; animate lets them show the change animated.
void UnLockForms(TsSkinManager* manager, bool animate);
/// Notes which forms take part in the skin change.
void CopyExForms(TsSkinManager* manager);
/// Glow windows of every form are cleared.
void ClearGlows();
/// Every visible window skinned by handle is redrawn.
void RedrawHookedWindows();

}  // namespace mgrlink
}  // namespace skin
