#pragma once
// The undo history: a bounded list of steps, the ones done first and the ones undone (which redo
// brings back) after them. Only the editing interface (editor/edits) records and replays steps;
// each step keeps what its kind changes and no more, so a step can be replayed both ways.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/map_document.h"

namespace qor {

enum class UndoKind : std::int32_t {
  added = 0,    // items came into the map: placed, copied, taken over
  deleted = 1,  // items left it
  moved = 2,    // places changed
  flags = 3,    // frozen, collision, visible, invincible changed
  hidden = 4,   // world objects hidden
  shown = 5,    // hidden world objects shown again
  joined = 6,   // another map's items and hides joined this one
};

struct ItemPlace {
  std::uint32_t id = 0;
  Vec4 position;
  Vec4 rotation;
};

struct ItemFlags {
  std::uint32_t id = 0;
  std::uint8_t frozen = 1;
  std::uint8_t collision = 1;
  std::uint8_t visible = 1;
  std::uint8_t invincible = 0;
};

struct IndexedHide {
  std::size_t index = 0;  // its place in hiddenObjects
  HiddenObject hide;
};

struct UndoStep {
  UndoKind kind = UndoKind::moved;
  // added and deleted: the items in the order the operation visited them, with the places they
  // have in the map (added: where they went; deleted: where they were). An added item taken over
  // from the world keeps its entity, so redo can take the same object over again; otherwise the
  // entity is zero.
  std::vector<IndexedItem> items;
  // moved: the places to put back; flags: the flags to put back. Replaying a step swaps in what
  // the items have now, so the same step replays the other way next time.
  std::vector<ItemPlace> places;
  std::vector<ItemFlags> flags;
  // hidden, shown and joined: the hides with their places. added: the stand-ins lifted when
  // undoing it gave a world object back.
  std::vector<IndexedHide> hides;
};

inline constexpr std::size_t undoLimit = 200;                    // steps, undone ones included
inline constexpr std::size_t undoByteLimit = 64u * 1024 * 1024;  // all steps together
// A move this long after the last one starts a step of its own.
inline constexpr double moveBurstSeconds = 0.4;

// The memory a step holds, as the history counts it against undoByteLimit.
std::size_t undoStepBytes(const UndoStep& step);

// Appends a step after the ones done, dropping what could be redone, and then the oldest steps
// beyond either bound (with one log line). Ends an open move step.
void pushUndo(UndoStep step);

// The move step of a burst: the newest step while it is open, else none. Recording into it goes
// through noteMoved.
UndoStep* openMoveStep();
// Opens a move step holding nothing yet (pushed as any step), or keeps the open one; `now` is the
// time of the move, which the burst is timed from.
UndoStep& moveStepAt(double now);
// Adds the place an item had before the burst touched it, once per id and burst.
void noteMoved(UndoStep& step, const MapItem& item);
// Room for the places of `count` items in a move step that holds none yet: the first frame of a
// select-all burst notes every item, and growing step by step copied them over and over.
void roomForMoved(UndoStep& step, std::size_t count);
// Ends an open move step once `now` is more than 0.4 s after the last move; true when it ended one.
bool closeMoveStepIfIdle(double now);
// Ends an open move step at once (each snap to ground is its own step).
void closeMoveStep();
bool moveStepOpen();

// The step undo would replay, taken off the done steps; null with none. It stays in the history
// as the first step redo would replay, once the caller has swapped in the other direction.
UndoStep* stepToUndo();
// The step redo would replay, moved back to the done steps; null with none.
UndoStep* stepToRedo();
// After replaying a step the caller changed what it holds: counted anew.
void recountStep(const UndoStep& step);

// Steps done, oldest first, then those undone, the next to redo first (tests, the monkey, the
// benchmarks).
std::vector<const UndoStep*> undoSteps();
std::vector<const UndoStep*> redoSteps();
std::size_t undoBytes();

// Empties the history and ends an open move step (clearMap).
void clearUndo();
void resetUndo();

}  // namespace qor
