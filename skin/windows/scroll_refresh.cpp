/*
 * Both functions hand RefreshScrollHandler the caller's handler pointer by reference together with
 * a factory, and differ only in the class that factory builds.
 */
#include "skin/windows/scroll_refresh.h"

#include "skin/core/common_data.h"
#include "skin/forms/sb_utils.h"
#include "skin/windows/edit_wnd.h"
#include "skin/windows/tree_view_wnd.h"

namespace skin {

void RefreshEditScrolls(TsCommonData* SkinData, TmvScrollWnd*& Handler) {
    if (SkinData == nullptr) return;
    // The lambda captures nothing: manager and section are read from Data when the handler is
    // built, not when the lambda is passed.
    RefreshScrollHandler(SkinData, Handler, false, [](win::HWND Wnd, TsCommonData* Data) -> TmvScrollWnd* {
        return TmvMainWnd::Create<TmvEditWnd>(Wnd, Data, Data->GetSkinManager(), Data->SkinSection(), true);
    });
}

void RefreshTreeScrolls(TsCommonData* SkinData, TmvScrollWnd*& Handler) {
    if (SkinData == nullptr) return;
    RefreshScrollHandler(SkinData, Handler, false, [](win::HWND Wnd, TsCommonData* Data) -> TmvScrollWnd* {
        return TmvMainWnd::Create<TmvTreeViewWnd>(Wnd, Data, Data->GetSkinManager(), Data->SkinSection(),
                                                  true);
    });
}

}  // namespace skin
