// Messages to the dialogs skinned by handle (the list of skin/windows/dials.h).
#pragma once

namespace fw {
struct TMessage;
}

namespace skin {

/// Every visible dialog skinned by handle gets the message, in the order of the list.
void SendToSkinnedDialogs(fw::TMessage& Message);

}  // namespace skin
