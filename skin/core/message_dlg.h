// The library's message box. Every message box of the library goes through sMessageDlg, which
// hands it to a replaceable handler; without one it shows the framework's message dialog.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "framework/vcl/dialogs.h"
#include "framework/vcl/forms.h"

namespace skin {

using fw::TMsgDlgBtn;
using fw::TMsgDlgButtons;
using fw::TMsgDlgType;
using enum fw::TMsgDlgType;
using enum fw::TMsgDlgBtn;
using fw::mrCancel;
using fw::mrNo;
using fw::mrNone;
using fw::mrOk;
using fw::mrYes;

constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : buttons) set |= fw::MsgDlgButton(b);
    return set;
}

using TMessageDlgHandler =
    std::function<int(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx)>;

// Shows a modal message box and returns the modal result of the button chosen.
int sMessageDlg(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);

// Installs the handler that shows the library's message boxes (tests, a skinned dialog) and
// returns the previous one; an empty handler restores the framework's message dialog.
TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler handler);

// A plain message box with an OK button.
void sShowMessage(const std::string& msg);

}  // namespace skin
