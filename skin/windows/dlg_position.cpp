#include "skin/windows/dlg_position.h"

namespace skin {

// Weak: the dialog provider's unit may define the same two globals; the linker then keeps its
// definition and both units share one pair.
[[gnu::weak]] int DlgLeft = -1;
[[gnu::weak]] int DlgTop = -1;

}  // namespace skin
