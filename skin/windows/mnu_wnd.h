// The handler of a system popup-menu window: paints the menu's three-pixel frame and the background
// behind the items from the skin while the library draws the items.
#pragma once

#include <vector>

#include "skin/forms/sb_utils.h"

namespace skin {

class TmvMnuWnd : public TmvScrollWnd {
    FW_CLASS(TmvMnuWnd, TmvScrollWnd)
public:
    TmvMnuWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
              const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;
    // Rebuilds the cached image of the whole window when its background is stale.
    void PrepareCache();

    bool BorderPainted = false;
    // Calls of the window procedure running now (the handler is never freed while one runs).
    int Running = 0;
};

// The popup-menu handlers made by the creation hook, in creation order (null: freed).
extern std::vector<TmvMnuWnd*> MnuArray;
// Frees the handlers of destroyed menu windows (a safe point: none of their procedures runs).
void PurgeMnuArray();

}  // namespace skin
