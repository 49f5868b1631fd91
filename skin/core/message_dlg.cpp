/*
 * Routes message boxes to one replaceable handler, or to the framework's dialog while that handler
 * is empty.
 */
#include "skin/core/message_dlg.h"

#include <utility>

namespace skin {

namespace {

TMessageDlgHandler& Handler() {
    static TMessageDlgHandler handler;
    return handler;
}

}  // namespace

int sMessageDlg(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx) {
    if (const TMessageDlgHandler& handler = Handler()) return handler(msg, dlgType, buttons, helpCtx);
    return fw::MessageDlg(msg, dlgType, buttons, helpCtx);
}

TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler handler) {
    // The old handler is returned, so a caller can put it back later.
    return std::exchange(Handler(), std::move(handler));
}

void sShowMessage(const std::string& msg) {
    sMessageDlg(msg, mtCustom, MsgDlgButtons({mbOK}), 0);
}

}  // namespace skin
