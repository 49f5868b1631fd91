#include "skin/core/startup.h"

#include "skin/graphics/png_graphic.h"

namespace skin {

TOSVersionInfo OSVersionInfo;
bool IsNT = false;
std::unique_ptr<TPNGGraphic> BuiltInShadowA;
std::unique_ptr<TPNGGraphic> BuiltInShadowI;

}  // namespace skin
