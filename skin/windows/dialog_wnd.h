// The handler that skins a whole system dialog by handle.
#pragma once

#include "skin/windows/sb_utils.h"

namespace skin {

class TmvDialogWnd : public TmvMainWnd {
    FW_CLASS(TmvDialogWnd, TmvMainWnd)
public:
    using TmvMainWnd::TmvMainWnd;
};

}  // namespace skin
