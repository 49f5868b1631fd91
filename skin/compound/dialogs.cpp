/*
 * Shows the library's message boxes and hands its text queries to the framework. The message
 * functions add their defaults and meet in sMessageDlgPosHelp, which turns the type and button
 * mask into MessageBoxIndirect styles and blocks until the box closes. The wanted position travels
 * through the shared DlgLeft and DlgTop of WindowsState, set just before the box appears and put
 * back to -1 afterwards. Input queries and the message form go straight to the framework.
 */
#include "skin/compound/dialogs.h"

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/controls/dialog.h"
#include "skin/windows/dials.h"
#include "skin/windows/windows_state.h"

namespace skin {
namespace {

// One row per message type, indexed by the enum's value, so the rows must keep the enum's order.
// An icon of 0 adds no icon flag.
struct TypeRow {
    win::UINT icon;
    const char* caption;
};
// By TMsgDlgType: mtWarning, mtError, mtInformation, mtConfirmation, mtCustom.
constexpr TypeRow kTypes[] = {{win::MB_ICONWARNING, "Warning"},
                              {win::MB_ICONERROR, "Error"},
                              {win::MB_ICONINFORMATION, "Information"},
                              {win::MB_ICONQUESTION, "Confirm"},
                              {0, ""}};

// A system box knows fixed button sets only, so the mask goes to the first set that matches and
// the order of the tests decides. Yes, No and Cancel give MB_YESNOCANCEL, while Yes alone still
// gives both Yes and No. An empty mask gives OK.
win::UINT ButtonStyle(TMsgDlgButtons b) {
    auto has = [b](TMsgDlgBtn x) { return (b & fw::MsgDlgButton(x)) != 0; };
    win::UINT style = win::MB_OK;
    if (has(mbOK) && has(mbCancel))
        style = win::MB_OKCANCEL;
    else if (has(mbOK))
        style = win::MB_OK;
    else if (has(mbAbort) || has(mbIgnore))
        style = win::MB_ABORTRETRYIGNORE;
    else if ((has(mbYes) || has(mbNo)) && has(mbCancel))
        style = win::MB_YESNOCANCEL;
    else if (has(mbYes) || has(mbNo))
        style = win::MB_YESNO;
    else if (has(mbRetry))
        style = win::MB_RETRYCANCEL;
    // MB_HELP is a flag beside the button set, so it is added to whichever set was chosen.
    if (has(mbHelp)) style |= win::MB_HELP;
    return style;
}

// The box's Help button: the application shows the topic.
void HelpCallback(win::HELPINFO* info) {
    // Context 0 means that the box was given no topic, so nothing is asked of the application.
    if (info && info->dwContextId != 0 && fw::Application)
        fw::Application->HelpContext(static_cast<int>(info->dwContextId));
}

}  // namespace

int sMessageDlgPosHelp(const std::string& Title, const std::string& Msg, TMsgDlgType DlgType,
                       TMsgDlgButtons Buttons, int HelpCtx, int X, int Y,
                       const std::string& /*HelpFileName*/) {
    // fw::Application is used below for the owner window, so the application objects are set up
    // before anything else.
    fw::InitApplicationObjects();
    // A type outside the enum is treated as mtCustom, which keeps the index inside kTypes.
    const int type = DlgType >= mtWarning && DlgType <= mtCustom ? static_cast<int>(DlgType) : mtCustom;
    const win::UINT style = kTypes[type].icon | ButtonStyle(Buttons);
    const std::string caption = Title.empty() ? kTypes[type].caption : Title;
    WindowsState().DlgLeft = X;
    WindowsState().DlgTop = Y;
    // The position holds only while this box is shown, also when showing it throws.
    const auto reset = fw::OnScopeExit([] {
        WindowsState().DlgLeft = -1;
        WindowsState().DlgTop = -1;
    });
    win::MSGBOXPARAMS params;
    params.cbSize = sizeof params;
    params.hwndOwner = fw::Application->Handle();
    params.lpszText = Msg.c_str();
    params.lpszCaption = caption.c_str();
    params.dwStyle = style;
    // The step through unsigned keeps a negative context from being sign-extended in 64 bits: -1
    // arrives as 0xFFFFFFFF.
    params.dwContextHelpId = static_cast<win::DWORD_PTR>(static_cast<unsigned>(HelpCtx));
    params.lpfnMsgBoxCallback = &HelpCallback;
    return win::MessageBoxIndirect(&params);
}

int ShowSystemMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    return sMessageDlgPosHelp({}, Msg, DlgType, Buttons, HelpCtx, -1, -1, {});
}

int sMessageDlg(const std::string& Title, const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                int HelpCtx) {
    return sMessageDlgPosHelp(Title, Msg, DlgType, Buttons, HelpCtx, -1, -1, {});
}

int sMessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                   int Y) {
    return sMessageDlgPosHelp({}, Msg, DlgType, Buttons, HelpCtx, X, Y, {});
}

int sMessageDlgPos(const std::string& Title, const std::string& Msg, TMsgDlgType DlgType,
                   TMsgDlgButtons Buttons, int HelpCtx, int X, int Y) {
    return sMessageDlgPosHelp(Title, Msg, DlgType, Buttons, HelpCtx, X, Y, {});
}

void sShowMessage(const std::string& Title, const std::string& Msg) {
    sShowMessagePos(Title, Msg, -1, -1);
}

void sShowMessagePos(const std::string& Msg, int X, int Y) {
    sShowMessagePos({}, Msg, X, Y);
}

void sShowMessagePos(const std::string& Title, const std::string& Msg, int X, int Y) {
    // mtCustom brings no icon and an empty caption of its own, so the box shows Title or nothing.
    sMessageDlgPos(Title, Msg, mtCustom, MsgDlgButtons({mbOK}), 0, X, Y);
}

void sShowMessageFmt(const std::string& Format, const std::vector<fw::TVarRec>& Args) {
    sShowMessage(fw::Format(Format, Args));
}

void sShowMessageFmt(const std::string& Title, const std::string& Format,
                     const std::vector<fw::TVarRec>& Args) {
    sShowMessage(Title, fw::Format(Format, Args));
}

std::unique_ptr<fw::TForm> sCreateMessageDialog(const std::string& /*Title*/, const std::string& Msg,
                                                TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    return fw::CreateMessageDialog(Msg, DlgType, Buttons);
}

bool sInputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
    return fw::InputQuery(Caption, Prompt, Value);
}

bool sInputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default,
               std::string& Value) {
    // Value is overwritten before the question, so after Cancel it holds Default and not what the
    // caller had in it.
    Value = Default;
    return sInputQuery(Caption, Prompt, Value);
}

void TsOpenDialog::Publish(fw::TPublisher<TsOpenDialog>& p) {
    // The names stand in the order of TsZipShowing, and the default equals the field's initial
    // value.
    p.Enum("ZipShowing", {"zsAsFolder", "zsAsFile"}, &TsOpenDialog::ZipShowing, &TsOpenDialog::SetZipShowing)
        .SetDefault(zsAsFolder);
}

void RegisterDialogs() {
    fw::RegisterClasses<TsOpenDialog, TsSaveDialog, TsOpenPictureDialog, TsSavePictureDialog>();
}

}  // namespace skin
