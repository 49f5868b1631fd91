// The handler of an MDI client window: keeps the client's scroll bars skinned and tells the
// parent's provider when the active, maximized or restored child changes, so that the parent's
// menu line shows the right child icon and buttons.
#pragma once

#include "skin/windows/sb_utils.h"

namespace fw {
class TCustomForm;
}

namespace skin {

class TsSkinProvider;

class TmvMDIWnd : public TmvScrollWnd {
    FW_CLASS(TmvMDIWnd, TmvScrollWnd)
public:
    using TmvScrollWnd::TmvScrollWnd;
    void mvWndProc(fw::TMessage& Message) override;

    fw::TCustomForm* FormHandle = nullptr;  // the MDI parent
    TsCommonData* ParentSkinData = nullptr;
    TsSkinProvider* Provider = nullptr;
};

}  // namespace skin
