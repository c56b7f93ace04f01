#pragma once
// Creating an entity through the game's own task system: the script program found through the
// game thread's TLS array, a task made by the kind's task create native, pinned and awaited for up
// to 300 frames. Only game build 1.0.2.1 has the known layout; every read of game memory is
// checked first, so any other build or a broken link fails with a text instead of a crash.

#include <string>

#include "platform/game_types.h"

namespace qor {

inline constexpr int taskWaitFrames = 300;

// Runs on the job script only (it waits). On failure returns false with one error text.
bool taskCreate(ItemKind kind, ModelKey key, Vec4 position, float headingRadians,
                EntityHandle& out, std::string& error);

// Forgets the game image, the TLS slot and the task type found, as at load.
void resetTaskPath();

}  // namespace qor
