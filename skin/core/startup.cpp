#include "skin/core/startup.h"

namespace skin {

TOSVersionInfo OSVersionInfo;
bool IsNT = false;

}  // namespace skin
