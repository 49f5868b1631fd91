// The loaded skin of a manager as one JSON object (colours as integers, image data left out).
#pragma once

#include <string>

namespace skin {
class TsSkinManager;
}

std::string SkinInfoJson(const skin::TsSkinManager& sm);
