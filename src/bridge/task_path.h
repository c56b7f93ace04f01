#pragma once
// Creating an entity through the game's own task system: the script program found through the
// game thread's TLS array, a task made by the kind's task create native, pinned and awaited for up
// to 300 frames. Only game build 1.0.2.1 has the known layout; every read of game memory is
// checked first, so any other build or a broken link fails with a text instead of a crash.

#include <cstdint>
#include <string>

#include "platform/game_types.h"

namespace qor {

inline constexpr int taskWaitFrames = 300;

// Runs on the job script only (it waits). On failure returns false with one error text.
bool taskCreate(ItemKind kind, ModelKey key, Vec4 position, float headingRadians,
                EntityHandle& out, std::string& error);

// One pinned task being awaited. The pin record's address is handed to the game, so a TaskWait
// stays where it is from taskStart until it is done with.
struct TaskWait {
  alignas(16) std::uint8_t pinRecord[32] = {};
  std::uint32_t pin = 0;
  int tries = 0;
  const char* kind = "object";
};

enum class TaskPoll { running, made, failed };

// taskCreate without the waits, for callers that await many tasks at once: taskStart makes and
// pins the task (false with an error text when it can't); then taskPoll once a frame looks at it,
// up to 300 times, and says whether it is still running, made `out` or failed with a text.
bool taskStart(ItemKind kind, ModelKey key, Vec4 position, float headingRadians, TaskWait& wait,
               std::string& error);
TaskPoll taskPoll(TaskWait& wait, EntityHandle& out, std::string& error);

// Forgets the game image, the TLS slot and the task type found, as at load.
void resetTaskPath();

}  // namespace qor
