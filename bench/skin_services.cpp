// The skin benchmarks stand for a program: the services through which the library's folders reach
// the ones above them (glows, menu painter, window handlers, the creation hook) are registered before
// the first benchmark, as the library's start-up registers them, so the measured side does the work
// a program's does.
#include "skin/library.h"

namespace {

const bool kSkinServicesRegistered = (skin::RegisterSkinServices(), true);

}  // namespace
