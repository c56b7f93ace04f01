#include "editor/undo.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "base/log.h"

namespace qor {
namespace {

// The ids of an open move step. The editor counts ids up from 1, so a bit an id below the limit
// holds them; a select-all burst asks once an item a frame, and hashing each was a good part of
// its cost. An id past the limit (the editor makes none) goes to a hash set.
class IdSet {
 public:
  // Adds `id`; false when it was there.
  bool insert(std::uint32_t id) {
    if (id >= denseLimit) return sparse_.insert(id).second;
    if (id >= dense_.size()) {
      dense_.resize(std::min(std::max<std::size_t>(id + std::size_t{1}, dense_.size() * 2),
                             denseLimit));
    }
    if (dense_[id]) return false;
    dense_[id] = true;
    return true;
  }
  void clear() {
    std::fill(dense_.begin(), dense_.end(), false);
    sparse_.clear();
  }

 private:
  static constexpr std::size_t denseLimit = std::size_t{1} << 24;  // 2 MiB of bits at most
  std::vector<bool> dense_;
  std::unordered_set<std::uint32_t> sparse_;
};

// Lives as long as the map it records; emptied by clearMap, never saved.
struct UndoState {
  std::vector<UndoStep> steps;     // done ones first, then the undone ones, next to redo first
  std::vector<std::size_t> bytes;  // undoStepBytes of each step
  std::size_t done = 0;
  std::size_t totalBytes = 0;
  bool moveStepOpen = false;
  double lastMoveTime = 0;
  IdSet movedIds;  // the ids the open move step holds
  bool toldStepLimit = false;  // the drops past the step bound are logged once a map
};
UndoState state;

std::size_t heapBytes(const std::string& text) {
  // Short names live inside the string itself.
  return text.capacity() > sizeof(std::string) - 1 ? text.capacity() + 1 : 0;
}

void dropOldest() {
  state.totalBytes -= state.bytes.front();
  state.steps.erase(state.steps.begin());
  state.bytes.erase(state.bytes.begin());
  if (state.done > 0) --state.done;
}

void keepBounds() {
  std::size_t dropped = 0;
  bool overBytes = false;
  while (state.steps.size() > 1 &&
         (state.steps.size() > undoLimit || state.totalBytes > undoByteLimit)) {
    overBytes = overBytes || state.totalBytes > undoByteLimit;
    dropOldest();
    ++dropped;
  }
  if (dropped == 0 || (!overBytes && state.toldStepLimit)) return;
  if (!overBytes) state.toldStepLimit = true;
  log("undo: dropped the oldest %zu step%s (the history keeps %zu steps and %zu MiB)", dropped,
      dropped == 1 ? "" : "s", undoLimit, undoByteLimit / (1024 * 1024));
}

}  // namespace

std::size_t undoStepBytes(const UndoStep& step) {
  std::size_t bytes = sizeof(UndoStep) + step.items.capacity() * sizeof(IndexedItem) +
                      step.places.capacity() * sizeof(ItemPlace) +
                      step.flags.capacity() * sizeof(ItemFlags) +
                      step.hides.capacity() * sizeof(IndexedHide);
  for (const IndexedItem& item : step.items) bytes += heapBytes(item.item.model);
  for (const IndexedHide& hide : step.hides) bytes += heapBytes(hide.hide.model);
  return bytes;
}

void pushUndo(UndoStep step) {
  state.moveStepOpen = false;
  while (state.steps.size() > state.done) {
    state.totalBytes -= state.bytes.back();
    state.steps.pop_back();
    state.bytes.pop_back();
  }
  std::size_t bytes = undoStepBytes(step);
  state.steps.push_back(std::move(step));
  state.bytes.push_back(bytes);
  state.totalBytes += bytes;
  state.done = state.steps.size();
  keepBounds();
}

UndoStep* openMoveStep() {
  if (!state.moveStepOpen || state.done == 0 || state.done != state.steps.size()) return nullptr;
  return &state.steps.back();
}

UndoStep& moveStepAt(double now) {
  state.lastMoveTime = now;
  if (UndoStep* open = openMoveStep()) return *open;
  pushUndo(UndoStep{UndoKind::moved, {}, {}, {}, {}});
  state.movedIds.clear();
  state.moveStepOpen = true;
  return state.steps.back();
}

namespace {

// The step's places grew from `before` room: the newest step's bytes count it.
void countGrowth(const UndoStep& step, std::size_t before) {
  if (step.places.capacity() != before && &step == &state.steps.back()) {
    std::size_t grown = (step.places.capacity() - before) * sizeof(ItemPlace);
    state.bytes.back() += grown;
    state.totalBytes += grown;
  }
}

}  // namespace

void noteMoved(UndoStep& step, const MapItem& item) {
  if (!state.movedIds.insert(item.id)) return;
  std::size_t before = step.places.capacity();
  step.places.push_back(ItemPlace{item.id, item.position, item.rotation});
  countGrowth(step, before);
}

void roomForMoved(UndoStep& step, std::size_t count) {
  if (!step.places.empty()) return;
  std::size_t before = step.places.capacity();
  step.places.reserve(count);
  countGrowth(step, before);
}

bool closeMoveStepIfIdle(double now) {
  if (!state.moveStepOpen || now - state.lastMoveTime <= moveBurstSeconds) return false;
  closeMoveStep();
  return true;
}

void closeMoveStep() {
  if (!state.moveStepOpen) return;
  state.moveStepOpen = false;
  state.movedIds.clear();
  // A burst that found nothing to move leaves no step behind.
  if (state.done == state.steps.size() && state.done > 0 && state.steps.back().places.empty()) {
    state.totalBytes -= state.bytes.back();
    state.steps.pop_back();
    state.bytes.pop_back();
    --state.done;
    return;
  }
  keepBounds();
}

bool moveStepOpen() { return state.moveStepOpen; }

UndoStep* stepToUndo() {
  closeMoveStep();
  if (state.done == 0) return nullptr;
  --state.done;
  return &state.steps[state.done];
}

UndoStep* stepToRedo() {
  closeMoveStep();
  if (state.done == state.steps.size()) return nullptr;
  return &state.steps[state.done++];
}

void recountStep(const UndoStep& step) {
  for (std::size_t i = 0; i < state.steps.size(); ++i) {
    if (&state.steps[i] != &step) continue;
    state.totalBytes -= state.bytes[i];
    state.bytes[i] = undoStepBytes(step);
    state.totalBytes += state.bytes[i];
    return;
  }
}

std::vector<const UndoStep*> undoSteps() {
  std::vector<const UndoStep*> steps;
  for (std::size_t i = 0; i < state.done; ++i) steps.push_back(&state.steps[i]);
  return steps;
}

std::vector<const UndoStep*> redoSteps() {
  std::vector<const UndoStep*> steps;
  for (std::size_t i = state.done; i < state.steps.size(); ++i) steps.push_back(&state.steps[i]);
  return steps;
}

std::size_t undoBytes() { return state.totalBytes; }

void clearUndo() { state = UndoState{}; }
void resetUndo() { state = UndoState{}; }

}  // namespace qor
