/*
 * Picks the window handler that takes over a control's window and passes it the window handle, the
 * skin data, the skin data's manager, a section name and a repaint flag of true. The kind decides
 * two things: the handler class, and whether a default section is passed as it stands or as an
 * empty string that leaves the choice to the handler. Speed buttons come as plain controls, not
 * window controls, so they have a handler type and a factory function of their own, plus a query
 * that tells when the button behind a handler is gone.
 */
#include "skin/windows/adapter_handlers.h"

#include <string>

#include "framework/vcl/controls.h"
#include "skin/core/common_data.h"
#include "skin/core/defaults.h"
#include "skin/forms/sb_utils.h"
#include "skin/windows/bar_wnd.h"
#include "skin/windows/btn_wnd.h"
#include "skin/windows/check_wnd.h"
#include "skin/windows/combo_wnd.h"
#include "skin/windows/edit_wnd.h"
#include "skin/windows/grid_wnd.h"
#include "skin/windows/list_view_wnd.h"
#include "skin/windows/panel_wnd.h"
#include "skin/windows/speed_btn_handler.h"
#include "skin/windows/tab_wnd.h"
#include "skin/windows/tree_view_wnd.h"

namespace skin {

// The handler classes of the categories are their base kinds.
TmvMainWnd* MakeListedHandler(int Kind, fw::TWinControl* Control, TsCommonData* SkinData) {
    TsSkinManager* manager = SkinData->GetSkinManager();
    const std::string section = SkinData->SkinSection();
    // Empty while the skin data still has the default section of its control code. TmvStatusBarWnd
    // and TmvToolBarVCLWnd read an empty name as a request for "STATUSBAR" or "TOOLBAR"; passing
    // the default name instead would keep them on the general section. A section that differs from
    // the default goes through unchanged.
    const std::string own = section == DefaultSectionOfCode(SkinData->CtrlCode) ? std::string() : section;
    switch (Kind) {
        // Edits, memos and list boxes; combo boxes; combo controls with a list-box drop-down.
        case tpEdit:
            // From here to the virtual trees the section is passed as it stands, even when it is
            // the default.
            return TmvMainWnd::Create<TmvEditWnd>(Control->Handle(), SkinData, manager, section, true);
        case tpComboBox:
            return TmvMainWnd::Create<TmvComboBoxWnd>(Control->Handle(), SkinData, manager, section, true);
        case tpwwEdit:
            // The one case that also hands over the control itself, besides its window handle.
            return TmvMainWnd::Create<TmvWWComboBoxWnd>(Control->Handle(), SkinData, manager, section, true,
                                                        Control);
        // Lists, trees and grids.
        case tpListView:
            return TmvMainWnd::Create<TmvListViewWnd>(Control->Handle(), SkinData, manager, section, true);
        case tpTreeView:
            return TmvMainWnd::Create<TmvTreeViewWnd>(Control->Handle(), SkinData, manager, section, true);
        case tpGrid:
            return TmvMainWnd::Create<TmvGridWnd>(Control->Handle(), SkinData, manager, section, true);
        case tpGridEh:
            return TmvMainWnd::Create<TmvGridEhWnd>(Control->Handle(), SkinData, manager, section, true);
        case tpVirtualTree:
            return TmvMainWnd::Create<TmvVirtualTreeViewWnd>(Control->Handle(), SkinData, manager, section,
                                                             true);
        // ---- Bars, tab controls, buttons, check boxes, group boxes and panels ----
        // Without a section of their own (the item's default) these take their class's section.
        case tpStatusBar:
            return TmvMainWnd::Create<TmvStatusBarWnd>(Control->Handle(), SkinData, manager, own, true);
        case tpToolBar:
            return TmvMainWnd::Create<TmvToolBarVCLWnd>(Control->Handle(), SkinData, manager, own, true);
        case tpPageControl:
            return TmvMainWnd::Create<TmvPageControlWnd>(Control->Handle(), SkinData, manager, own, true);
        case tpTabControl:
            return TmvMainWnd::Create<TmvTabControlWnd>(Control->Handle(), SkinData, manager, own, true);
        case tpButton:
            return TmvMainWnd::Create<TmvBtnWnd>(Control->Handle(), SkinData, manager, own, true);
        case tpBitBtn:
            return TmvMainWnd::Create<TmvBitBtnWnd>(Control->Handle(), SkinData, manager, own, true);
        case tpCheckBox:
            return TmvMainWnd::Create<TmvCheckBoxWnd>(Control->Handle(), SkinData, manager, own, true);
        case tpGroupBox:
            return TmvMainWnd::Create<TmvGroupBoxWnd>(Control->Handle(), SkinData, manager, own, true);
        case tpPanel:
            return TmvMainWnd::Create<TmvPanelWnd>(Control->Handle(), SkinData, manager, own, true);
        // ----
        default:
            // A kind without a case is not refused: the control gets the base handler with its
            // section unchanged.
            return TmvMainWnd::Create<TmvMainWnd>(Control->Handle(), SkinData, manager, section, true);
    }
}

// Takes the control rather than a window handle and does not go through TmvMainWnd::Create. This
// function keeps no copy of the new pointer, so the caller has to hold on to it.
TmvSpeedButtonHandler* MakeSpeedButtonHandler(fw::TControl* Control, TsCommonData* SkinData) {
    return new TmvSpeedButtonHandler(Control, SkinData, SkinData->GetSkinManager(), SkinData->SkinSection(),
                                     true);
}

// Reads a flag inside the handler, so the handler object has to outlive its button: the pointer
// must not be null and must still refer to a living handler.
bool SpeedButtonHandlerGone(const TmvSpeedButtonHandler* Handler) {
    return Handler->Destroyed;
}

}  // namespace skin
