#include "skin/windows/dlg_position.h"

namespace skin {

int DlgLeft = -1;
int DlgTop = -1;

}  // namespace skin
