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

// The message box: icon and caption by DlgType (the caption replaced by Title when not empty),
// one button set chosen from Buttons (mbOK with mbCancel, mbOK, mbAbort or mbIgnore, Yes/No with
// Cancel, Yes/No, mbRetry, else OK; mbHelp adds Help, which asks the application's HelpContext for
// HelpCtx), placed at (X, Y) when not -1. Returns the button's modal result (mrOk ... mrNo).
// HelpFileName is not used.
int sMessageDlgPosHelp(const std::string& Title, const std::string& Msg, TMsgDlgType DlgType,
                       TMsgDlgButtons Buttons, int HelpCtx, int X, int Y, const std::string& HelpFileName);
// sMessageDlg(Msg, DlgType, Buttons, HelpCtx) is declared with the core's message routing.
int sMessageDlg(const std::string& Title, const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                int HelpCtx);
int sMessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                   int Y);
int sMessageDlgPos(const std::string& Title, const std::string& Msg, TMsgDlgType DlgType,
                   TMsgDlgButtons Buttons, int HelpCtx, int X, int Y);
// sShowMessage(Msg) is declared with the core's message routing: no icon, OK, an empty caption.
void sShowMessage(const std::string& Title, const std::string& Msg);
void sShowMessagePos(const std::string& Msg, int X, int Y);
void sShowMessagePos(const std::string& Title, const std::string& Msg, int X, int Y);
// The message made with the framework's Format, then sShowMessage.
void sShowMessageFmt(const std::string& Format, const std::vector<fw::TVarRec>& Args);
void sShowMessageFmt(const std::string& Title, const std::string& Format,
                     const std::vector<fw::TVarRec>& Args);
std::unique_ptr<fw::TForm> sCreateMessageDialog(const std::string& Title, const std::string& Msg,
                                                TMsgDlgType DlgType, TMsgDlgButtons Buttons);
bool sInputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);
// Value := Default, then sInputQuery.
bool sInputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default,
               std::string& Value);

// Shows the library's message boxes through MessageBoxIndirect (the library's start-up installs it
// as the core's message routing).
int ShowSystemMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

enum TsZipShowing { zsAsFolder, zsAsFile };

class TsOpenDialog : public fw::TOpenDialog {
    FW_CLASS(TsOpenDialog, fw::TOpenDialog)
public:
    explicit TsOpenDialog(fw::TComponent* AOwner) : fw::TOpenDialog(AOwner) {}
    TsZipShowing ZipShowing() const { return zipShowing_; }
    void SetZipShowing(TsZipShowing Value) { zipShowing_ = Value; }
    static void Publish(fw::TPublisher<TsOpenDialog>& p);

private:
    TsZipShowing zipShowing_ = zsAsFolder;
};

class TsSaveDialog : public fw::TSaveDialog {
    FW_CLASS(TsSaveDialog, fw::TSaveDialog)
public:
    explicit TsSaveDialog(fw::TComponent* AOwner) : fw::TSaveDialog(AOwner) {}
};

class TsOpenPictureDialog : public fw::TOpenPictureDialog {
    FW_CLASS(TsOpenPictureDialog, fw::TOpenPictureDialog)
public:
    explicit TsOpenPictureDialog(fw::TComponent* AOwner) : fw::TOpenPictureDialog(AOwner) {}
};

class TsSavePictureDialog : public fw::TSavePictureDialog {
    FW_CLASS(TsSavePictureDialog, fw::TSavePictureDialog)
public:
    explicit TsSavePictureDialog(fw::TComponent* AOwner) : fw::TSavePictureDialog(AOwner) {}
};

void RegisterDialogs();

}  // namespace skin
