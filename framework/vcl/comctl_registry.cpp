/*
 * Registers the tab, bar, list, combo, action, masked-edit and grid classes so that form
 * descriptions can name them. A static flag makes the first call do the work and later calls
 * return at once.
 */
#include "framework/vcl/comctl_registry.h"

#include "framework/vcl/actnlist.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/comboex.h"
#include "framework/vcl/grids.h"
#include "framework/vcl/listview.h"
#include "framework/vcl/mask.h"
#include "framework/vcl/tabs.h"

namespace fw {

void RegisterCommonControlClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses<TTabControl, TPageControl, TTabSheet, TStatusBar, TToolBar, TToolButton, TTrackBar>();
    RegisterClasses<TListView, TComboBoxEx, TActionList, TAction, TMaskEdit>();
    RegisterClasses<TDrawGrid, TStringGrid>();
}

}  // namespace fw
