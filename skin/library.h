// The skinning library's start-up and shutdown: the unit work of the core, graphics, form, window
// and control modules in their order, run once at program start and end. The program and the test
// programs call it; the modules themselves never do.
#pragma once

namespace skin {

// Runs the start-up work of the library's units in their order; a second call does nothing until
// the matching shutdown.
void SkinLibraryStartup();
// Runs the shutdown work in reverse order.
void SkinLibraryShutdown();

}  // namespace skin
