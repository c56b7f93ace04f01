/*
 * Carries a create request from a free slot to a spawned entity or a refusal, then recycles the
 * slot. The Slot structs hold the true state; publish copies it into the memory that readers see,
 * so a change shows only once publish has run. Configured faults spoil those published bytes, or
 * the handles and pointers given out, and leave the slots themselves intact. Slot 0 is never used,
 * which lets index 0 mean "none" throughout.
 */
#include <algorithm>

#include "world/game_memory_state.h"
#include "world/world.h"

// The task pool: tasks made by the create natives, stepped once a frame, pinned and released
// through the game's functions in the image.

namespace sim {

using namespace layout;

// The pool slot and record of one index as a reader finds them.
void GameMemory::State::publish(std::uint32_t index) {
  // A dead slot still shows its generation, but with word and live flag 0, and its record is left
  // untouched.
  const Slot& s = pool[index];
  std::uintptr_t at = poolSlots + index * poolSlotBytes;
  std::uint64_t word = 0;
  if (s.live) {
    word = poolSlotTag | s.task.record;
    if (const Fault* f = fault(Link::poolSlot)) {
      word = *f == Fault::null       ? 0
             : *f == Fault::noAccess ? poolSlotTag | noAccess
             : *f == Fault::garbage  ? poolSlotTag | (notAnAddress & addressBits)
                                     : random();
    }
  }
  put<std::uint64_t>(at, word);
  put<std::uint32_t>(at + 8, s.generation);
  put<std::uint32_t>(at + 12, s.live ? 1 : 0);

  // Under noAccess the record must not be written at all. The other faults replace its contents
  // and return, so no true field shows through.
  const Fault* f = fault(Link::taskRecord);
  if (!s.live || (f && *f == Fault::noAccess)) return;
  std::uintptr_t record = recordAt(index);
  if (f) {
    if (*f == Fault::null) std::memset(reinterpret_cast<void*>(record), 0, taskRecordBytes);
    if (*f == Fault::garbage) std::memset(reinterpret_cast<void*>(record), 0xdb, taskRecordBytes);
    if (*f == Fault::randomBytes) randomFill(record, taskRecordBytes);
    return;
  }
  put<std::uint64_t>(record, taskTypeOf(s.task.kind));
  put<std::uint32_t>(record + 0x08, index);
  put<std::uint32_t>(record + 0x0c, s.generation);
  put<std::uint16_t>(record + 0x10, static_cast<std::uint16_t>(kindIndex(s.task.kind)));
  put<std::uint8_t>(record + 0x12, s.task.status);
  // Capped to fit the byte: 300 pins show as 255, where a plain cast would show 44.
  put<std::uint8_t>(record + 0x13, static_cast<std::uint8_t>(std::min(s.task.pins, 255)));
  put<std::uint32_t>(record + 0x14, static_cast<std::uint32_t>(s.framesLeft));
  put<std::uint64_t>(record + 0x18, s.task.model);
  put<std::uint64_t>(record + 0x20, s.task.refusal);
  put<std::uint64_t>(record + 0x28, s.task.entity.lo);
  put<std::uint64_t>(record + 0x30, s.task.entity.hi);
  put<Vec4>(record + 0x38, s.task.position);
  put<float>(record + 0x48, s.task.heading);
}

// Changes the slot only; both callers publish afterwards. finishedStep lets step keep the task
// until a later step.
void GameMemory::State::finish(std::uint32_t index) {
  Slot& s = pool[index];
  s.task.status = taskFinished;
  s.finishedStep = steps;
  switch (s.outcome) {
    case TaskOutcome::entity:
      s.task.entity = world.spawn(s.task.kind, s.task.model, s.task.position, s.task.heading);
      break;
    case TaskOutcome::refused:
      s.task.refusal = s.refusalOnFinish;
      break;
    case TaskOutcome::noEntity:
    case TaskOutcome::neverFinishes:
      break;
  }
}

// The record goes back to the pool: scribbled over, so a late reader finds no finished task.
void GameMemory::State::free(std::uint32_t index) {
  Slot& s = pool[index];
  s.live = false;
  liveIndexes.erase(index);
  s.task = Task{};
  // Four bits, so 15 wraps to 0. The change makes a handle from the slot's last use fail the
  // comparison in releaseFunction.
  s.generation = static_cast<std::uint8_t>((s.generation + 1) & 0xf);
  const Fault* f = fault(Link::taskRecord);
  if (!f || *f != Fault::noAccess) {
    std::memset(reinterpret_cast<void*>(recordAt(index)), 0xdd, taskRecordBytes);
  }
  // With live already false, publish clears the slot's word and leaves the 0xdd bytes in the
  // record.
  publish(index);
}

namespace layout {

// Finds the live slot whose record address is `task`, adds a pin and fills the caller's 32-byte
// record. An unknown task, or the null fault, pins nothing and leaves handle, task and descriptor
// 0. The other faults do pin but hand back a wrong handle.
std::uintptr_t pinFunction(std::uintptr_t record, std::uintptr_t task, GameMemory::State* s) {
  if (record == 0) s->world.fault("the game's pin function was given no record to fill");
  ++s->pinCalls;
  std::uint32_t handle = 0;
  std::uint32_t index = 0;
  for (std::uint32_t i : s->liveIndexes) {
    if (s->pool[i].task.record == task) index = i;
  }
  const GameMemory::Fault* f = s->fault(GameMemory::Link::pinHandle);
  if (index != 0 && !(f && *f == GameMemory::Fault::null)) {
    ++s->pool[index].task.pins;
    s->publish(index);
    handle = s->handleOf(index);
    if (f && *f == GameMemory::Fault::noAccess) {
      handle = (GameMemory::poolCapacity + 1) << 4 | handleLowBits;  // past the pool's last page
    } else if (f && *f == GameMemory::Fault::garbage) {
      handle = handleLowBits;  // slot 0, which is never handed out
    } else if (f && *f == GameMemory::Fault::randomBytes) {
      // The low bit keeps the random handle from being 0, which would read as a failed pin.
      handle = static_cast<std::uint32_t>(s->random()) | 1;
    }
  }
  put<std::uint32_t>(record, handle);
  put<std::uint32_t>(record + 4, 0);
  put<std::uint64_t>(record + 8, handle ? task : 0);
  put<std::uint64_t>(record + 16, handle ? s->descriptor : 0);
  put<std::uint64_t>(record + 24, 0);
  return record;
}

std::uintptr_t releaseFunction(std::uintptr_t record, std::uintptr_t zero, GameMemory::State* s) {
  if (record == 0) s->world.fault("the game's release function was given no record");
  if (zero != 0) s->world.fault("the game's release function takes 0 as its second argument");
  ++s->releaseCalls;
  std::uint32_t handle = get<std::uint32_t>(record);
  std::uint32_t index = (handle >> 4) & 0xffffff;
  // The range check comes first because it guards the pool accesses after it. Handle 0x25, for
  // example, means index 2 with low bits 5.
  bool known = index >= 1 && index <= GameMemory::poolCapacity && s->pool[index].live &&
               s->pool[index].task.pins > 0 && s->handleOf(index) == handle;
  if (!known) {
    ++s->stray;
    return 0;
  }
  // The record stays as it is until the game's next step frees it: a reader takes the refusal
  // word and the entity out after the release.
  --s->pool[index].task.pins;
  s->publish(index);
  // A second release of the same record now finds index 0 and counts as stray.
  put<std::uint32_t>(record, 0);
  return 0;
}

}  // namespace layout

// Applies to tasks created from now on, since createTask copies the value into the slot; the
// outcome below works the same way.
void GameMemory::setTaskFrames(int frames) { state_->taskFrames = std::max(frames, 0); }
void GameMemory::setTaskOutcome(TaskOutcome outcome) { state_->outcome = outcome; }

std::uintptr_t GameMemory::createTask(const TaskRequest& request) {
  State& s = *state_;
  std::uint32_t index = 0;
  for (std::uint32_t tried = 0; tried < poolCapacity && index == 0; ++tried) {
    // Searches round the ring of 1 to poolCapacity, starting at nextIndex, which must be at least
    // 1. From the last slot, the next try is slot 1.
    std::uint32_t i = (s.nextIndex + tried - 1) % poolCapacity + 1;
    if (!s.pool[i].live) index = i;
  }
  if (index == 0) return 0;
  s.nextIndex = index % poolCapacity + 1;
  ++s.created;

  State::Slot& slot = s.pool[index];
  slot.live = true;
  s.liveIndexes.insert(index);
  slot.task = Task{};
  slot.task.record = s.recordAt(index);
  slot.task.poolIndex = index;
  slot.task.kind = request.kind;
  slot.task.model = request.model;
  slot.task.position = request.position;
  slot.task.heading = request.heading;
  slot.task.status = taskQueued;
  slot.framesLeft = s.taskFrames;
  slot.outcome = s.outcome;
  slot.refusalOnFinish = refusedByGame;
  int k = kindIndex(request.kind);
  // A wrong type index overrides whatever outcome was set, even neverFinishes; the refusal still
  // waits out the task's frames.
  if (!s.hasType(k) || request.typeIndex != s.typeIndex(k)) {
    slot.outcome = TaskOutcome::refused;
    slot.refusalOnFinish = refusedWrongType;
  }
  // With 0 frames the task is already finished when first published.
  if (slot.framesLeft == 0 && slot.outcome != TaskOutcome::neverFinishes) s.finish(index);
  s.publish(index);
  return s.pointer(Link::task, slot.task.record, s.noAccess);
}

void GameMemory::step() {
  State& s = *state_;
  ++s.steps;
  for (auto it = s.liveIndexes.begin(); it != s.liveIndexes.end();) {
    const std::uint32_t i = *it++;  // freeing i takes it out of the list
    State::Slot& slot = s.pool[i];
    // Finished and held by nobody (never pinned, or released): freed a step after it finished.
    if (slot.task.status == taskFinished) {
      if (slot.task.pins == 0 && slot.finishedStep < s.steps) s.free(i);
      continue;
    }
    slot.task.status = taskRunning;
    // A task given 3 frames finishes on the third step. One that never finishes skips the
    // countdown and stays running.
    if (slot.outcome != TaskOutcome::neverFinishes && --slot.framesLeft <= 0) {
      slot.framesLeft = 0;
      s.finish(i);
    }
    s.publish(i);
  }
}

// Copies of the true tasks in index order, including finished ones not yet freed.
std::vector<GameMemory::Task> GameMemory::tasks() const {
  std::vector<Task> out;
  for (const State::Slot& slot : state_->pool) {
    if (slot.live) out.push_back(slot.task);
  }
  return out;
}

// A request turned away by a full pool isn't counted here, whereas the pin and release counts
// include calls that failed.
std::uint64_t GameMemory::tasksCreated() const { return state_->created; }
std::uint64_t GameMemory::pinCalls() const { return state_->pinCalls; }
std::uint64_t GameMemory::releaseCalls() const { return state_->releaseCalls; }
std::uint64_t GameMemory::strayReleases() const { return state_->stray; }

}  // namespace sim
