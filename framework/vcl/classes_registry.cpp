/*
 * Registers the form, dialog, menu, timer and control classes once per process; the flag is set
 * before the work, so a repeated or nested call returns at once.
 */
#include "framework/vcl/comctl_registry.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/extctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"

namespace fw {

void RegisterVisualClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses<TForm, TFrame, TScrollBox, TTimer, TMainMenu, TPopupMenu, TMenuItem, TOpenDialog,
                    TSaveDialog>();
    RegisterStandardControlClasses();
    RegisterCommonControlClasses();
    RegisterClasses<TImageList>();
}

}  // namespace fw
