// The handler of a system popup-menu window: paints the menu's three-pixel frame and the background
// behind the items from the skin while the library draws the items.
#pragma once

#include <vector>

#include "skin/forms/sb_utils.h"

namespace skin {

/// The handler of a system popup-menu window: the three-pixel frame and the background behind the items
/// painted from the skin, while the library's menu painter draws the items. Made by the menu-window creation
/// hook, held in MnuArray.
class TmvMnuWnd : public TmvScrollWnd {
    FW_CLASS(TmvMnuWnd, TmvScrollWnd)
public:
    /// Makes the handler of the menu window Wnd, painting from the skin's menu section.
    TmvMnuWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
              const std::string& SkinSection, bool Repaint);
    /// The menu window's messages: frame painting, printing and erasing from the cache image; the rest passed
    /// on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Rebuilds the cached image of the whole window when its background is stale.
    void PrepareCache();

    bool BorderPainted = false;  ///< True once the frame was painted for the menu's present show.
    /// Calls of the window procedure running now (the handler is never freed while one runs).
    int Running = 0;
};

/// The popup-menu handlers made by the creation hook, in creation order (null: freed).
extern std::vector<TmvMnuWnd*> MnuArray;
/// Frees the handlers of destroyed menu windows (a safe point: none of their procedures runs).
void PurgeMnuArray();

}  // namespace skin
