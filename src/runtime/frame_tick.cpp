#include "runtime/frame_tick.h"

namespace qor {

// Its steps (start-up maps, autosave, the editor toggle and everything that runs while the editor
// is open) arrive with the subsystems that own them.
void editorTick(double, float) {}

}  // namespace qor
