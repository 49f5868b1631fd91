// Pieces of the skinned-control pattern that every skinned control of the library shares.
//
// The pattern: the control's constructor creates its skin data (TsCommonData or TsCtrlSkinData)
// and writes CtrlCode; construction and Loaded end with TsCommonData::Loaded. Its window procedure
//   1. answers the skin commands (SM_MORVANTCMD) first; the commands that change the whole skin
//      (SKC_NEWSKIN, SKC_REMOVESKIN, SKC_REFRESH) only when they come from its own manager
//      (IsOwnSkinChange), otherwise they fall through like any other message;
//   2. while not ready or not skinned only keeps its hover flag and events up to date and passes
//      the message to the inherited procedure;
//   3. otherwise handles its own messages (paint, print, erase, focus, size and move, mouse enter
//      and leave, enable and text changes);
//   4. hands every other message to CommonWndProc of its skin data, then to the inherited
//      procedure, and reacts to a few messages the inherited procedure has processed.
// Painting rebuilds the 32-bit cache over the parent's background when it is stale and copies it
// to the window; state changes go through the fade routines (skin/controls/fade.h).
#pragma once

#include "framework/vcl/messages.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TControl;
class TWinControl;
}  // namespace fw

namespace skin {

class TsCommonData;

/// The skin command of an SM_MORVANTCMD message; 0 for any other message.
int SkinCommandOfMessage(const fw::TMessage& Message);
/// Is the message a whole-skin command (new skin, skin removed, refresh) from the control's own
/// manager (TsCommonData::GetSkinManager)?
bool IsOwnSkinChange(const fw::TMessage& Message, const TsCommonData* SkinData);
/// The skin commands a skinned control answers the plain way: a new skin from its own manager goes
/// to CommonWndProc, "is skinned" answers 1 and "which application" the application object. True
/// when the message was answered; any other message or command is left alone.
bool AnswerPlainSkinCommand(fw::TMessage& Message, TsCommonData* SkinData);

/// The messages the skin of the library's edits, check boxes, radio buttons, push buttons and panels
/// takes no part in, which their window procedures hand to the framework class at once: the hit
/// test, the cursor, the mouse moving over the window and leaving it (the hover is taken up as
/// CM_MOUSEENTER and CM_MOUSELEAVE), and the hover passing between windows (SKC_MOUSEENTER,
/// SKC_MOUSELEAVE: only the handlers of standard windows and the combo boxes answer it).
bool SkinTakesNoPart(const fw::TMessage& Message);

/// True when the whole of Control's client area waits for its paint already (as before its first
/// paint after showing): invalidating it again would change nothing.
bool WholePaintPending(fw::TWinControl* Control);

/// Switches a window's redrawing off for the lifetime of the guard (WM_SETREDRAW false, then true).
class TRedrawSuspended {
public:
    /// Switches the redrawing of Control's window off (nothing without a window).
    explicit TRedrawSuspended(fw::TWinControl* Control);
    /// Switches the redrawing on again.
    ~TRedrawSuspended();
    TRedrawSuspended(const TRedrawSuspended&) = delete;
    TRedrawSuspended& operator=(const TRedrawSuspended&) = delete;

private:
    win::HWND handle_;
};

/// Sets a Boolean for the lifetime of the guard and clears it after.
class TFlagGuard {
public:
    /// Sets Flag.
    explicit TFlagGuard(bool& Flag) : flag_(Flag) { flag_ = true; }
    /// Clears the flag.
    ~TFlagGuard() { flag_ = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& flag_;
};

/// The window region a control builds with its cache and hands to its window at the next paint.
/// It starts as "first": no region applied yet, the first one is set with redraw. A region the
/// window never received is deleted when it is replaced or dropped.
class TPendingRegion {
public:
    /// A first region, none pending.
    TPendingRegion() = default;
    /// Deletes a region the window did not receive.
    ~TPendingRegion() { Drop(); }
    TPendingRegion(const TPendingRegion&) = delete;
    TPendingRegion& operator=(const TPendingRegion&) = delete;

    /// True until the first region was applied (or dropped).
    bool IsFirst() const { return first_; }
    /// True while a region is pending.
    bool Exists() const { return region_ != nullptr; }
    /// The pending region (still owned by this object until applied), or null.
    win::HRGN Region() const { return region_; }
    /// Deletes a region that was not handed over; no region (and no longer "first") after.
    void Drop();
    /// Replaces the pending region by a rectangle of the given size.
    void Replace(int Width, int Height);
    /// Replaces the pending region by Region, which this object then owns.
    void Take(win::HRGN Region);
    /// Hands the region to the window (which then owns it).
    void Apply(win::HWND Handle, bool Redraw);

private:
    win::HRGN region_ = nullptr;
    bool first_ = true;
};

}  // namespace skin
