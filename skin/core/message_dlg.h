// The library's message box. Every message box of the library goes through sMessageDlg, which
// hands it to a replaceable handler; without one it shows the framework's message dialog.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "framework/vcl/dialogs.h"
#include "framework/vcl/forms.h"

namespace skin {

/// A message-box button (OK, Cancel, Yes, No ...).
using fw::TMsgDlgBtn;
/// A set of message-box buttons.
using fw::TMsgDlgButtons;
/// The kind of a message box (warning, error, information, confirmation, custom).
using fw::TMsgDlgType;
/// The message-box kinds by their names.
using enum fw::TMsgDlgType;
/// The message-box buttons by their names.
using enum fw::TMsgDlgBtn;
/// The modal result of Cancel.
using fw::mrCancel;
/// The modal result of No.
using fw::mrNo;
/// The modal result of no choice.
using fw::mrNone;
/// The modal result of OK.
using fw::mrOk;
/// The modal result of Yes.
using fw::mrYes;

/// The set of the given message-box buttons.
constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : buttons) set |= fw::MsgDlgButton(b);
    return set;
}

/// A message-box handler: shows msg of the kind dlgType with the buttons and returns the modal result of the
/// button chosen.
using TMessageDlgHandler =
    std::function<int(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx)>;

/// Shows a modal message box and returns the modal result of the button chosen.
int sMessageDlg(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);

/// Installs the handler that shows the library's message boxes (tests, a skinned dialog) and
/// returns the previous one; an empty handler restores the framework's message dialog.
TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler handler);

/// A plain message box with an OK button.
void sShowMessage(const std::string& msg);

}  // namespace skin
