#include "editor/undo.h"

#include <cmath>
#include <optional>
#include <utility>

#include "base/log.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "editor/map_edits.h"
#include "platform/natives.h"

namespace qor {
namespace {

// Lives as long as the map it records; emptied by clearMap, never saved.
struct UndoState {
  std::vector<UndoStep> steps;  // newest last
  bool moveStepOpen = false;
  double lastMoveTime = 0;
};
UndoState state;

// The hide that stands in for a deleted adopted prop: radius 0.3 at its home position.
constexpr float adoptedHideRadius = 0.3f;
constexpr float samePlace = 0.01f;

float distance(Vec4 a, Vec4 b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// A world object taken over goes back to the world where it stood, as the game had it.
void giveBack(const MapItem& recorded, EntityHandle entity) {
  natives::setEntityPosition(entity, recorded.homePosition);
  setEntityRotation(entity, recorded.rotation.x, recorded.rotation.y, recorded.rotation.z);
  natives::freezeEntity(entity, false);
  natives::setEntityInvincible(entity, false);
  natives::setEntityCanBeDamaged(entity, true);
  while (takeItem(recorded.id)) {
  }
}

void undoAdded(const UndoStep& step) {
  for (const MapItem& recorded : step.items) {
    const MapItem* current = findItem(recorded.id);
    if (!current) {
      addCancelled(recorded.id);  // its creation job hasn't run yet
    } else if (!recorded.adopted || !entityAlive(current->entity) ||
               !(current->entity == recorded.entity)) {
      // Only the object taken over goes back to the world; one the editor made again for the
      // item (its delete undone) is the editor's, deleted as any.
      removeItem(recorded.id);
    } else {
      giveBack(recorded, current->entity);
    }
  }
  notify("undo: removed %zu", step.items.size());
}

void showAdoptedPropAgain(const MapItem& recorded) {
  const std::vector<HiddenObject>& hides = mapDocument().hiddenObjects;
  for (std::size_t i = 0; i < hides.size(); ++i) {
    const HiddenObject& hide = hides[i];
    if (hide.key == recorded.key && hide.radius == adoptedHideRadius &&
        distance(hide.position, recorded.homePosition) < samePlace) {
      natives::unhideWorldModel(hide.position, hide.radius, hide.key);
      eraseHiddenObject(i);
      return;
    }
  }
}

void undoDeleted(const UndoStep& step) {
  for (const MapItem& recorded : step.items) {
    if (recorded.adopted && recorded.kind == ItemKind::prop) showAdoptedPropAgain(recorded);
    // In the map at once with its old id, so whatever writes or lists the map right after holds
    // it; its entity follows.
    queueRestore(recorded);
  }
  notify("undo: brought back %zu", step.items.size());
}

void undoMoved(const UndoStep& step) {
  for (const MapItem& recorded : step.items) {
    MapItem* current = findItem(recorded.id);
    if (!current) continue;
    EntityHandle entity = current->entity;
    *current = recorded;
    current->entity = entity;
    applyItem(*current);
  }
  notify("undo: moved back %zu", step.items.size());
}

}  // namespace

void pushUndo(UndoStep step) {
  state.steps.push_back(std::move(step));
  if (state.steps.size() > undoLimit) state.steps.erase(state.steps.begin());
  markDirty();
}

void recordMove(double now) {
  state.lastMoveTime = now;
  markDirty();
  if (state.moveStepOpen) return;
  UndoStep step{UndoKind::moved, {}};
  step.items.reserve(mapDocument().selection.size());
  for (std::uint32_t id : mapDocument().selection) {
    if (const MapItem* item = findItem(id)) step.items.push_back(*item);
  }
  if (step.items.empty()) return;
  pushUndo(std::move(step));
  state.moveStepOpen = true;
}

bool closeMoveStepIfIdle(double now) {
  if (!state.moveStepOpen || now - state.lastMoveTime <= moveBurstSeconds) return false;
  state.moveStepOpen = false;
  return true;
}

void closeMoveStep() { state.moveStepOpen = false; }
bool moveStepOpen() { return state.moveStepOpen; }
double lastMoveTime() { return state.lastMoveTime; }

void undo() {
  state.moveStepOpen = false;
  if (state.steps.empty()) {
    notify("nothing to undo");
    return;
  }
  UndoStep step = std::move(state.steps.back());
  state.steps.pop_back();
  switch (step.kind) {
    case UndoKind::added:
      undoAdded(step);
      break;
    case UndoKind::deleted:
      undoDeleted(step);
      break;
    case UndoKind::moved:
    default:
      undoMoved(step);
      break;
  }
  markDirty();
}

const std::vector<UndoStep>& undoSteps() { return state.steps; }

void clearUndo() {
  state.steps.clear();
  state.moveStepOpen = false;
}

void resetUndo() { state = UndoState{}; }

}  // namespace qor
