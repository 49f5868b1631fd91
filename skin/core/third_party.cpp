#include "skin/core/third_party.h"

namespace skin {

bool (*CheckDevEx)(fw::TControl* Control) = nullptr;
void (*InitDevEx)(bool Active) = nullptr;
void (*RefreshDevEx)() = nullptr;

}  // namespace skin
