#pragma once
// The game's memory as build 1.0.2.1 lays it out, built as real pages that the plug-in reads
// through pointers: the main image (PE header, the pin and release functions at their fixed
// places, the script-program holder's table of virtual functions), the game thread's TLS array
// and thread block, the script program with its ranges of task types, and the task pool whose
// records the three task create natives make. The world steps the tasks once a frame; a finished
// task creates its entity through World::spawn.
//
// Lifetime: one per World, built with it and torn down with it. The newest one alive is the one
// planted in the TLS array of the thread that built it, which is the game thread (the thread that
// runs the host's frames and script fibers); it must go before that thread ends.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/game_types.h"
#include "world/models.h"

namespace sim {

class World;

// The script program's task type identifiers, one per kind of entity.
inline constexpr std::uint64_t objectTaskType = 0x5a67ca801eb43ec7;
inline constexpr std::uint64_t pedTaskType = 0x50c400f33d4a0d55;
inline constexpr std::uint64_t vehicleTaskType = 0xb160382e3f59ff92;
std::uint64_t taskTypeOf(EntityType kind);

// Task record status bytes.
inline constexpr std::uint8_t taskQueued = 1;
inline constexpr std::uint8_t taskRunning = 2;
inline constexpr std::uint8_t taskFinished = 5;

// Refusal words of a finished task.
inline constexpr std::uint64_t refusedByGame = 0x00000001'00000001;     // the refusal option
inline constexpr std::uint64_t refusedWrongType = 0x00000001'00000002;  // index names no such type

class GameMemory {
 public:
  static constexpr std::size_t imageBytes = 0x3a00000;
  static constexpr std::uintptr_t pinOffset = 0x381a110;
  static constexpr std::uintptr_t releaseOffset = 0x205d410;
  static constexpr int tlsSlots = 128;
  static constexpr int defaultTlsSlot = 16;
  static constexpr int poolCapacity = 500;  // tasks the pool holds at once
  static constexpr int defaultTaskFrames = 3;

  explicit GameMemory(World& world);
  ~GameMemory();
  GameMemory(const GameMemory&) = delete;
  GameMemory& operator=(const GameMemory&) = delete;

  // --- where things are ----------------------------------------------------------------------
  // The image's base, which the host's getGameBase answers.
  std::uintptr_t imageBase() const;
  // The TLS array the thread block hangs in (on Windows the game thread's real one), and whether
  // the block is in it now: false when this isn't the newest GameMemory, or when Windows gave no
  // array or the slot is another module's.
  void** tlsArray() const;
  bool planted() const;
  int tlsSlot() const;

  // --- options -------------------------------------------------------------------------------
  // Moves the thread block to `slot` (0 to 127). False, and nothing moves, when the slot holds
  // something else (another module's data) or is out of range.
  bool setTlsSlot(int slot);
  // Where the script program keeps a kind's task type: in a range of its own at a non-zero index,
  // nowhere, or at index 0 of the range whose first index is 0 (only one kind can sit there; the
  // last one put there wins and any other put there earlier is then missing).
  enum class TypePlacement { inItsRange, missing, atIndexZero };
  void setTypePlacement(EntityType kind, TypePlacement placement);
  // The index the program has for the kind's type, 0 when it has none (or it sits at index 0).
  std::uint32_t taskTypeIndex(EntityType kind) const;
  // Frames from a task's creation until it finishes, 0 for at once; for tasks made from now on.
  void setTaskFrames(int frames);
  enum class TaskOutcome { entity, refused, noEntity, neverFinishes };
  void setTaskOutcome(TaskOutcome outcome);
  // The image size its header gives (imageBytes at first), as another executable that reports the
  // same build has its own: a smaller one ends before the places build 1.0.2.1 has its functions
  // at, and keeps the holder's table inside it. The pages stay as they are, so a call past its end
  // still lands; a reader finds the image once, so set it before.
  void setImageSize(std::uint32_t bytes);

  // --- the game's side -----------------------------------------------------------------------
  struct TaskRequest {
    EntityType kind = EntityType::object;
    ModelKey model = 0;
    Vec4 position;
    float heading = 0;  // radians; objects take none
    std::uint32_t typeIndex = 0;
  };
  // Makes a task record in the pool and answers its address, as the create native does: 0 when
  // the pool is full. A type index that doesn't name the kind's type makes a task that the game
  // refuses.
  std::uintptr_t createTask(const TaskRequest& request);
  // One frame of the task system: tasks run, finish and create their entities; a finished task
  // that nobody holds (never pinned, or released) is freed from the step after it finished.
  void step();

  // --- what happened -------------------------------------------------------------------------
  struct Task {
    std::uintptr_t record = 0;
    std::uint32_t poolIndex = 0;
    EntityType kind = EntityType::object;
    ModelKey model = 0;
    Vec4 position;
    float heading = 0;
    std::uint8_t status = 0;
    int pins = 0;
    std::uint64_t refusal = 0;
    EntityHandle entity;
  };
  // The tasks the pool holds now, in pool order. Released and freed tasks are gone.
  std::vector<Task> tasks() const;
  std::uint64_t tasksCreated() const;
  std::uint64_t pinCalls() const;
  std::uint64_t releaseCalls() const;
  // Releases of a handle that named no pinned task (a second release, a made-up handle).
  std::uint64_t strayReleases() const;

  // --- faults for the reader's robustness ----------------------------------------------------
  // Every link of the chain the reader follows, in its order.
  enum class Link {
    tlsSlot,        // the TLS array's slot → thread block
    holder,         // block + 0x1478 → script-program holder
    table,          // holder + 0 → table of virtual functions (inside the image)
    tableFunction,  // table + 0x20 → the function returning the program (inside the image)
    program,        // what that function returns
    rangeCount,     // program + 0x144
    ranges,         // program + 0x148 → the ranges
    range,          // every range's 24 bytes
    entryBase,      // every range's record + 0x30 → the range's first entry
    task,           // the task address the create natives answer
    pinHandle,      // the handle the pin function writes
    descriptor,     // block + 0x1470 → task pool descriptor
    poolSlots,      // descriptor + 0x1610 → the pool's slots
    slotSize,       // descriptor + 0x161c
    poolSlot,       // every task's pool slot → its record
    taskRecord,     // every task's record
  };
  // What a broken link holds: zero; the address of a page without access (for a link that must
  // point into the image, a page of the image; for the table function, a page outside it, since
  // a reader calls that function without reading it; for a count, a size or a record, the page
  // holding it loses its access); a value that is no address (for a count or a size, one far
  // out of its range; for the pin handle, a handle naming an empty pool slot); random bytes.
  enum class Fault { null, noAccess, garbage, randomBytes };
  // Breaks the link from now until restore(); links already broken stay broken. What the game
  // itself does is unchanged: only what a reader finds is.
  void breakLink(Link link, Fault fault);
  void restore();
  // A page of the game's heap that carries no access (tests).
  std::uintptr_t noAccessPage() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace sim
