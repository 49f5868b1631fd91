/// @file
/// The standard controls over the system window classes: TButton, TCheckBox, TRadioButton,
/// TGroupBox, TStaticText, TLabel, TEdit, TMemo, TListBox and TComboBox, and the item lists they
/// share.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"

namespace fw {

/// Horizontal alignment of text: left, right or centred.
enum TAlignment {
    taLeftJustify,   ///< Left-aligned.
    taRightJustify,  ///< Right-aligned.
    taCenter         ///< Centred.
};
/// The side of a check box or radio button its caption is on (lrRightJustify: caption right of the box).
enum TLeftRight {
    lrLeftJustify = 0,  ///< The caption left of the box.
    lrRightJustify = 1  ///< The caption right of the box.
};
/// Vertical alignment of a label's text: top, centre or bottom.
enum TTextLayout {
    tlTop,     ///< At the top.
    tlCenter,  ///< Centred vertically.
    tlBottom   ///< At the bottom.
};
/// The state of a check box: unchecked, checked or grayed (neither).
enum TCheckBoxState {
    cbUnchecked,  ///< Not checked.
    cbChecked,    ///< Checked.
    cbGrayed      ///< Grayed (neither).
};
/// The scroll bars a memo shows.
enum TScrollStyle {
    ssNone,        ///< No scroll bars.
    ssHorizontal,  ///< A horizontal scroll bar.
    ssVertical,    ///< A vertical scroll bar.
    ssBoth         ///< Both scroll bars.
};
/// Case conversion of typed text in an edit: none, upper or lower case.
enum TEditCharCase {
    ecNormal,     ///< As typed.
    ecUpperCase,  ///< Converted to upper case.
    ecLowerCase   ///< Converted to lower case.
};
/// The kind of combo box: drop-down with an edit, always-open list with an edit, drop-down list without an
/// edit, or owner-drawn lists (fixed or variable item height).
enum TComboBoxStyle {
    csDropDown,          ///< An edit with a drop-down list.
    csSimple,            ///< An edit with a list that is always open.
    csDropDownList,      ///< A drop-down list without an edit.
    csOwnerDrawFixed,    ///< A drop-down list whose items OnDrawItem draws, all of one height.
    csOwnerDrawVariable  ///< A drop-down list whose items OnDrawItem draws, each as high as OnMeasureItem
                         ///< says.
};
/// The border of a static text: none, a single line or sunken.
enum TStaticBorderStyle {
    sbsNone,    ///< No border.
    sbsSingle,  ///< A single line.
    sbsSunken   ///< A sunken border.
};

/// Items of a list or combo box: kept here and mirrored into the control's window while it exists.
class TControlItems : public TStrings {
    FW_CLASS(TControlItems, TStrings)
public:
    /// `insertMsg`, `deleteMsg`, `resetMsg`: the LB_ or CB_ messages of the window.
    TControlItems(TWinControl* control, win::UINT insertMsg, win::UINT deleteMsg, win::UINT resetMsg)
        : control_(control), insertMsg_(insertMsg), deleteMsg_(deleteMsg), resetMsg_(resetMsg) {}
    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const std::string& s) override;
    void InsertObject(int index, const std::string& s, TObject* object) override;
    int Add(const std::string& s) override;
    int AddObject(const std::string& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    /// True when the items are kept sorted.
    bool Sorted() const { return sorted_; }
    /// Sorts the items and keeps them sorted (true), or stops sorting.
    void SetSorted(bool value);
    /// Fills the window from the list (after the window was created).
    void PushToWindow();
    /// Called after every change of the list.
    std::function<void()> OnChanged;

private:
    void Check(int index, bool allowEnd) const;
    win::HWND Window() const;
    TWinControl* control_;
    win::UINT insertMsg_, deleteMsg_, resetMsg_;
    std::vector<std::pair<std::string, TObject*>> items_;
    bool sorted_ = false;
};

// ---- Buttons ---------------------------------------------------------------------------------------

/// The base of push buttons, check boxes and radio buttons: a click of the window's button runs OnClick.
class TButtonControl : public TWinControl {
    FW_CLASS(TButtonControl, TWinControl)
public:
    /// A button control owned by owner.
    explicit TButtonControl(TComponent* owner);
    void Dispatch(TMessage& m) override;
    std::unique_ptr<TControlActionLink> CreateActionLink() override;
    /// A check box or radio button also takes its action's Checked.
    void ActionChange(TObject* sender, bool checkDefaults) override;

protected:
    /// BN_CLICKED from the window.
    virtual void ButtonClicked() { Click(); }
    /// Alt + the letter after `&` in the caption was pressed: the button takes the focus and acts
    /// as a click of the window's button would.
    virtual void AccelPressed();
};

/// A push button: clicking runs OnClick and, with ModalResult set, closes its modal form with that result.
class TButton : public TButtonControl {
    FW_CLASS(TButton, TButtonControl)
public:
    /// A push button owned by owner.
    explicit TButton(TComponent* owner);
    /// True when Enter presses this button while its form has the focus elsewhere (not on another button).
    bool Default() const { return default_; }
    /// Makes the button the one Enter presses.
    void SetDefault(bool value);
    /// True when Escape presses this button.
    bool Cancel() const { return cancel_; }
    /// Makes Escape press this button.
    void SetCancel(bool value) { cancel_ = value; }
    /// The result a click gives the button's modal form (mrNone: none).
    int ModalResult() const { return modalResult_; }
    /// Sets the result a click gives the modal form.
    void SetModalResult(int value) { modalResult_ = value; }
    void Click() override;
    void Dispatch(TMessage& m) override;
    /// Shows the button as the one Enter presses (ADefault) or as a plain one. The focus moving
    /// to a button makes it the active default; the focus moving elsewhere gives that role back to
    /// the Default button.
    virtual void SetButtonStyle(bool ADefault);
    /// Publishes the button's properties for form descriptions.
    static void Publish(TPublisher<TButton>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    /// True when Enter presses the button.
    bool default_ = false;
    /// True when Escape presses the button.
    bool cancel_ = false;
    /// The modal result a click sets.
    int modalResult_ = 0;

    /// A push button clicks without taking the focus.
    void AccelPressed() override { Click(); }

private:
    bool ActiveForEnter() const;
};

/// A check box: a box that is checked, unchecked or (with AllowGrayed) grayed, with a caption.
class TCustomCheckBox : public TButtonControl {
    FW_CLASS(TCustomCheckBox, TButtonControl)
public:
    /// A check box owned by owner.
    explicit TCustomCheckBox(TComponent* owner);
    /// True when the box is checked.
    bool Checked() const { return state_ == cbChecked; }
    /// A change of state, by the user or by the program, runs OnClick.
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    /// Checked, unchecked or grayed.
    TCheckBoxState State() const { return state_; }
    /// Sets the state (runs OnClick when it changes).
    void SetState(TCheckBoxState value);
    /// True when a click cycles through the grayed state too.
    bool AllowGrayed() const { return allowGrayed_; }
    /// Sets whether a click cycles through the grayed state too.
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    /// The side of the box the caption is on.
    TLeftRight Alignment() const { return alignment_; }
    /// Sets the side of the box the caption is on.
    void SetAlignment(TLeftRight value);
    /// Publishes the check box's properties for form descriptions.
    static void Publish(TPublisher<TCustomCheckBox>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void ButtonClicked() override;

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TLeftRight alignment_ = lrRightJustify;
};

/// The check box class that form descriptions name.
class TCheckBox : public TCustomCheckBox {
    FW_CLASS(TCheckBox, TCustomCheckBox)
public:
    /// A check box owned by owner.
    explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

/// A radio button: one choice among the radio buttons of the same parent.
class TRadioButton : public TButtonControl {
    FW_CLASS(TRadioButton, TButtonControl)
public:
    /// A radio button owned by owner.
    explicit TRadioButton(TComponent* owner);
    /// True when the button is checked.
    bool Checked() const { return checked_; }
    /// Checking unchecks the other radio buttons of the same parent and runs OnClick; only a
    /// checked radio button is a tab stop.
    void SetChecked(bool value);
    /// The side of the button the caption is on.
    TLeftRight Alignment() const { return alignment_; }
    /// Sets the side of the button the caption is on.
    void SetAlignment(TLeftRight value);
    /// An arrow key that moves the focus to another radio button chooses that one.
    void Dispatch(TMessage& m) override;
    /// Publishes the radio button's properties for form descriptions.
    static void Publish(TPublisher<TRadioButton>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void ButtonClicked() override;
    void AccelPressed() override;

private:
    bool checked_ = false;
    TLeftRight alignment_ = lrRightJustify;
};

/// A framed box with a caption that groups controls; its children sit inside the frame. Alt + the
/// letter after `&` in the caption moves the focus to its first child.
class TGroupBox : public TCustomControl {
    FW_CLASS(TGroupBox, TCustomControl)
public:
    /// A group box owned by owner.
    explicit TGroupBox(TComponent* owner);
    void AdjustClientRect(win::RECT& rect) override;
    void Dispatch(TMessage& m) override;

protected:
    void Paint() override;
};

// ---- Static text and labels -----------------------------------------------------------------------

/// A text in a window of its own (unlike TLabel), with an optional border; its accelerator focuses
/// FocusControl.
class TStaticText : public TWinControl {
    FW_CLASS(TStaticText, TWinControl)
public:
    /// A static text owned by owner.
    explicit TStaticText(TComponent* owner);
    /// The alignment of the text.
    TAlignment Alignment() const { return alignment_; }
    /// Sets the alignment of the text.
    void SetAlignment(TAlignment value);
    /// The border.
    TStaticBorderStyle BorderStyle() const { return borderStyle_; }
    /// Sets the border.
    void SetBorderStyle(TStaticBorderStyle value);
    /// True when '&' marks an accelerator (an underlined letter); "&&" shows one '&'.
    bool ShowAccelChar() const { return showAccelChar_; }
    /// Sets whether '&' marks an accelerator.
    void SetShowAccelChar(bool value);
    /// The control that the accelerator focuses, or null.
    TWinControl* FocusControl() const { return focusControl_; }
    /// Sets the control that the accelerator focuses.
    void SetFocusControl(TWinControl* c) { focusControl_ = c; }
    void Dispatch(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;
    /// Publishes the static text's properties for form descriptions.
    static void Publish(TPublisher<TStaticText>& p);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    TAlignment alignment_ = taLeftJustify;
    TStaticBorderStyle borderStyle_ = sbsNone;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

/// A text drawn on the parent (no window): aligned, wrapped, optionally transparent, sized to its text by
/// AutoSize.
class TCustomLabel : public TGraphicControl {
    FW_CLASS(TCustomLabel, TGraphicControl)
public:
    /// A label owned by owner (AutoSize on).
    explicit TCustomLabel(TComponent* owner);
    /// The horizontal alignment of the text.
    TAlignment Alignment() const { return alignment_; }
    /// Sets the horizontal alignment of the text.
    void SetAlignment(TAlignment value);
    /// The vertical alignment of the text.
    TTextLayout Layout() const { return layout_; }
    /// Sets the vertical alignment of the text.
    void SetLayout(TTextLayout value);
    /// True when the text wraps at the label's width.
    bool WordWrap() const { return wordWrap_; }
    /// Sets whether the text wraps.
    void SetWordWrap(bool value);
    /// True when the parent shows through the label's background.
    bool Transparent() const { return transparent_; }
    /// Sets whether the parent shows through.
    void SetTransparent(bool value);
    /// True when '&' marks an accelerator (an underlined letter).
    bool ShowAccelChar() const { return showAccelChar_; }
    /// Sets whether '&' marks an accelerator.
    void SetShowAccelChar(bool value);
    /// The control that the accelerator focuses, or null.
    TWinControl* FocusControl() const { return focusControl_; }
    /// Sets the control that the accelerator focuses.
    void SetFocusControl(TWinControl* c) { focusControl_ = c; }
    void SetAutoSize(bool value) override;
    void Dispatch(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;
    /// The text flags the label draws with (DT_ values).
    unsigned DrawFlags() const;
    /// Publishes the label's properties for form descriptions.
    static void Publish(TPublisher<TCustomLabel>& p);

protected:
    void Paint() override;
    /// Draws the caption into R of the canvas with Flags (DT_ values); with DT_CALCRECT it only
    /// measures and R takes the text's size. A derived label changes how the text looks here.
    virtual void DoDrawText(win::RECT& R, unsigned Flags);
    /// Resizes the label to its text when AutoSize is set (keeping the aligned edge in place).
    void AdjustBounds();
    void Loaded() override;

private:
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

/// The label class that form descriptions name.
class TLabel : public TCustomLabel {
    FW_CLASS(TLabel, TCustomLabel)
public:
    /// A label owned by owner.
    explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// ---- Edits ---------------------------------------------------------------------------------------

/// A one-line text field over the system edit window: limits, read-only, password, case, selection, clipboard
/// and undo.
class TCustomEdit : public TWinControl {
    FW_CLASS(TCustomEdit, TWinControl)
public:
    /// An edit owned by owner.
    explicit TCustomEdit(TComponent* owner);
    /// The most characters the edit takes (0: no limit).
    int MaxLength() const { return maxLength_; }
    /// In characters (code points); 0 is no limit.
    void SetMaxLength(int value);
    /// True when the user cannot change the text.
    bool ReadOnly() const { return readOnly_; }
    /// Makes the text read-only (or editable).
    void SetReadOnly(bool value);
    /// The character shown for each typed one (0: the text itself).
    char PasswordChar() const { return passwordChar_; }
    /// Sets the password character (0: show the text).
    void SetPasswordChar(char value);
    /// The case conversion of typed text.
    TEditCharCase CharCase() const { return charCase_; }
    /// Sets the case conversion of typed text.
    void SetCharCase(TEditCharCase value);
    /// True when the whole text is selected when the edit gets the focus.
    bool AutoSelect() const { return autoSelect_; }
    /// Sets whether the whole text is selected on focus.
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    /// The border: bsSingle (sunken) or bsNone.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    /// Sets the border.
    void SetBorderStyle(TBorderStyle value);
    /// True when the selection is hidden while the edit does not have the focus.
    bool HideSelection() const { return hideSelection_; }
    /// Sets whether the selection is hidden without the focus.
    void SetHideSelection(bool value);
    /// True when the user changed the text since Modified was cleared.
    bool Modified() const;
    /// Sets or clears the changed flag.
    void SetModified(bool value);

    /// The start of the selection (the caret position when nothing is selected), in characters.
    int SelStart();
    /// Moves the caret to a character position (no selection).
    void SetSelStart(int value);
    /// The length of the selection in characters.
    int SelLength();
    /// Sets the length of the selection in characters.
    void SetSelLength(int value);
    /// The selected text.
    std::string SelText();
    /// Replaces the selection with value.
    void SetSelText(const std::string& value);
    /// Selects the whole text.
    void SelectAll();
    /// Empties the text.
    void Clear();
    /// Deletes the selected text.
    void ClearSelection();
    /// Copies the selection to the clipboard.
    void CopyToClipboard();
    /// Moves the selection to the clipboard.
    void CutToClipboard();
    /// Replaces the selection with the clipboard's text.
    void PasteFromClipboard();
    /// Undoes the last change.
    void Undo();
    /// True when there is a change to undo.
    bool CanUndo();

    /// Raised after the text changed (by the user or the program).
    TNotifyEvent OnChange;
    void Dispatch(TMessage& m) override;
    /// Publishes the edit's properties for form descriptions.
    static void Publish(TPublisher<TCustomEdit>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    /// Raises OnChange.
    virtual void Change();
    void DoEnter() override;

    /// The length limit (0: none).
    int maxLength_ = 0;
    /// True when the text is read-only.
    bool readOnly_ = false;
    /// The password character (0: none).
    char passwordChar_ = 0;
    /// The case conversion.
    TEditCharCase charCase_ = ecNormal;
    /// True when the text is selected on focus.
    bool autoSelect_ = true;
    /// The border.
    TBorderStyle borderStyle_ = bsSingle;
    /// True when the selection hides without focus.
    bool hideSelection_ = true;
    /// The changed flag kept while there is no window.
    bool modifiedNoHandle_ = false;
};

/// The edit class that form descriptions name.
class TEdit : public TCustomEdit {
    FW_CLASS(TEdit, TCustomEdit)
public:
    /// An edit owned by owner.
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TMemo;

/// The lines of a memo: a view of the memo's text.
class TMemoStrings : public TStrings {
    FW_CLASS(TMemoStrings, TStrings)
public:
    /// The lines of memo.
    explicit TMemoStrings(TMemo* memo) : memo_(memo) {}
    int Count() const override;
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    int Add(const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    void InsertAt(int index, int count, const std::string& s);
    std::vector<std::string> Split() const;
    void Join(const std::vector<std::string>& lines);
    TMemo* memo_;
};

/// A multi-line text field: lines, scroll bars, word wrap, Enter and Tab as text.
class TMemo : public TCustomEdit {
    FW_CLASS(TMemo, TCustomEdit)
public:
    /// A memo owned by owner.
    explicit TMemo(TComponent* owner);
    /// The text as lines; changing them changes the memo.
    TStrings* Lines() const { return lines_.get(); }
    /// Replaces the lines.
    void SetLines(TStrings* value) { lines_->Assign(value); }
    /// The scroll bars shown.
    TScrollStyle ScrollBars() const { return scrollBars_; }
    /// Sets the scroll bars shown.
    void SetScrollBars(TScrollStyle value);
    /// True when lines wrap at the memo's width.
    bool WordWrap() const { return wordWrap_; }
    /// Sets whether lines wrap.
    void SetWordWrap(bool value);
    /// True when Enter starts a new line (else it goes to the form's default button).
    bool WantReturns() const { return wantReturns_; }
    /// Sets whether Enter starts a new line.
    void SetWantReturns(bool v) { wantReturns_ = v; }
    /// True when Tab inserts a tab (else it moves the focus).
    bool WantTabs() const { return wantTabs_; }
    /// Sets whether Tab inserts a tab.
    void SetWantTabs(bool v) { wantTabs_ = v; }
    /// The alignment of the text.
    TAlignment Alignment() const { return alignment_; }
    /// Sets the alignment of the text.
    void SetAlignment(TAlignment value);
    void Dispatch(TMessage& m) override;
    /// Publishes the memo's properties for form descriptions.
    static void Publish(TPublisher<TMemo>& p);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    friend class TMemoStrings;
    std::unique_ptr<TMemoStrings> lines_;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    TAlignment alignment_ = taLeftJustify;
};

// ---- Lists ---------------------------------------------------------------------------------------

/// A list of strings from which the user selects one item or, with MultiSelect, several.
class TCustomListBox : public TWinControl {
    FW_CLASS(TCustomListBox, TWinControl)
public:
    /// A list box owned by owner.
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;
    /// The items; changing them changes the list.
    TStrings* Items() const { return items_.get(); }
    /// Replaces the items.
    void SetItems(TStrings* value) { items_->Assign(value); }
    /// The index of the selected item (in a multi-select list: the focused one); -1 when none.
    int ItemIndex();
    /// Setting the index by the program does not run OnClick.
    void SetItemIndex(int value);
    /// True when the items are kept sorted.
    bool Sorted() const { return items_->Sorted(); }
    /// Sorts the items and keeps them sorted (true), or stops sorting.
    void SetSorted(bool value) { items_->SetSorted(value); }
    /// True when several items can be selected.
    bool MultiSelect() const { return multiSelect_; }
    /// Sets whether several items can be selected.
    void SetMultiSelect(bool value);
    /// True when the item at index is selected.
    bool Selected(int index);
    /// Selects or deselects the item at index.
    void SetSelected(int index, bool value);
    /// The number of selected items.
    int SelCount();
    /// The height of an item in pixels (0: from the font).
    int ItemHeight() const { return itemHeight_; }
    /// Sets the height of an item in pixels.
    void SetItemHeight(int value);
    /// The index of the first visible item.
    int TopIndex();
    /// Scrolls so that the item at value is the first visible.
    void SetTopIndex(int value);
    /// The index of the item at a client point; with existing false, past the last item gives Count (else
    /// -1).
    int ItemAtPos(win::POINT pos, bool existing);
    /// The border: bsSingle (sunken) or bsNone.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    /// Sets the border.
    void SetBorderStyle(TBorderStyle value);
    /// Removes every item.
    void Clear() { items_->Clear(); }
    void Dispatch(TMessage& m) override;
    /// Publishes the list box's properties for form descriptions.
    static void Publish(TPublisher<TCustomListBox>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;

private:
    std::unique_ptr<TControlItems> items_;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    int itemHeight_ = 0;
    TBorderStyle borderStyle_ = bsSingle;
};

/// The list box class that form descriptions name.
class TListBox : public TCustomListBox {
    FW_CLASS(TListBox, TCustomListBox)
public:
    /// A list box owned by owner.
    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

/// Draws item Index of an owner-drawn control into Rect, on the control's canvas, in State.
using TDrawItemEvent =
    TMethod<void(TWinControl* Control, int Index, const win::RECT& Rect, TOwnerDrawState State)>;
/// Asks for the height of item Index of an owner-drawn list with variable item heights.
using TMeasureItemEvent = TMethod<void(TWinControl* Control, int Index, int& Height)>;

/// A combo box: an edit with a drop-down list, or a drop-down list alone, with optional owner drawing.
class TCustomComboBox : public TWinControl {
    FW_CLASS(TCustomComboBox, TWinControl)
public:
    /// A combo box owned by owner.
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;
    /// The items of the list; changing them changes the box.
    TStrings* Items() const { return items_.get(); }
    /// Replaces the items.
    void SetItems(TStrings* value) { items_->Assign(value); }
    /// The index of the selected item; -1 when none (or the text matches no item).
    int ItemIndex();
    /// Setting the index by the program does not run OnChange.
    void SetItemIndex(int value);
    /// The kind of combo box.
    TComboBoxStyle Style() const { return style_; }
    /// Sets the kind of combo box (the window is made again).
    void SetStyle(TComboBoxStyle value);
    /// True when the items are kept sorted.
    bool Sorted() const { return items_->Sorted(); }
    /// Sorts the items and keeps them sorted (true), or stops sorting.
    void SetSorted(bool value) { items_->SetSorted(value); }
    /// How many items the open list shows without scrolling.
    int DropDownCount() const { return dropDownCount_; }
    /// Sets how many items the open list shows.
    void SetDropDownCount(int value);
    /// The most characters the edit part takes (0: no limit).
    int MaxLength() const { return maxLength_; }
    /// Sets the length limit of the edit part.
    void SetMaxLength(int value);
    /// True while the list is open.
    bool DroppedDown();
    /// Opens or closes the list.
    void SetDroppedDown(bool value);
    /// The height of an item in pixels.
    int ItemHeight() const { return itemHeight_; }
    /// Sets the height of an item in pixels.
    void SetItemHeight(int v);
    /// The window of the edit part (null for a drop-down list).
    win::HWND EditHandle();
    /// The window of the list part.
    win::HWND ListHandle();
    /// Removes every item and empties the text.
    void Clear();
    std::string GetText() const override;
    void SetText(const std::string& value) override;

    /// Raised after the text changed by the user.
    TNotifyEvent OnChange;
    /// Raised when the user selects an item from the list.
    TNotifyEvent OnSelect;
    /// Raised when the list opens.
    TNotifyEvent OnDropDown;
    /// Raised when the list closes.
    TNotifyEvent OnCloseUp;
    /// Owner-drawn styles: each item (and the closed box's item) is drawn on Canvas.
    TDrawItemEvent OnDrawItem;
    /// Raised for each item's height in the csOwnerDrawVariable style.
    TMeasureItemEvent OnMeasureItem;
    /// The canvas that OnDrawItem draws on.
    TCanvas* Canvas();
    void Dispatch(TMessage& m) override;
    /// Publishes the combo box's properties for form descriptions.
    static void Publish(TPublisher<TCustomComboBox>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    /// Raises OnChange.
    virtual void Change();
    /// Draws an item: OnDrawItem, or the item's text when there is no handler.
    virtual void DrawItem(int index, const win::RECT& rect, TOwnerDrawState state);
    /// Asks for an item's height: OnMeasureItem.
    virtual void MeasureItem(int index, int& height);
    /// Every message of the edit part passes here; the default offers keys to the key events and
    /// hands the rest to the edit's own procedure.
    virtual void EditWndProc(TMessage& m);

private:
    win::LRESULT EditProc(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    std::unique_ptr<TControlItems> items_;
    TComboBoxStyle style_ = csDropDown;
    int itemIndex_ = -1;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
    int itemHeight_ = 16;
    win::HWND edit_ = nullptr;
    win::WNDPROC editOld_;
    win::WNDPROC editProc_;
    std::unique_ptr<TControlCanvas> canvas_;
};

/// The combo box class that form descriptions name.
class TComboBox : public TCustomComboBox {
    FW_CLASS(TComboBox, TCustomComboBox)
public:
    /// A combo box owned by owner.
    explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

/// Registers the classes of this unit and of the other standard control units for form
/// descriptions (TButton ... TRadioGroup, TBitBtn, TTreeView, TUpDown, TPanel, TBevel, TShape,
/// TImage, TPaintBox, TSplitter).
void RegisterStandardControlClasses();

}  // namespace fw
