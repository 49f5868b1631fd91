// What the combo box and the extended combo box share: the template both stand on over their
// framework class (skin state, bound label, the look properties, the drop-down list taken over and
// given back, the drop-down button), the keys a read-only box swallows, the hover change and the
// skin commands both answer alike.
#pragma once

#include <memory>

#include "framework/vcl/comboex.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/bound_label.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TmvComboListWnd;

/// Gives the skinned drop-down list back: its thick frame becomes a plain border again and its
/// handler is freed. Clears both; nothing happens while the list has no handler.
void ReleaseComboList(win::HWND& ListWnd, TmvComboListWnd*& Handler);

/// The height of one row of the skin's combo glyph; 16 without one or when not skinned.
int ComboGlyphHeight(const TsCommonData* SkinData);

/// Paints the drop-down button B in State (0 normal, 1 hot, 2 pressed) into the cache of SkinData:
/// the skin's combo button, then its glyph centred across B and down a control of height Height.
void PaintComboButton(TsCommonData* SkinData, const win::RECT& B, int State, int Height);

/// A key message (down, system key, system char, and their notifications) whose key a read-only
/// box stops: the printable keys, space to the arrows, and 9.
bool IsReadOnlyStoppedKey(const fw::TMessage& Message);
/// A message that edits the text (keys, chars, clipboard, undo): a read-only box swallows it.
bool IsEditingMessage(win::UINT Msg);

/// Whether a mouse enter or leave changes the hover state: a leave onto the inner edit (the cursor
/// still over the window) or a repeated enter does not. On an enter that does, the control becomes
/// the skin manager's active control.
bool ComboHoverChanges(fw::TWinControl* Control, TsCommonData* SkinData, bool Enter);

/// The skin commands both combo boxes answer alike (new skin, skin removed, parent updated, "is
/// skinned", mouse leave); true when the message was answered. Any other command is left alone.
bool ComboSkinCommand(fw::TMessage& Message, fw::TWinControl* Control, TsCommonData* SkinData,
                      win::HWND& ListWnd, TmvComboListWnd*& Handler);

/// What a combo box and an extended combo box share over their framework class: the skin state
/// (section "COMBOBOX", the control-type code the class gives), the bound label, the disabled
/// look, read-only and the drop-down button, the drop-down list taken over with a handler of its
/// own and given back (before a new window, at the end), and the skin commands both answer alike.
template <class Base>
class TsComboControl : public Base {
public:
    /// Makes the box owned by AOwner, its skin state of the control-type code CtrlCode with the section
    /// "COMBOBOX".
    TsComboControl(fw::TComponent* AOwner, int CtrlCode);
    /// Gives the drop-down list back and frees the skin state and the bound label.
    ~TsComboControl() override;

    /// The box's skin state: section, manager, colours; owned by the box.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// The label bound to the box, showing its caption beside it; owned by the box.
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    /// How the box looks disabled.
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    /// Sets how the box looks disabled and repaints it.
    void SetDisabledKind(TsDisabledKind Value);
    /// Whether the box refuses edits by the keyboard, the clipboard and undo (the list still opens).
    bool ReadOnly() const { return readOnly_; }
    /// Sets whether the box refuses edits.
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    /// Whether the drop-down button shows.
    bool ShowButton() const { return showButton_; }
    /// Shows or hides the drop-down button and repaints the box.
    void SetShowButton(bool Value);

    /// The drop-down button in control coordinates.
    virtual win::RECT ButtonRect() const = 0;
    /// The height of one row of the skin's combo glyph; 16 without one.
    int ButtonHeight() const { return ComboGlyphHeight(skinData_.get()); }
    /// Paints the drop-down button into the cache: pressed while the list is down, else hot or normal.
    void PaintButton();
    /// The handler of the drop-down list once it was taken over; null before.
    TmvComboListWnd* ListHandler() const { return listHandler_; }
    /// True while the drop-down button is held down.
    bool Pressed() const { return pressed_; }

protected:
    void CreateWnd() override;
    // A new window gets a new list: the old one is given back first.
    void DestroyWnd() override;
    void ReleaseList() { ReleaseComboList(listWnd_, listHandler_); }
    // WM_CTLCOLORLISTBOX names the drop-down list: the first one (none while loading) gets a
    // combo-list handler; Simple for a list that always shows.
    void TakeList(const fw::TMessage& Message, bool Simple);
    // The skin commands both answer alike; true when answered.
    bool CommonSkinCommand(fw::TMessage& Message) {
        return ComboSkinCommand(Message, this, skinData_.get(), listWnd_, listHandler_);
    }

    std::unique_ptr<TsCtrlSkinData> skinData_;
    std::unique_ptr<TsBoundLabel> boundLabel_;
    TsDisabledKind disabledKind_ = dkBlended;
    bool readOnly_ = false;
    bool showButton_ = true;
    bool pressed_ = false;
    win::HWND listWnd_ = nullptr;
    TmvComboListWnd* listHandler_ = nullptr;
};

// The two combo boxes' shared part, compiled once.
extern template class TsComboControl<fw::TCustomComboBox>;
extern template class TsComboControl<fw::TCustomComboBoxEx>;

}  // namespace skin
