/*
 * Registers the window classes of the standard controls in one pass, each through its own module's
 * function, and installs the menu bar handler and the MDI client class with them. Both
 * InitCommonControls variants lead here, so every step has to tolerate being repeated.
 */
#include "platform/controls/commctrl.h"

#include "platform/controls/button.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/mdi.h"
#include "platform/controls/menu.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/static.h"
#include "platform/controls/treeview.h"
#include "platform/controls/updown.h"

namespace win {

void RegisterStandardControls() {
    InstallMenuBarHandler();
    RegisterMdiClientClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterListBoxClasses();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
    RegisterUpDownClass();
    RegisterTreeViewClass();
}

}  // namespace win
