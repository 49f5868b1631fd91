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

enum TPopupWindowAlign { pwaRight, pwaLeft };

class TsCustomComboEdit;

// The drop-down button of a combo edit: a small speed button (section "SPEEDBUTTON_SMALL") aligned
// to the edit's right edge, showing only its glyph over the edit's own background.
class TsEditButton : public TsSpeedButton {
    FW_CLASS(TsEditButton, TsSpeedButton)
public:
    explicit TsEditButton(TsCustomComboEdit* AOwner);
    void WndProc(fw::TMessage& Message) override;

    TsCustomComboEdit* OwnerEdit() const { return ownerEdit_; }
    int GlyphWidth() override;
    int GlyphHeight() override;
    void PrepareCache() override;
    // Paints the button onto DC at P (its cache when the edit is skinned).
    void PaintTo(win::HDC DC, win::POINT P);
    // Takes the glyph for the current state from the glyph settings or the built-in list, and
    // gives it back; changes in between are not painted.
    void BeginInitGlyph();
    void EndInitGlyph();

protected:
    void Paint() override;

private:
    TsCustomComboEdit* ownerEdit_;
};

class TsCustomComboEdit : public TsMaskEdit {
    FW_CLASS(TsCustomComboEdit, TsMaskEdit)
public:
    explicit TsCustomComboEdit(fw::TComponent* AOwner);
    ~TsCustomComboEdit() override;

    void Loaded() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    void WndProc(fw::TMessage& Message) override;

    TsEditButton* Button() const { return button_; }
    TsGlyphMode* GlyphMode() const { return glyphMode_.get(); }
    fw::TShortCut ClickKey() const { return clickKey_; }
    void SetClickKey(fw::TShortCut Value) { clickKey_ = Value; }
    virtual bool GetReadOnly() const { return readOnly_; }
    // The combo edit's own read-only flag; the native edit is read-only while it is set or while
    // DirectInput is off.
    bool ReadOnly() const { return GetReadOnly(); }
    void SetReadOnly(bool Value);
    bool DirectInput() const { return directInput_; }
    void SetDirectInput(bool Value);
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    TPopupWindowAlign PopupAlign() const { return popupAlign_; }
    void SetPopupAlign(TPopupWindowAlign Value) { popupAlign_ = Value; }
    int PopupWidth() const { return popupWidth_; }
    void SetPopupWidth(int Value) { popupWidth_ = Value; }
    int PopupHeight() const { return popupHeight_; }
    void SetPopupHeight(int Value) { popupHeight_ = Value; }
    bool ShowButton() const { return showButton_; }
    void SetShowButton(bool Value);
    // Index of the button glyph in the built-in glyph list when GlyphMode has no usable image.
    int DefBmpID() const { return defBmpID_; }
    void SetDefBmpID(int Value) { defBmpID_ = Value; }
    // The popup (a form); not owned here: descendants make and free it.
    fw::TWinControl* PopupWindow() const { return popupWindow_; }
    void SetPopupWindow(fw::TWinControl* Value);
    bool DroppedDown() const;

    // Clicks the button (nothing while read-only).
    void DoClick();
    virtual void PopupWindowShow();
    virtual void PopupWindowClose();
    // Selects the whole text when there is any.
    virtual void SelectAll();

    void SetEditRect() override;
    void PaintBorder(win::HDC DC) override;
    void PaintText() override;
    void OurPaintHandler(win::HDC DC) override;
    bool IsActive() const override;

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

class TsComboEdit : public TsCustomComboEdit {
    FW_CLASS(TsComboEdit, TsCustomComboEdit)
public:
    explicit TsComboEdit(fw::TComponent* AOwner);
    static void Publish(fw::TPublisher<TsComboEdit>& p);
};

// Registers the combo edits for form descriptions.
void RegisterComboEdits();

}  // namespace skin
