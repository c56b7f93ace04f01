#pragma once
// The plug-in's outermost layer: the library entry, the main script and its frame loop.

#include <cstdint>

#include "platform/plugin_entry.h"

namespace qor {

// The main script: start-up once, then one frame per scriptWait(0), forever. A second entry
// before a reset returns at once.
void mainScript();

// Puts every subsystem back to its state at load, the top of the stack first. Detach ends with it,
// so a second load in the same process starts fresh. Only with nothing of the plug-in registered
// and the raw mouse thread stopped. The game's world is not touched.
void resetPlugin();

// Logs the readiness line with the game build, and warns when the build is not the known one.
void reportGameBuild();

// The frame clock of the main loop. raw = now − previous; dt = raw when positive, else 0, at most
// 0.1 s, so one stalled frame never advances anything by more than a tenth of a second.
struct FrameClock {
  double previous = 0;
  float lastDt = 0;
};
float frameTime(double raw);

// One iteration of the main loop without its wait: measure, poll, tick.
void runFrame(FrameClock& clock);

// The main loop's clock, for tests that watch the frame time.
const FrameClock& mainFrameClock();

}  // namespace qor
