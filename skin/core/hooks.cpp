/*
 * Holds the single hook table, built on the first call with null entries.
 */
#include "skin/core/hooks.h"

namespace skin {

SkinHooks& Hooks() {
    static SkinHooks hooks;
    return hooks;
}

}  // namespace skin
