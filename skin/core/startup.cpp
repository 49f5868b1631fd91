#include "skin/core/startup.h"

#include "framework/graphics/graphics.h"

namespace skin {

TOSVersionInfo OSVersionInfo;
bool IsNT = false;
std::unique_ptr<fw::TBitmap> BuiltInShadowA;
std::unique_ptr<fw::TBitmap> BuiltInShadowI;

}  // namespace skin
