// Plugs the channel, sensor and system frames into the main window's frame switching.
#pragma once

namespace app {

// Sets the frame factories of the PPP, DD, DZO, DT, DP, DDD, DDZO and Syst kinds: each creates its
// frame (owned by the window) and fills it from the record and sensor position it is given.
void InstallFrameFactories();

}  // namespace app
