#pragma once
// Creating an entity through the game's own task system: the script program found through the
// game thread's TLS array, a task made by the kind's task create native, pinned and awaited for up
// to 300 frames. Only game build 1.0.2.1 has the known layout; every read of game memory and every
// call into it is checked first (a call only into readable code inside the game's image), so any
// other build, another executable or a broken link fails with a text instead of a crash.

#include <cstdint>
#include <string>

#include "platform/game_types.h"

namespace qor {

inline constexpr int taskWaitFrames = 300;

// What the task path read of the game's memory during one frame (whether its task functions can
// be called, the script program, the task pool's slots), shared by every task started or looked
// at in that frame. Make one afresh after
// every wait: the game runs between two of the job script's waits, never during one, so within a
// frame what was read still holds. Filled by the task path only.
struct TaskFrame {
  bool functionsLooked = false;
  bool functionsCallable = false;
  bool programLooked = false;
  std::uintptr_t program = 0;
  bool poolLooked = false;
  std::uintptr_t poolSlots = 0;
  std::uint32_t poolSlotSize = 0;
};

// One pinned task being awaited. The pin record's address is handed to the game, so a TaskWait
// stays where it is from taskStart until it is done with.
struct TaskWait {
  alignas(16) std::uint8_t pinRecord[32] = {};
  std::uint32_t pin = 0;
  int tries = 0;
  const char* kind = "object";
};

enum class TaskPoll { running, made, failed };

// For the job script, which awaits many tasks at once: taskStart makes and pins the task (false
// with an error text when it can't); then taskPoll once a frame looks at it, up to 300 times, and
// says whether it is still running, made `out` or failed with a text. taskPoll only on a wait
// that taskStart pinned.
bool taskStart(TaskFrame& frame, ItemKind kind, ModelKey key, Vec4 position,
               float headingRadians, TaskWait& wait, std::string& error);
TaskPoll taskPoll(TaskFrame& frame, TaskWait& wait, EntityHandle& out, std::string& error);

// The entity a pinned task has finished with and taskPoll has not taken yet, or none: for a look
// from outside the job script. Never waits, counts no try and releases nothing.
EntityHandle taskPeek(TaskFrame& frame, const TaskWait& wait);

// Forgets the game image, the TLS slot and the task type found, as at load.
void resetTaskPath();

}  // namespace qor
