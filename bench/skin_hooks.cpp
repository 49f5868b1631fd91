// The skin benchmarks stand for a program: the library's forward calls (glows, menu painter, window
// handlers, the creation hook) are bound before the first benchmark, as the library's start-up binds
// them, so the measured side does the work a program's does.
#include "skin/library.h"

namespace {

const bool kSkinHooksBound = (skin::InstallSkinHooks(), true);

}  // namespace
