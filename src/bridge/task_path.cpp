#include "bridge/task_path.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "base/log.h"
#include "base/version.h"
#include "platform/host.h"
#include "platform/natives.h"
#include "platform/os.h"

namespace qor {
namespace {

using Address = std::uintptr_t;

// Offsets into the game's memory, build 1.0.2.1.
constexpr Address ntHeaderOffsetAt = 0x3c;
constexpr Address imageSizeInNtHeader = 0x50;
constexpr Address blockHolder = 0x1478;
constexpr Address blockTaskPool = 0x1470;
constexpr Address tableProgramFunction = 0x20;
constexpr Address programRangeCount = 0x144;
constexpr Address programRanges = 0x148;
constexpr Address rangeBytes = 24;
constexpr Address recordEntryBase = 0x30;
constexpr Address entryBytes = 136;
constexpr Address entryIdentifier = 16;
constexpr Address poolSlots = 0x1610;
constexpr Address poolSlotSize = 0x161c;
constexpr Address taskStatus = 0x12;
constexpr Address taskRefusal = 0x20;
constexpr Address taskEntity = 0x28;
constexpr Address recordBytes = 64;  // a task record's bytes the task path reads
constexpr Address pinFunction = 0x381a110;
constexpr Address releaseFunction = 0x205d410;
constexpr Address codeBytes = 16;  // of a function the task path calls: its first instructions
constexpr std::uint8_t taskFinished = 5;
constexpr int tlsSlots = 128;

// From load to unload; the slot is found again when it stops answering.
struct TaskPathState {
  int scriptSlot = -1;
  Address imageStart = 0;
  Address imageEnd = 0;
  // The last task type found for each kind: a map of props, vehicles and peds asks for all three
  // in turn, and each lookup walks the program's ranges.
  struct FoundType {
    Address program = 0;
    std::uint64_t identifier = 0;
    std::uint32_t index = 0;
  };
  std::array<FoundType, 3> foundTypes;
};
TaskPathState state;

template <typename T>
bool readAt(Address address, T& out) {
  if (!os::readable(address, sizeof(T))) return false;
  os::copyGameMemory(&out, address, sizeof(T));
  return true;
}

bool inImage(Address address) { return address >= state.imageStart && address < state.imageEnd; }

// A game function is called only where the image found holds readable code: another executable
// reporting the same build would otherwise send the call into arbitrary memory.
bool callable(Address function) {
  return inImage(function) && state.imageEnd - function >= codeBytes &&
         os::readable(function, codeBytes);
}

bool findGameImage() {
  if (state.imageEnd != 0) return true;
  Address base = getGameBase();
  if (!os::readable(base, 1024)) return false;
  std::uint32_t ntOffset = 0;
  readAt(base + ntHeaderOffsetAt, ntOffset);
  std::uint32_t size = 0;
  if (!readAt(base + ntOffset + imageSizeInNtHeader, size) || size == 0) return false;
  state.imageStart = base;
  state.imageEnd = base + size;
  return true;
}

Address threadBlock(int slot) {
  auto tls = reinterpret_cast<Address>(os::threadTlsArray());
  Address block = 0;
  if (!tls || !readAt(tls + 8 * static_cast<Address>(slot), block)) return 0;
  return block;
}

// The script program behind one TLS slot, or 0.
Address probeSlot(int slot) {
  Address block = threadBlock(slot), holder = 0, table = 0, function = 0;
  if (!block || !readAt(block + blockHolder, holder) || !holder) return 0;
  if (!readAt(holder, table) || !table || !inImage(table)) return 0;
  if (!readAt(table + tableProgramFunction, function) || !function || !callable(function)) return 0;
  Address program = os::callFunction(function, holder);
  std::uint32_t count = 0;
  Address ranges = 0;
  if (!program || !readAt(program + programRangeCount, count) || count < 1 || count > 64) return 0;
  if (!readAt(program + programRanges, ranges) || !os::readable(ranges, rangeBytes)) return 0;
  return program;
}

Address findScriptProgram() {
  if (state.scriptSlot >= 0) {
    if (Address program = probeSlot(state.scriptSlot)) return program;
  }
  for (int slot = 0; slot < tlsSlots; ++slot) {
    Address program = probeSlot(slot);
    if (!program) continue;
    if (slot != state.scriptSlot) log("spawn: the game's TLS slot is %d (Trovanel assumes 16)", slot);
    state.scriptSlot = slot;
    return program;
  }
  return 0;
}

// The task type's index in the program's ranges; 0 when it is missing (index 0 itself can't be
// told from missing).
std::uint32_t findTaskType(Address program, std::uint64_t identifier, std::size_t kindSlot) {
  TaskPathState::FoundType& found = state.foundTypes[kindSlot];
  if (program == found.program && identifier == found.identifier) return found.index;
  std::uint32_t count = 0;
  Address ranges = 0;
  readAt(program + programRangeCount, count);
  readAt(program + programRanges, ranges);
  for (std::uint32_t i = 0; i < count && i < 64; ++i) {
    Address range = ranges + rangeBytes * i;
    if (!os::readable(range, rangeBytes)) return 0;
    Address record = 0, base = 0;
    std::uint32_t first = 0, end = 0;
    readAt(range, record);
    if (record) readAt(record + recordEntryBase, base);
    readAt(range + 16, first);
    readAt(range + 20, end);
    if (!base || end <= first || end - first > 200000) continue;
    for (std::uint32_t chunk = first; chunk < end; chunk += 1024) {
      std::uint32_t n = std::min<std::uint32_t>(1024, end - chunk);
      Address at = base + entryBytes * (chunk - first);
      if (!os::readable(at, entryBytes * n)) break;
      for (std::uint32_t j = 0; j < n; ++j) {
        std::uint64_t id;
        os::copyGameMemory(&id, at + entryBytes * j + entryIdentifier, 8);
        if (id != identifier) continue;
        found = {program, identifier, chunk + j};
        return found.index;
      }
    }
  }
  return 0;
}

// The pool's slots and slot size through the cached slot's thread block, read once a frame; false
// while a link is missing.
bool taskPool(TaskFrame& frame) {
  if (!frame.poolLooked) {
    frame.poolLooked = true;
    Address block = threadBlock(state.scriptSlot), pool = 0, slots = 0;
    std::uint32_t size = 0;
    if (block && readAt(block + blockTaskPool, pool) && pool && readAt(pool + poolSlots, slots) &&
        readAt(pool + poolSlotSize, size)) {
      frame.poolSlots = slots;
      frame.poolSlotSize = size;
    }
  }
  return frame.poolSlots && frame.poolSlotSize;
}

// The task's record, readable for 64 bytes, or 0 while a link is missing.
Address taskRecord(TaskFrame& frame, std::uint32_t pin) {
  if (!taskPool(frame)) return 0;
  Address slot = frame.poolSlots + static_cast<Address>(frame.poolSlotSize) * ((pin >> 4) & 0xffffff);
  Address word = 0;
  if (!readAt(slot, word)) return 0;
  Address record = word & 0x00ffffffffffffff;
  return os::readable(record, recordBytes) ? record : 0;
}

// A field of a record already found readable for all its bytes.
template <typename T>
T recordField(Address record, Address offset) {
  static_assert(sizeof(T) <= recordBytes);
  T value;
  os::copyGameMemory(&value, record + offset, sizeof(T));
  return value;
}

// The entity a finished task left in its record.
EntityHandle recordEntity(Address record) {
  EntityHandle made;
  made.lo = recordField<std::uint64_t>(record, taskEntity);
  made.hi = recordField<std::uint64_t>(record, taskEntity + 8);
  return made;
}

// The task must be readable and pinned before it is awaited.
bool pinTask(Address task, TaskWait& wait, std::string& error) {
  if (!os::readable(task, recordBytes)) {
    error = "the create native returned no task";
    return false;
  }
  os::callFunction(state.imageStart + pinFunction, reinterpret_cast<Address>(wait.pinRecord), task);
  std::memcpy(&wait.pin, wait.pinRecord, sizeof wait.pin);
  if (wait.pin == 0) {
    error = "couldn't hold the task (pin gave no handle)";
    return false;
  }
  return true;
}

}  // namespace

void resetTaskPath() { state = TaskPathState{}; }

bool taskStart(TaskFrame& frame, ItemKind kind, ModelKey key, Vec4 position,
               float headingRadians, TaskWait& wait, std::string& error) {
  wait = TaskWait{};
  if (getGameVersion() != knownGameBuild) {
    error = std::string("only build ") + knownGameBuildName + " is known";
    return false;
  }
  if (!findGameImage()) {
    error = "game image not found";
    return false;
  }
  if (!frame.functionsLooked) {
    frame.functionsLooked = true;
    frame.functionsCallable =
        callable(state.imageStart + pinFunction) && callable(state.imageStart + releaseFunction);
  }
  if (!frame.functionsCallable) {
    error = "the game's task functions lie outside its image";
    return false;
  }
  if (!frame.programLooked) {
    frame.programLooked = true;
    frame.program = findScriptProgram();
  }
  Address program = frame.program;
  if (!program) {
    error = "no script program found on any TLS slot";
    return false;
  }
  struct TaskKind {
    const char* word;
    std::uint64_t identifier;
    std::size_t slot;  // in the found types
  };
  TaskKind type = kind == ItemKind::vehicle ? TaskKind{"vehicle", 0xb160382e3f59ff92, 1}
                  : kind == ItemKind::ped   ? TaskKind{"ped", 0x50c400f33d4a0d55, 2}
                                            : TaskKind{"object", 0x5a67ca801eb43ec7, 0};
  std::uint32_t index = findTaskType(program, type.identifier, type.slot);
  if (index == 0) {
    error = formatText("this script program has no %s task type", type.word);
    return false;
  }
  std::uint64_t task = kind == ItemKind::vehicle
                           ? natives::taskCreateVehicle(key, position, headingRadians, index)
                       : kind == ItemKind::ped
                           ? natives::taskCreatePed(key, position, headingRadians, index)
                           : natives::taskCreateObject(key, position, index);
  wait.kind = type.word;
  return pinTask(static_cast<Address>(task), wait, error);
}

TaskPoll taskPoll(TaskFrame& frame, TaskWait& wait, EntityHandle& out, std::string& error) {
  assert(wait.pin != 0);
  out = EntityHandle{};
  if (wait.tries >= taskWaitFrames) {
    error = formatText("not done after %d frames", taskWaitFrames);
    log("spawn: %s still running after %d frames (left pinned)", wait.kind, taskWaitFrames);
    return TaskPoll::failed;
  }
  ++wait.tries;
  Address record = taskRecord(frame, wait.pin);
  if (!record || recordField<std::uint8_t>(record, taskStatus) != taskFinished) {
    return TaskPoll::running;
  }
  // Read what the task left before releasing it: the game may reuse the record after.
  auto refusal = recordField<std::uint64_t>(record, taskRefusal);
  EntityHandle made = recordEntity(record);
  Address pinRecord = reinterpret_cast<Address>(wait.pinRecord);
  os::callFunction(state.imageStart + releaseFunction, pinRecord, 0);
  if (refusal != 0) {
    error = "the game refused it";
    return TaskPoll::failed;
  }
  if (made.isZero()) {
    error = "the task finished with no entity";
    return TaskPoll::failed;
  }
  out = made;
  return TaskPoll::made;
}

EntityHandle taskPeek(TaskFrame& frame, const TaskWait& wait) {
  if (wait.pin == 0 || state.scriptSlot < 0) return EntityHandle{};
  Address record = taskRecord(frame, wait.pin);
  if (!record || recordField<std::uint8_t>(record, taskStatus) != taskFinished ||
      recordField<std::uint64_t>(record, taskRefusal) != 0) {
    return EntityHandle{};
  }
  return recordEntity(record);
}

}  // namespace qor
