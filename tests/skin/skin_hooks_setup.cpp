// The skin test programs skin without the library's start-up: the calls the lower folders make
// forward are bound here, before any test, the way the start-up binds them.
#include "skin/library.h"

namespace {

const bool kHooksFilled = (skin::FillSkinHooks(), true);

}  // namespace
