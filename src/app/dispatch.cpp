#include "app/dispatch.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/autoload.h"
#include "app/map_io.h"
#include "base/log.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/adopt.h"
#include "editor/edits.h"
#include "editor/pick.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "input/bindings.h"
#include "input/input.h"
#include "storage/settings.h"
#include "ui/menu.h"
#include "ui/menu_tree.h"

namespace qor {
namespace {

// From load to unload.
struct DispatchState {
  // Start pressed while L3 is held redoes. L3's own press put the camera's fast mode on or off;
  // the first redo of a hold takes that back, so the chord changes nothing but the map.
  bool fastTakenBack = false;
};
DispatchState state;

bool clickPressed(ClickSource& source) {
  if (mousePressed(mouseLeft)) {
    source = ClickSource::mouse;
  } else if (keyPressed(keyF)) {
    source = ClickSource::key;
  } else if (padPressed(padA)) {
    source = ClickSource::pad;
  } else {
    return false;
  }
  return true;
}

// Only the game's own objects are taken over or hidden. An autoloaded map's entities are that
// map's (an unload would delete one under the item), and one left behind, or of a big map a Load
// replaced, is the editor's own, waiting to be deleted (under the item, or, undone, given to the
// world for good). One a creation made or is about to receive is given to its item, ghost or map
// when the job script runs. Why the editor leaves `entity` alone, or null when it is the game's.
const char* notTheGames(EntityHandle entity) {
  if (isCreationEntity(entity)) return "that one is still being made: try again in a moment";
  auto among = [entity](const std::vector<EntityHandle>& entities) {
    return std::find(entities.begin(), entities.end(), entity) != entities.end();
  };
  if (among(autoloadState().entities)) {
    return "that belongs to an autoloaded map: load that map to change it (Map File > Load)";
  }
  if (among(leftBehindEntities()) || among(entitiesBeingDeleted())) {
    return "that one was deleted and the game still holds it: it goes soon";
  }
  return nullptr;
}

std::uint32_t takeOverWorldObject(EntityHandle entity) {
  if (const char* why = notTheGames(entity)) {
    notify("%s", why);
    return 0;
  }
  return takeOverEntity(entity);
}

void click(ClickSource source, double now) {
  if (placing()) {
    noteClick(source, now, commitPlacement());
  } else {
    clickSelect(source, now, takeOverWorldObject);
  }
}

// C or Y: more of the hovered item, else of the first selected one, else of the hovered world
// object. True when placing started.
bool copy() {
  const PickResult& hit = pick();
  const MapItem* item = nullptr;
  if (hit.hoverItemId != 0) {
    item = findItem(hit.hoverItemId);
  } else if (!mapDocument().selection.empty()) {
    item = findItem(mapDocument().selection.front());
  } else if (!hit.hoverWorldEntity.isZero()) {
    return copyWorldObject(hit.hoverWorldEntity);
  }
  if (item == nullptr) return false;
  copyToPlace(*item);
  return true;
}

void remove() {
  if (keyHeld(keyShift)) {
    const EntityHandle looked = pick().hoverWorldEntity;
    const char* why = looked.isZero() ? nullptr : notTheGames(looked);
    if (why) {
      notify("%s", why);
    } else {
      hideLookedAtObject();
    }
    return;
  }
  std::vector<std::uint32_t> ids = mapDocument().selection;
  if (ids.empty() && pick().hoverItemId != 0) ids.push_back(pick().hoverItemId);
  deleteItems(ids);
}

void wheel(double now) {
  int steps = wheelSteps();
  if (steps == 0) return;
  if (placing()) {
    placementWheel(steps);
  } else if (!mapDocument().selection.empty()) {
    wheelTurnSelection(now);
  } else {
    setSetting(&Settings::camera_speed, wheelCameraSpeed(settings().camera_speed, steps));
  }
}

}  // namespace

void resetDispatch() { state = DispatchState{}; }

void dispatchInput(double now, float dt) {
  if (keyHeld(keyCtrl)) {
    for (const CtrlShortcut& shortcut : ctrlShortcuts) {
      if (!keyPressed(shortcut.key) || keyHeld(keyShift) != shortcut.shift) continue;
      switch (shortcut.action) {
        case Shortcut::undo:
          undo();
          break;
        case Shortcut::redo:
          redo();
          break;
        case Shortcut::save:
          saveMap();
          break;
      }
      return;  // the rest of the frame's keys wait
    }
  }
  if (keyPressed(keyTab) || (padPressed(padRightStick) && !padHeld(padLeftShoulder))) {
    setRotateMode(!rotateMode());
  }
  if (padPressed(padLeftStick)) {
    setPadFast(!padFast());
    state.fastTakenBack = false;
  }
  // A shoulder can't be the chord's key: held, it turns the selection, an edit that would leave
  // nothing to redo.
  if (padPressed(padStart)) {
    if (padHeld(padLeftStick)) {
      if (!state.fastTakenBack) setPadFast(!padFast());
      state.fastTakenBack = true;
      redo();
    } else {
      undo();
    }
  }
  bool byPad = padPressed(padB);
  if (keyPressed(keyEscape) || byPad) {
    if (placing()) {
      cancelPlacing();
      if (byPad) ui::setMenuVisible(true);  // back at the list the model came from
    } else {
      clearSelection();
    }
  }
  ClickSource source = ClickSource::mouse;
  if (clickPressed(source)) click(source, now);
  if (keyPressed(keyC) || padPressed(padY)) {
    // With the menu out of the way, pad A puts the copy down.
    if (copy() && lastInputWasPad()) ui::setMenuVisible(false);
  }
  if (keyPressed(keyDelete) || padPressed(padX)) remove();
  if (keyPressed(keyG)) snapSelectionToGround(now);
  wheel(now);
  if (placing()) {
    placementKeys(dt, rotateMode(), ui::isMenuVisible());
  } else {
    // A Ctrl+Z held as long as a press lasts would turn the selection with Z after the undo: a
    // new edit, and what could be redone would be gone.
    if (!keyHeld(keyCtrl)) keyboardManipulate(now, dt);
    padManipulate(now, dt, ui::isMenuVisible());
  }
  dragUpdate(now, placing());
}

}  // namespace qor
