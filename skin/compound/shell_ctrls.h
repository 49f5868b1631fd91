// File-mask matching for the shell views, the small helpers they share (the order of a shell
// comparison, paths with a trailing slash, the hourglass while a folder is read) and the start-up
// and shut-down of the shell unit: the system small image list and its wrapper, the desktop folder
// and the change lock.
#pragma once

#include <cstdint>
#include <string>

#include "framework/vcl/controls.h"

namespace skin {

/// The 1-based position (in characters) of the first Ch in S at or after StartPos (at least 1);
/// 0 when S is empty, StartPos lies beyond its end or Ch is absent.
int G_CharPos(char Ch, const std::string& S, int StartPos);
/// True when both texts are non-empty, equally long and every mask character is MaskChar or equals
/// the text's character exactly.
bool G_ValidateMask(const std::string& Text, const std::string& Mask, char MaskChar);
/// Wildcard matching: MaskChar stands for any one character, WildCard for any run (segments are
/// taken at their leftmost place, without backtracking); other characters agree without regard
/// to case through the upper-case table of the Windows-1251 code page (Latin and Cyrillic letters).
bool G_ValidateWildText(const std::string& S, const std::string& Mask, char MaskChar, char WildCard);

/// Links one shell view to a partner view (combo box, tree or list): Slot is the view's own link,
/// Back the partner's link to views of Self's kind. The old partner lets go of Self, and the new one
/// takes Self's root and points back; each hears of the other's end through free notification.
template <class Self, class Partner, class Root>
void LinkShellView(Self* self, Partner*& Slot, Partner* Value, Self* Partner::*Back, const Root& root) {
    if (Slot == Value) return;
    if (Slot != nullptr) {
        Slot->*Back = nullptr;
        Slot->RemoveFreeNotification(self);
    }
    Slot = Value;
    if (Value != nullptr) {
        Value->SetRoot(root);
        Value->*Back = self;
        Value->FreeNotification(self);
    }
}

/// The sign of a shell comparison (a folder's CompareIDs): the low 16 bits of its answer as a
/// signed number.
int ShellCompareResult(std::int32_t Answer);

/// Path with one trailing "/" ("/" and an empty path stay as they are).
std::string WithSlash(const std::string& Path);

/// Hands a menu message (init pop-up, draw or measure item, menu char) to the active
/// shell context menu; true when there is one (the message is then answered 0).
bool HandToContextMenu(fw::TMessage& Message);

/// The screen's hourglass cursor for the lifetime of the object; the cursor before it comes back.
class TmvHourGlass {
public:
    /// Shows the hourglass cursor.
    TmvHourGlass();
    /// Gives back the cursor shown before.
    ~TmvHourGlass();
    TmvHourGlass(const TmvHourGlass&) = delete;
    TmvHourGlass& operator=(const TmvHourGlass&) = delete;

private:
    fw::TCursor saved_ = fw::crDefault;
};

/// Runs once (counted): SysSmallImages and SysSmallImageList, DesktopFolder, ShellChangeLock.
void ShellCtrlsStartup();
/// Frees what the start-up made.
void ShellCtrlsShutdown();

}  // namespace skin
