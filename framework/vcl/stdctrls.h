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

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TLeftRight { lrLeftJustify = 0, lrRightJustify = 1 };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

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
    bool Sorted() const { return sorted_; }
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

class TButtonControl : public TWinControl {
    FW_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* owner);
    void Dispatch(TMessage& m) override;
    std::unique_ptr<TControlActionLink> CreateActionLink() override;
    /// A check box or radio button also takes its action's Checked.
    void ActionChange(TObject* sender, bool checkDefaults) override;

protected:
    /// BN_CLICKED from the window.
    virtual void ButtonClicked() { Click(); }
};

class TButton : public TButtonControl {
    FW_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* owner);
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value) { modalResult_ = value; }
    void Click() override;
    void Dispatch(TMessage& m) override;
    /// Shows the button as the one Enter presses (ADefault) or as a plain one. The focus moving
    /// to a button makes it the active default; the focus moving elsewhere gives that role back to
    /// the Default button.
    virtual void SetButtonStyle(bool ADefault);
    static void Publish(TPublisher<TButton>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;

private:
    bool ActiveForEnter() const;
};

class TCustomCheckBox : public TButtonControl {
    FW_CLASS(TCustomCheckBox, TButtonControl)
public:
    explicit TCustomCheckBox(TComponent* owner);
    bool Checked() const { return state_ == cbChecked; }
    /// A change of state, by the user or by the program, runs OnClick.
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState value);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    TLeftRight Alignment() const { return alignment_; }
    void SetAlignment(TLeftRight value);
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

class TCheckBox : public TCustomCheckBox {
    FW_CLASS(TCheckBox, TCustomCheckBox)
public:
    explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

class TRadioButton : public TButtonControl {
    FW_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const { return checked_; }
    /// Checking unchecks the other radio buttons of the same parent and runs OnClick.
    void SetChecked(bool value);
    TLeftRight Alignment() const { return alignment_; }
    void SetAlignment(TLeftRight value);
    static void Publish(TPublisher<TRadioButton>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void ButtonClicked() override;

private:
    bool checked_ = false;
    TLeftRight alignment_ = lrRightJustify;
};

class TGroupBox : public TCustomControl {
    FW_CLASS(TGroupBox, TCustomControl)
public:
    explicit TGroupBox(TComponent* owner);
    void AdjustClientRect(win::RECT& rect) override;
    void Dispatch(TMessage& m) override;

protected:
    void Paint() override;
};

// ---- Static text and labels -----------------------------------------------------------------------

class TStaticText : public TWinControl {
    FW_CLASS(TStaticText, TWinControl)
public:
    explicit TStaticText(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TStaticBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TStaticBorderStyle value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c) { focusControl_ = c; }
    void Dispatch(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;
    static void Publish(TPublisher<TStaticText>& p);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    TAlignment alignment_ = taLeftJustify;
    TStaticBorderStyle borderStyle_ = sbsNone;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TCustomLabel : public TGraphicControl {
    FW_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c) { focusControl_ = c; }
    void SetAutoSize(bool value) override;
    void Dispatch(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;
    /// The text flags the label draws with (DT_ values).
    unsigned DrawFlags() const;
    static void Publish(TPublisher<TCustomLabel>& p);

protected:
    void Paint() override;
    /// Draws the caption into R of the canvas with Flags (DT_ values); with DT_CALCRECT it only
    /// measures and R takes the text's size. A derived label changes how the text looks here.
    virtual void DoDrawText(win::RECT& R, unsigned Flags);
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

class TLabel : public TCustomLabel {
    FW_CLASS(TLabel, TCustomLabel)
public:
    explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// ---- Edits ---------------------------------------------------------------------------------------

class TCustomEdit : public TWinControl {
    FW_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner);
    int MaxLength() const { return maxLength_; }
    /// In characters (code points); 0 is no limit.
    void SetMaxLength(int value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char value);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    bool Modified() const;
    void SetModified(bool value);

    /// Selection in characters.
    int SelStart();
    void SetSelStart(int value);
    int SelLength();
    void SetSelLength(int value);
    std::string SelText();
    void SetSelText(const std::string& value);
    void SelectAll();
    void Clear();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    bool CanUndo();

    TNotifyEvent OnChange;
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TCustomEdit>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    virtual void Change();
    void DoEnter() override;

    int maxLength_ = 0;
    bool readOnly_ = false;
    char passwordChar_ = 0;
    TEditCharCase charCase_ = ecNormal;
    bool autoSelect_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    bool hideSelection_ = true;
    bool modifiedNoHandle_ = false;
};

class TEdit : public TCustomEdit {
    FW_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TMemo;

/// The lines of a memo: a view of the memo's text.
class TMemoStrings : public TStrings {
    FW_CLASS(TMemoStrings, TStrings)
public:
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

class TMemo : public TCustomEdit {
    FW_CLASS(TMemo, TCustomEdit)
public:
    explicit TMemo(TComponent* owner);
    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* value) { lines_->Assign(value); }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v) { wantReturns_ = v; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    void Dispatch(TMessage& m) override;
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

class TCustomListBox : public TWinControl {
    FW_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;
    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* value) { items_->Assign(value); }
    int ItemIndex();
    /// Setting the index by the program does not run OnClick.
    void SetItemIndex(int value);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool value) { items_->SetSorted(value); }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    bool Selected(int index);
    void SetSelected(int index, bool value);
    int SelCount();
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);
    int TopIndex();
    void SetTopIndex(int value);
    int ItemAtPos(win::POINT pos, bool existing);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    void Clear() { items_->Clear(); }
    void Dispatch(TMessage& m) override;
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

class TListBox : public TCustomListBox {
    FW_CLASS(TListBox, TCustomListBox)
public:
    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

using TDrawItemEvent =
    TMethod<void(TWinControl* Control, int Index, const win::RECT& Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TMethod<void(TWinControl* Control, int Index, int& Height)>;

class TCustomComboBox : public TWinControl {
    FW_CLASS(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;
    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* value) { items_->Assign(value); }
    int ItemIndex();
    /// Setting the index by the program does not run OnChange.
    void SetItemIndex(int value);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool value) { items_->SetSorted(value); }
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int value);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    bool DroppedDown();
    void SetDroppedDown(bool value);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v);
    win::HWND EditHandle();
    win::HWND ListHandle();
    void Clear();
    std::string GetText() const override;
    void SetText(const std::string& value) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    /// Owner-drawn styles: each item (and the closed box's item) is drawn on Canvas.
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TCanvas* Canvas();
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TCustomComboBox>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void Change();
    virtual void DrawItem(int index, const win::RECT& rect, TOwnerDrawState state);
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

class TComboBox : public TCustomComboBox {
    FW_CLASS(TComboBox, TCustomComboBox)
public:
    explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

/// Registers the classes of this unit and of the other standard control units for form
/// descriptions (TButton ... TRadioGroup, TBitBtn, TTreeView, TUpDown, TPanel, TBevel, TShape,
/// TImage, TPaintBox, TSplitter).
void RegisterStandardControlClasses();

}  // namespace fw
