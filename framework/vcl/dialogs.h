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

/// The kind of message dialog: its caption and icon.
enum TMsgDlgType {
    mtWarning,       ///< A warning ("Warning", exclamation icon).
    mtError,         ///< An error ("Error", error icon).
    mtInformation,   ///< Information ("Information", information icon).
    mtConfirmation,  ///< A question ("Confirm", question icon).
    mtCustom         ///< The application's title, no icon.
};
/// A button of a message dialog.
enum TMsgDlgBtn {
    /// "Yes" (mrYes).
    mbYes,
    /// "No" (mrNo).
    mbNo,
    /// "OK" (mrOk).
    mbOK,
    /// "Cancel" (mrCancel).
    mbCancel,
    /// "Abort" (mrAbort).
    mbAbort,
    /// "Retry" (mrRetry).
    mbRetry,
    /// "Ignore" (mrIgnore).
    mbIgnore,
    /// "All" (mrAll).
    mbAll,
    /// "No to All" (mrNoToAll).
    mbNoToAll,
    /// "Yes to All" (mrYesToAll).
    mbYesToAll,
    /// "Help" (no modal result).
    mbHelp
};
using TMsgDlgButtons = unsigned;  ///< bit i = TMsgDlgBtn i
/// The TMsgDlgButtons bit of a button.
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn b) {
    return 1u << static_cast<unsigned>(b);
}
/// The Yes, No and Cancel buttons.
constexpr TMsgDlgButtons mbYesNoCancel = (1u << mbYes) | (1u << mbNo) | (1u << mbCancel);
/// The Yes and No buttons.
constexpr TMsgDlgButtons mbYesNo = (1u << mbYes) | (1u << mbNo);
/// The OK and Cancel buttons.
constexpr TMsgDlgButtons mbOKCancel = (1u << mbOK) | (1u << mbCancel);
/// The Abort, Retry and Ignore buttons.
constexpr TMsgDlgButtons mbAbortRetryIgnore = (1u << mbAbort) | (1u << mbRetry) | (1u << mbIgnore);

/// A modal box with the message, caption = the application's title, an OK button.
void ShowMessage(const std::string& msg);
/// A modal box of the type's caption ("Warning", "Error", "Information", "Confirm"; the title for
/// mtCustom) and icon, with the buttons; returns the modal result of the button pressed.
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
/// A modal form with a prompt, an edit field holding `value` and OK/Cancel. True (and the new
/// text in value) when OK was chosen.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
/// InputQuery returning the text: the new text on OK, defaultValue on Cancel.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);
/// The form MessageDlg would show, not yet shown: the type's caption, the message and one button
/// per member of `buttons` (named by the button, e.g. "OK", "Cancel"; modal results mrYes ...,
/// mbHelp none). The caller shows and frees it.
std::unique_ptr<TForm> CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);

/// Options of the file dialogs (bits of TOpenOptions). The framework's dialog acts on
/// ofOverwritePrompt, ofPathMustExist and ofFileMustExist; the others are kept for form descriptions.
enum TOpenOption {
    /// The read-only check box is checked (not acted on by the framework's dialog).
    ofReadOnly,
    /// The save dialog asks before replacing a file.
    ofOverwritePrompt,
    /// No read-only check box (not acted on by the framework's dialog).
    ofHideReadOnly,
    /// The current folder is restored after the dialog (not acted on by the framework's dialog).
    ofNoChangeDir,
    /// A Help button (not acted on by the framework's dialog).
    ofShowHelp,
    /// Names are not checked for invalid characters (not acted on by the framework's dialog).
    ofNoValidate,
    /// Several files may be chosen (not acted on by the framework's dialog).
    ofAllowMultiSelect,
    /// Set when the chosen extension differs from DefaultExt (not acted on by the framework's dialog).
    ofExtensionDifferent,
    /// The folder of the name must exist.
    ofPathMustExist,
    /// The file must exist.
    ofFileMustExist,
    /// Asks before a new file is created (not acted on by the framework's dialog).
    ofCreatePrompt,
    /// Sharing violations are ignored (not acted on by the framework's dialog).
    ofShareAware,
    /// Read-only files are refused (not acted on by the framework's dialog).
    ofNoReadOnlyReturn,
    /// No test file is created to check the folder (not acted on by the framework's dialog).
    ofNoTestFileCreate,
    /// No network button (not acted on by the framework's dialog).
    ofNoNetworkButton,
    /// Only short file names (not acted on by the framework's dialog).
    ofNoLongNames,
    /// The old dialog layout (not acted on by the framework's dialog).
    ofOldStyleDialog,
    /// Links are chosen as themselves, not their targets (not acted on by the framework's dialog).
    ofNoDereferenceLinks,
    /// Folder contents are reported to the owner (not acted on by the framework's dialog).
    ofEnableIncludeNotify,
    /// The dialog can be resized (not acted on by the framework's dialog).
    ofEnableSizing,
    /// The file is not added to the recent documents (not acted on by the framework's dialog).
    ofDontAddToRecent,
    /// Hidden files are shown (not acted on by the framework's dialog).
    ofForceShowHidden
};
using TOpenOptions = std::uint64_t;  ///< bit i = TOpenOption i
/// The TOpenOptions bit of an option.
constexpr TOpenOptions OpenOption(TOpenOption o) {
    return std::uint64_t{1} << static_cast<unsigned>(o);
}

/// The base of dialog components: Execute shows the dialog modally.
class TCommonDialog : public TComponent {
    FW_CLASS(TCommonDialog, TComponent)
public:
    /// A dialog owned by owner.
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    /// Shows the dialog modally; true when the user confirmed it.
    virtual bool Execute() = 0;
    /// The help topic of the dialog (the application's HelpContext is asked for it).
    int HelpContext() const { return helpContext_; }
    /// Sets the help topic.
    void SetHelpContext(int v) { helpContext_ = v; }
    /// Raised when the dialog is shown.
    TNotifyEvent OnShow;
    /// Raised when the dialog closes.
    TNotifyEvent OnClose;
    /// Raises OnShow (for dialogs that show a form of their own).
    void DoShow() { OnShow(this); }
    /// Raises OnClose.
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
enum TFileEditStyle {
    fsEdit,     ///< A plain edit.
    fsComboBox  ///< A combo box with the names entered before.
};

/// The dialog that asks for a file to open: folders, a file list filtered by the chosen type and a name
/// field.
class TOpenDialog : public TCommonDialog {
    FW_CLASS(TOpenDialog, TCommonDialog)
public:
    /// An open dialog owned by owner.
    explicit TOpenDialog(TComponent* owner);
    /// Shows the dialog; true and the full path in FileName when a file was chosen.
    bool Execute() override;
    /// The chosen file's full path; before Execute, the name offered.
    const std::string& FileName() const { return fileName_; }
    /// Sets the name offered.
    void SetFileName(const std::string& v) { fileName_ = v; }
    /// The chosen files (with ofAllowMultiSelect: all of them).
    TStrings* Files() const { return files_.get(); }
    /// The file types: "Text (*.txt)|*.txt|All (*.*)|*.*".
    const std::string& Filter() const { return filter_; }
    /// Sets the file types.
    void SetFilter(const std::string& v) { filter_ = v; }
    /// The chosen file type, 1-based.
    int FilterIndex() const { return filterIndex_; }
    /// Sets the file type offered, 1-based.
    void SetFilterIndex(int v) { filterIndex_ = v; }
    /// The folder shown first ("": the current folder).
    const std::string& InitialDir() const { return initialDir_; }
    /// Sets the folder shown first.
    void SetInitialDir(const std::string& v) { initialDir_ = v; }
    /// The extension added to a name typed without one ("txt", no dot).
    const std::string& DefaultExt() const { return defaultExt_; }
    /// Sets the default extension.
    void SetDefaultExt(const std::string& v) { defaultExt_ = v; }
    /// The dialog's caption ("": "Open" or "Save As").
    const std::string& Title() const { return title_; }
    /// Sets the dialog's caption.
    void SetTitle(const std::string& v) { title_ = v; }
    /// The options (TOpenOption bits).
    TOpenOptions Options() const { return options_; }
    /// Sets the options.
    void SetOptions(TOpenOptions v) { options_ = v; }
    /// How the name is entered.
    TFileEditStyle FileEditStyle() const { return fileEditStyle_; }
    /// Sets how the name is entered.
    void SetFileEditStyle(TFileEditStyle v) { fileEditStyle_ = v; }
    /// Names entered before (assigning copies the list).
    TStrings* HistoryList() const { return history_.get(); }
    /// Copies the list of names entered before.
    void SetHistoryList(TStrings* v) { history_->Assign(v); }
    /// Publishes the dialog's properties for form descriptions.
    static void Publish(TPublisher<TOpenDialog>& p);

    /// The (description, mask) pairs of a filter text "Text (*.txt)|*.txt|All (*.*)|*.*".
    static std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter);

protected:
    /// True for the save dialog (it asks before overwriting with ofOverwritePrompt).
    virtual bool IsSaveDialog() const { return false; }
    /// The caption when Title is empty.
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

/// The dialog that asks for a file name to save to.
class TSaveDialog : public TOpenDialog {
    FW_CLASS(TSaveDialog, TOpenDialog)
public:
    /// A save dialog owned by owner.
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    /// Publishes the save dialog's properties for form descriptions.
    static void Publish(TPublisher<TSaveDialog>& p);

protected:
    bool IsSaveDialog() const override { return true; }
    std::string DefaultTitle() const override { return win::texts::Get(win::texts::Text::SaveAs); }
};

/// The open and save dialogs for pictures: the filter defaults to every registered graphic format.
class TOpenPictureDialog : public TOpenDialog {
    FW_CLASS(TOpenPictureDialog, TOpenDialog)
public:
    /// An open dialog for pictures owned by owner.
    explicit TOpenPictureDialog(TComponent* owner);
};

/// A save dialog for pictures (filter: every registered graphic format).
class TSavePictureDialog : public TSaveDialog {
    FW_CLASS(TSavePictureDialog, TSaveDialog)
public:
    /// A save dialog for pictures owned by owner.
    explicit TSavePictureDialog(TComponent* owner);
};

/// An option of the colour dialog (kept for form descriptions).
enum TColorDialogOption {
    cdFullOpen,         ///< The custom colour part is open from the start (not acted on).
    cdPreventFullOpen,  ///< The custom colour part cannot be opened (not acted on).
    cdShowHelp,         ///< A Help button (not acted on).
    cdSolidColor,       ///< Only solid colours can be chosen (not acted on).
    cdAnyColor          ///< Any colour can be chosen (not acted on).
};
using TColorDialogOptions = unsigned;  ///< bit i = TColorDialogOption i
/// The TColorDialogOptions bit of an option.
constexpr TColorDialogOptions ColorDialogOption(TColorDialogOption o) {
    return 1u << static_cast<unsigned>(o);
}

/// Picks a colour: a modal form with the 48 basic colours, the custom colours and OK/Cancel.
/// CustomColors holds six-digit hexadecimal strings "RRGGBB".
class TColorDialog : public TCommonDialog {
    FW_CLASS(TColorDialog, TCommonDialog)
public:
    /// A colour dialog owned by owner.
    explicit TColorDialog(TComponent* owner);
    /// Shows the dialog; true and the chosen Color when OK was pressed.
    bool Execute() override;
    /// The chosen colour; before Execute, the colour selected first.
    TColor Color() const { return color_; }
    /// Sets the colour selected first.
    void SetColor(TColor v) { color_ = v; }
    /// The custom colours ("RRGGBB" strings).
    TStrings* CustomColors() const { return customColors_.get(); }
    /// Copies the custom colours.
    void SetCustomColors(TStrings* v) { customColors_->Assign(v); }
    /// The options (TColorDialogOption bits).
    TColorDialogOptions Options() const { return options_; }
    /// Sets the options.
    void SetOptions(TColorDialogOptions v) { options_ = v; }
    /// The 48 basic colours of the dialog, left to right, top to bottom.
    static const std::vector<TColor>& BasicColors();

private:
    TColor color_ = clBlack;
    std::unique_ptr<TStringList> customColors_ = std::make_unique<TStringList>();
    TColorDialogOptions options_ = 0;
};

}  // namespace fw
