// The library's message functions and dialog components. The message functions show a system
// message box (MessageBoxIndirect), which the window-creation hook skins like every dialog; a
// position reaches the skinned box through DlgLeft and DlgTop. The components are thin descendants
// of the framework's dialogs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/sysutils.h"
#include "framework/vcl/dialogs.h"
#include "skin/core/message_dlg.h"

namespace skin {

/// The message box: icon and caption by DlgType (the caption replaced by Title when not empty),
/// one button set chosen from Buttons (mbOK with mbCancel, mbOK, mbAbort or mbIgnore, Yes/No with
/// Cancel, Yes/No, mbRetry, else OK; mbHelp adds Help, which asks the application's HelpContext for
/// HelpCtx), placed at (X, Y) when not -1. Returns the button's modal result (mrOk ... mrNo).
/// HelpFileName is not used.
int sMessageDlgPosHelp(const std::string& Title, const std::string& Msg, TMsgDlgType DlgType,
                       TMsgDlgButtons Buttons, int HelpCtx, int X, int Y, const std::string& HelpFileName);
/// The message box with a caption of its own (Title) at the platform's place.
/// sMessageDlg(Msg, DlgType, Buttons, HelpCtx) is declared with the core's message routing.
int sMessageDlg(const std::string& Title, const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                int HelpCtx);
/// The message box placed at (X, Y) (-1: the platform's place), with the caption of its type.
int sMessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                   int Y);
/// The message box with a caption of its own (Title) placed at (X, Y) (-1: the platform's place).
int sMessageDlgPos(const std::string& Title, const std::string& Msg, TMsgDlgType DlgType,
                   TMsgDlgButtons Buttons, int HelpCtx, int X, int Y);
/// Shows a message with an OK button and the caption Title.
/// sShowMessage(Msg) is declared with the core's message routing: no icon, OK, an empty caption.
void sShowMessage(const std::string& Title, const std::string& Msg);
/// Shows a message with an OK button at (X, Y).
void sShowMessagePos(const std::string& Msg, int X, int Y);
/// Shows a message with an OK button and the caption Title at (X, Y).
void sShowMessagePos(const std::string& Title, const std::string& Msg, int X, int Y);
/// The message made with the framework's Format, then sShowMessage.
void sShowMessageFmt(const std::string& Format, const std::vector<fw::TVarRec>& Args);
/// The message made with the framework's Format, then sShowMessage with the caption Title.
void sShowMessageFmt(const std::string& Title, const std::string& Format,
                     const std::vector<fw::TVarRec>& Args);
/// Makes the message dialog as a form without showing it, for a program that shows it itself.
std::unique_ptr<fw::TForm> sCreateMessageDialog(const std::string& Title, const std::string& Msg,
                                                TMsgDlgType DlgType, TMsgDlgButtons Buttons);
/// Asks for a line of text (the framework's input dialog); true, with Value changed, after OK.
bool sInputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);
/// Value := Default, then sInputQuery.
bool sInputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default,
               std::string& Value);

/// Shows the library's message boxes through MessageBoxIndirect (the library's start-up installs it
/// as the core's message routing).
int ShowSystemMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

/// How an open dialog shows archive files: as folders or as files.
enum TsZipShowing { zsAsFolder, zsAsFile };

/// The framework's open dialog under the library's name; use it as TOpenDialog.
class TsOpenDialog : public fw::TOpenDialog {
    FW_CLASS(TsOpenDialog, fw::TOpenDialog)
public:
    /// Makes the dialog, owned by `AOwner`.
    explicit TsOpenDialog(fw::TComponent* AOwner) : fw::TOpenDialog(AOwner) {}
    /// How the dialog would show archive files; stored for form descriptions, not used.
    ///@{
    TsZipShowing ZipShowing() const { return zipShowing_; }
    void SetZipShowing(TsZipShowing Value) { zipShowing_ = Value; }
    ///@}
    static void Publish(fw::TPublisher<TsOpenDialog>& p);

private:
    TsZipShowing zipShowing_ = zsAsFolder;
};

/// The framework's save dialog under the library's name; use it as TSaveDialog.
class TsSaveDialog : public fw::TSaveDialog {
    FW_CLASS(TsSaveDialog, fw::TSaveDialog)
public:
    /// Makes the dialog, owned by `AOwner`.
    explicit TsSaveDialog(fw::TComponent* AOwner) : fw::TSaveDialog(AOwner) {}
};

/// The framework's open dialog for pictures under the library's name.
class TsOpenPictureDialog : public fw::TOpenPictureDialog {
    FW_CLASS(TsOpenPictureDialog, fw::TOpenPictureDialog)
public:
    /// Makes the dialog, owned by `AOwner`.
    explicit TsOpenPictureDialog(fw::TComponent* AOwner) : fw::TOpenPictureDialog(AOwner) {}
};

/// The framework's save dialog for pictures under the library's name.
class TsSavePictureDialog : public fw::TSavePictureDialog {
    FW_CLASS(TsSavePictureDialog, fw::TSavePictureDialog)
public:
    /// Makes the dialog, owned by `AOwner`.
    explicit TsSavePictureDialog(fw::TComponent* AOwner) : fw::TSavePictureDialog(AOwner) {}
};

/// Makes the dialog components known to form descriptions (the library's start-up calls it).
void RegisterDialogs();

}  // namespace skin
