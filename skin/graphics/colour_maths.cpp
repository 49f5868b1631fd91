#include "skin/graphics/colour_maths.h"

#include "platform/sys/optional_entries.h"

namespace skin {

bool mvLayered() {
    win::HMODULE user32 = win::GetModuleHandleA("user32.dll");
    if (user32 == nullptr) user32 = win::LoadLibraryA("user32.dll");
    return user32 != nullptr && win::GetProcAddress(user32, "UpdateLayeredWindow") != nullptr;
}

}  // namespace skin
