#pragma once

namespace qor {

// The one per-frame driver of the editor, called by the main script after the input poll with the
// frame's clock time and its frame time, already clamped to [0, 0.1].
void editorTick(double now, float dt);

// As at load: the next frame with a player loads the start-up maps.
void resetFrameTick();

}  // namespace qor
