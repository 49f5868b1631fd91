/// @file
/// Message dialogs (ShowMessage, MessageDlg), InputQuery and the file dialogs (TOpenDialog,
/// TSaveDialog): the framework's own modal file dialog with a folder list, a file list filtered by
/// the chosen mask, a name field and OK/Cancel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/sys/ui_texts.h"

namespace fw {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
using TMsgDlgButtons = unsigned;  ///< bit i = TMsgDlgBtn i
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn b) {
    return 1u << static_cast<unsigned>(b);
}
constexpr TMsgDlgButtons mbYesNoCancel = (1u << mbYes) | (1u << mbNo) | (1u << mbCancel);
constexpr TMsgDlgButtons mbYesNo = (1u << mbYes) | (1u << mbNo);
constexpr TMsgDlgButtons mbOKCancel = (1u << mbOK) | (1u << mbCancel);
constexpr TMsgDlgButtons mbAbortRetryIgnore = (1u << mbAbort) | (1u << mbRetry) | (1u << mbIgnore);

/// A modal box with the message, caption = the application's title, an OK button.
void ShowMessage(const std::string& msg);
/// A modal box of the type's caption ("Warning", "Error", "Information", "Confirm"; the title for
/// mtCustom) and icon, with the buttons; returns the modal result of the button pressed.
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
/// A modal form with a prompt, an edit field holding `value` and OK/Cancel. True (and the new
/// text in value) when OK was chosen.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);
/// The form MessageDlg would show, not yet shown: the type's caption, the message and one button
/// per member of `buttons` (named by the button, e.g. "OK", "Cancel"; modal results mrYes ...,
/// mbHelp none). The caller shows and frees it.
std::unique_ptr<TForm> CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);

/// File dialog options.
enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
using TOpenOptions = std::uint64_t;  ///< bit i = TOpenOption i
constexpr TOpenOptions OpenOption(TOpenOption o) {
    return std::uint64_t{1} << static_cast<unsigned>(o);
}

class TCommonDialog : public TComponent {
    FW_CLASS(TCommonDialog, TComponent)
public:
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    virtual bool Execute() = 0;
    /// The help topic of the dialog (the application's HelpContext is asked for it).
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;
    /// Fire OnShow and OnClose (for dialogs that show a form of their own).
    void DoShow() { OnShow(this); }
    void DoClose() { OnClose(this); }

private:
    int helpContext_ = 0;
};

/// The children of the open and save dialogs, by their dialog item ids (GetDlgItem). The dialog is
/// a window of the platform's dialog class; OK and Cancel are the buttons IDOK and IDCANCEL.
enum TFileDialogItem : int {
    fdiFolderLabel = 0x440,    ///< static: the folder shown
    fdiFilterLabel = 0x441,    ///< static: "Files of type:"
    fdiFileNameLabel = 0x442,  ///< static: "File name:"
    fdiFileList = 0x460,       ///< list box: the files of the folder that match the type
    fdiFolderList = 0x461,     ///< list box: ".." and the sub-folders
    fdiFilterList = 0x470,     ///< drop-down list: the file types
    fdiFileName = 0x480        ///< edit: the file name
};

/// How the file name is entered: a plain edit or a combo box with the history list.
enum TFileEditStyle { fsEdit, fsComboBox };

class TOpenDialog : public TCommonDialog {
    FW_CLASS(TOpenDialog, TCommonDialog)
public:
    explicit TOpenDialog(TComponent* owner);
    /// Shows the dialog; true and the full path in FileName when a file was chosen.
    bool Execute() override;
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& v) { fileName_ = v; }
    TStrings* Files() const { return files_.get(); }
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& v) { filter_ = v; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int v) { filterIndex_ = v; }
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& v) { initialDir_ = v; }
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& v) { defaultExt_ = v; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& v) { title_ = v; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions v) { options_ = v; }
    TFileEditStyle FileEditStyle() const { return fileEditStyle_; }
    void SetFileEditStyle(TFileEditStyle v) { fileEditStyle_ = v; }
    /// Names entered before (assigning copies the list).
    TStrings* HistoryList() const { return history_.get(); }
    void SetHistoryList(TStrings* v) { history_->Assign(v); }
    static void Publish(TPublisher<TOpenDialog>& p);

    /// The (description, mask) pairs of a filter text "Text (*.txt)|*.txt|All (*.*)|*.*".
    static std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter);

protected:
    virtual bool IsSaveDialog() const { return false; }
    virtual std::string DefaultTitle() const { return win::texts::Get(win::texts::Text::Open); }

private:
    std::string fileName_;
    std::unique_ptr<TStringList> files_;
    std::string filter_;
    int filterIndex_ = 1;
    std::string initialDir_;
    std::string defaultExt_;
    std::string title_;
    TOpenOptions options_ = OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing);
    TFileEditStyle fileEditStyle_ = fsEdit;
    std::unique_ptr<TStringList> history_ = std::make_unique<TStringList>();
};

class TSaveDialog : public TOpenDialog {
    FW_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    static void Publish(TPublisher<TSaveDialog>& p);

protected:
    bool IsSaveDialog() const override { return true; }
    std::string DefaultTitle() const override { return win::texts::Get(win::texts::Text::SaveAs); }
};

/// The open and save dialogs for pictures: the filter defaults to every registered graphic format.
class TOpenPictureDialog : public TOpenDialog {
    FW_CLASS(TOpenPictureDialog, TOpenDialog)
public:
    explicit TOpenPictureDialog(TComponent* owner);
};

class TSavePictureDialog : public TSaveDialog {
    FW_CLASS(TSavePictureDialog, TSaveDialog)
public:
    explicit TSavePictureDialog(TComponent* owner);
};

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = unsigned;  ///< bit i = TColorDialogOption i
constexpr TColorDialogOptions ColorDialogOption(TColorDialogOption o) {
    return 1u << static_cast<unsigned>(o);
}

/// Picks a colour: a modal form with the 48 basic colours, the custom colours and OK/Cancel.
/// CustomColors holds six-digit hexadecimal strings "RRGGBB".
class TColorDialog : public TCommonDialog {
    FW_CLASS(TColorDialog, TCommonDialog)
public:
    explicit TColorDialog(TComponent* owner);
    bool Execute() override;
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    TStrings* CustomColors() const { return customColors_.get(); }
    void SetCustomColors(TStrings* v) { customColors_->Assign(v); }
    TColorDialogOptions Options() const { return options_; }
    void SetOptions(TColorDialogOptions v) { options_ = v; }
    /// The 48 basic colours of the dialog, left to right, top to bottom.
    static const std::vector<TColor>& BasicColors();

private:
    TColor color_ = clBlack;
    std::unique_ptr<TStringList> customColors_ = std::make_unique<TStringList>();
    TColorDialogOptions options_ = 0;
};

}  // namespace fw
