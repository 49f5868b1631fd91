// What the combo box and the extended combo box share: giving the skinned drop-down list back,
// the drop-down button drawn into the cache, the keys a read-only box swallows, the hover change
// and the skin commands both answer alike.
#pragma once

#include "framework/vcl/controls.h"
#include "skin/core/common_data.h"

namespace skin {

class TmvComboListWnd;

// Gives the skinned drop-down list back: its thick frame becomes a plain border again and its
// handler is freed. Clears both; nothing happens while the list has no handler.
void ReleaseComboList(win::HWND& ListWnd, TmvComboListWnd*& Handler);

// The height of one row of the skin's combo glyph; 16 without one or when not skinned.
int ComboGlyphHeight(const TsCommonData* SkinData);

// Paints the drop-down button B in State (0 normal, 1 hot, 2 pressed) into the cache of SkinData:
// the skin's combo button, then its glyph centred across B and down a control of height Height.
void PaintComboButton(TsCommonData* SkinData, const win::RECT& B, int State, int Height);

// A key message (down, system key, system char, and their notifications) whose key a read-only
// box stops: the printable keys, space to the arrows, and 9.
bool IsReadOnlyStoppedKey(const fw::TMessage& Message);
// A message that edits the text (keys, chars, clipboard, undo): a read-only box swallows it.
bool IsEditingMessage(win::UINT Msg);

// Whether a mouse enter or leave changes the hover state: a leave onto the inner edit (the cursor
// still over the window) or a repeated enter does not. On an enter that does, the control becomes
// the skin manager's active control.
bool ComboHoverChanges(fw::TWinControl* Control, TsCommonData* SkinData, bool Enter);

// The skin commands both combo boxes answer alike (new skin, skin removed, parent updated, "is
// skinned", mouse leave); true when the message was answered. Any other command is left alone.
bool ComboSkinCommand(fw::TMessage& Message, fw::TWinControl* Control, TsCommonData* SkinData,
                      win::HWND& ListWnd, TmvComboListWnd*& Handler);

}  // namespace skin
