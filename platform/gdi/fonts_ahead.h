// Reading the installed fonts ahead, while a program starts.
#pragma once

namespace win {

// Reads the installed font set on a worker thread, so that a program's start-up goes on meanwhile;
// the first text call that needs a face waits for it. Without this call that first text call
// reads the set itself.
void PrepareFonts();

}  // namespace win
