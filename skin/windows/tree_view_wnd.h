// The handler of a tree view known by its handle: the edit handler's frame and scroll bars, with the
// tree's background painted from its skin section and the skin's colours given to the tree.
#pragma once

#include "skin/windows/edit_wnd.h"

namespace skin {

class TmvTreeViewWnd : public TmvEditWnd {
    FW_CLASS(TmvTreeViewWnd, TmvEditWnd)
public:
    using TmvEditWnd::TmvEditWnd;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void mvWndProc(fw::TMessage& Message) override;

private:
    void OnEraseBkgnd(fw::TMessage& Message);
};

}  // namespace skin
