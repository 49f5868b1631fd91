// The "SysTreeView32" window class: a tree of items with expand and collapse, one selected item,
// lines and buttons, scrolling by whole rows, keyboard and mouse, custom draw, and the TVM_
// messages and TVN_ notifications of commctrl.h. Item handles are ids that are never reused, so
// a deleted item's handle is simply unknown afterwards.
#pragma once

#include "platform/controls/commctrl.h"

namespace win {

void RegisterTreeViewClass();

}  // namespace win
