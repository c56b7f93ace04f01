#pragma once
// The undo history: a bounded stack of steps, each holding full copies of the items as they were.
// Undoing the newest step removes what was added, brings back what was deleted, or puts back the
// old values of what was moved. Moves in quick succession join one step. There is no redo.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/map_document.h"

namespace qor {

enum class UndoKind : std::int32_t { added = 0, deleted = 1, moved = 2 };

struct UndoStep {
  UndoKind kind = UndoKind::moved;  // any value but added and deleted is handled as moved
  // In the order the operation visited them. added: the new items (entity may be zero); deleted:
  // the items as they were, entity zeroed; moved: the items before the change.
  std::vector<MapItem> items;
};

inline constexpr std::size_t undoLimit = 200;
// A move this long after the last one starts a step of its own.
inline constexpr double moveBurstSeconds = 0.4;

// Appends the step, dropping the oldest past 200, and marks the map dirty.
void pushUndo(UndoStep step);

// Before every change of position or rotation of the selected items, with the clock time: the
// first of a burst records the selected items (selection order) as a moved step; the rest join it.
void recordMove(double now);

// Ends an open move step once `now` is more than 0.4 s after the last recorded move; true when it
// ended one now.
bool closeMoveStepIfIdle(double now);
// Ends an open move step at once (each snap to ground is its own step).
void closeMoveStep();
bool moveStepOpen();
double lastMoveTime();

// Ctrl+Z: undoes the newest step and says what it did; "nothing to undo" on an empty stack.
void undo();

// Steps held, oldest first (tests, the memory benchmark).
const std::vector<UndoStep>& undoSteps();

// Empties the stack and ends an open move step (clearMap).
void clearUndo();
void resetUndo();

}  // namespace qor
