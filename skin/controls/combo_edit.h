// TsCustomComboEdit: a skinned masked edit with a small button at its right edge (a TsEditButton)
// and an optional popup window (a calculator, a calendar) that drops down under the edit. The
// button's glyph comes from the edit's GlyphMode or from the built-in glyph list (DefBmpID). A click
// on the button, or the ClickKey (Alt+Down), fires OnButtonClick and opens or closes the popup;
// descendants create the popup (or a dialog) in PopupWindowShow. TsComboEdit is the ready class
// with the ellipsis glyph and no popup: a click only fires OnButtonClick.
#pragma once

#include <memory>

#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "skin/controls/glyph_mode.h"
#include "skin/controls/mask_edit.h"
#include "skin/controls/speed_button.h"

namespace skin {

/// Which edge of a combo edit its popup lines up with: the right or the left.
enum TPopupWindowAlign { pwaRight, pwaLeft };

class TsCustomComboEdit;

/// The drop-down button of a combo edit: a small speed button (section "SPEEDBUTTON_SMALL") aligned
/// to the edit's right edge, showing only its glyph over the edit's own background.
class TsEditButton : public TsSpeedButton {
    FW_CLASS(TsEditButton, TsSpeedButton)
public:
    /// Makes the button of `AOwner` and places it at the edit's right edge.
    explicit TsEditButton(TsCustomComboEdit* AOwner);
    /// The speed button's message path; the edit looks hot while the mouse is over its button.
    void WndProc(fw::TMessage& Message) override;

    /// The edit this button belongs to.
    TsCustomComboEdit* OwnerEdit() const { return ownerEdit_; }
    /// The width of the glyph shown (GlyphMode's image or the built-in glyph).
    int GlyphWidth() override;
    /// The height of the glyph shown.
    int GlyphHeight() override;
    /// Rebuilds the button's cache over the edit's background in its present state.
    void PrepareCache() override;
    /// Paints the button onto DC at P (its cache when the edit is skinned).
    void PaintTo(win::HDC DC, win::POINT P);
    /// Takes the glyph for the current state from the glyph settings or the built-in list, and
    /// gives it back; changes in between are not painted.
    void BeginInitGlyph();
    /// Gives back the glyph taken by BeginInitGlyph.
    void EndInitGlyph();

protected:
    void Paint() override;

private:
    TsCustomComboEdit* ownerEdit_;
};

/// A skinned masked edit with a small button at its right edge and an optional popup window (a
/// calculator, a calendar) that drops down under it. The button, or ClickKey, fires OnButtonClick and
/// opens or closes the popup. TsComboEdit publishes it; the date, number, file and folder edits derive
/// from it.
class TsCustomComboEdit : public TsMaskEdit {
    FW_CLASS(TsCustomComboEdit, TsMaskEdit)
public:
    /// Makes the edit, owned by `AOwner`, with its button.
    explicit TsCustomComboEdit(fw::TComponent* AOwner);
    /// Frees the button and its glyph settings.
    ~TsCustomComboEdit() override;

    /// Called after a form description set the properties: places the button and the text beside it.
    void Loaded() override;
    /// Forgets the popup window or the glyphs' image list when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    /// The masked edit's message path, with ClickKey, the popup's closing and the button's layout.
    void WndProc(fw::TMessage& Message) override;

    /// The button at the edit's right edge.
    TsEditButton* Button() const { return button_; }
    /// The button's glyph settings: an image list and indexes, blend and greying (empty: DefBmpID).
    TsGlyphMode* GlyphMode() const { return glyphMode_.get(); }
    /// The key that clicks the button from the keyboard (Alt+Down by default).
    ///@{
    fw::TShortCut ClickKey() const { return clickKey_; }
    void SetClickKey(fw::TShortCut Value) { clickKey_ = Value; }
    ///@}
    /// The read-only flag as this class keeps it (descendants may add conditions).
    virtual bool GetReadOnly() const { return readOnly_; }
    /// The combo edit's own read-only flag; the native edit is read-only while it is set or while
    /// DirectInput is off.
    bool ReadOnly() const { return GetReadOnly(); }
    /// Sets the edit's own read-only flag (the button does nothing while it is set).
    void SetReadOnly(bool Value);
    /// Whether the text can be typed (true by default); false leaves only the button and popup.
    ///@{
    bool DirectInput() const { return directInput_; }
    void SetDirectInput(bool Value);
    ///@}
    /// How the text stands in the field: left, centred or right.
    ///@{
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    ///@}
    /// Which edge of the edit the popup lines up with.
    ///@{
    TPopupWindowAlign PopupAlign() const { return popupAlign_; }
    void SetPopupAlign(TPopupWindowAlign Value) { popupAlign_ = Value; }
    ///@}
    /// The width of the popup window, in pixels.
    ///@{
    int PopupWidth() const { return popupWidth_; }
    void SetPopupWidth(int Value) { popupWidth_ = Value; }
    ///@}
    /// The height of the popup window, in pixels.
    ///@{
    int PopupHeight() const { return popupHeight_; }
    void SetPopupHeight(int Value) { popupHeight_ = Value; }
    ///@}
    /// Whether the button shows (true by default).
    ///@{
    bool ShowButton() const { return showButton_; }
    void SetShowButton(bool Value);
    ///@}
    /// Index of the button glyph in the built-in glyph list when GlyphMode has no usable image.
    int DefBmpID() const { return defBmpID_; }
    /// Chooses the built-in glyph by its index.
    void SetDefBmpID(int Value) { defBmpID_ = Value; }
    /// The popup (a form); not owned here: descendants make and free it.
    fw::TWinControl* PopupWindow() const { return popupWindow_; }
    /// Sets the popup window the button drops down (a descendant's form; null: none).
    void SetPopupWindow(fw::TWinControl* Value);
    /// Whether the popup window shows now.
    bool DroppedDown() const;

    /// Clicks the button (nothing while read-only).
    void DoClick();
    /// Shows the popup window under the edit (descendants make it first).
    virtual void PopupWindowShow();
    /// Closes the popup window (a form closes, another control hides).
    virtual void PopupWindowClose();
    /// Selects the whole text when there is any.
    virtual void SelectAll();

    /// Keeps the text's rectangle left of the button.
    void SetEditRect() override;
    /// Paints the frame and the button from the cache onto DC.
    void PaintBorder(win::HDC DC) override;
    /// Writes the text over the cache while the native edit does not paint it.
    void PaintText() override;
    /// Paints the skinned edit with its button onto DC (null: the window's).
    void OurPaintHandler(win::HDC DC) override;
    /// Whether the edit is drawn active now: focused or under the mouse, or its button is.
    bool IsActive() const override;

    /// Fired when the button is clicked (or ClickKey pressed).
    fw::TNotifyEvent OnButtonClick;

    static void Publish(fw::TPublisher<TsCustomComboEdit>& p);

protected:
    void CreateParams(fw::TCreateParams& Params) override;
    void CreateWnd() override;
    void InvalidateImpl() override;
    void Change() override;
    void KeyDown(win::WORD& Key, fw::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    virtual void ButtonClick();
    // The button's OnClick.
    void EditButtonClick(fw::TObject* Sender);

private:
    void CancelMode(fw::TControl* Sender);
    void PrintTo(win::HDC DC);

    TsEditButton* button_ = nullptr;
    fw::TShortCut clickKey_ = 32808;  // Alt+Down
    bool readOnly_ = false;
    bool directInput_ = true;
    fw::TAlignment alignment_ = fw::taLeftJustify;
    TPopupWindowAlign popupAlign_ = pwaRight;
    std::unique_ptr<TsGlyphMode> glyphMode_;
    int popupWidth_ = 197;
    bool showButton_ = true;
    int popupHeight_ = 166;
    int defBmpID_ = -1;
    fw::TWinControl* popupWindow_ = nullptr;
};

/// The skinned combo edit with the ellipsis glyph and no popup: a click only fires OnButtonClick.
class TsComboEdit : public TsCustomComboEdit {
    FW_CLASS(TsComboEdit, TsCustomComboEdit)
public:
    /// Makes the edit, owned by `AOwner`, with the ellipsis glyph on its button.
    explicit TsComboEdit(fw::TComponent* AOwner);
    static void Publish(fw::TPublisher<TsComboEdit>& p);
};

/// Registers the combo edits for form descriptions.
void RegisterComboEdits();

}  // namespace skin
