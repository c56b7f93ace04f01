#include "app/dispatch.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "app/map_io.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/adopt.h"
#include "editor/pick.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "input/bindings.h"
#include "input/input.h"
#include "storage/settings.h"

namespace qor {
namespace {

// The menu doesn't exist yet: every rule that reads it sees it hidden.
constexpr bool menuVisible = false;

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

void click(ClickSource source, double now) {
  if (placing()) {
    noteClick(source, now, commitPlacement());
  } else {
    clickSelect(source, now, takeOverEntity);
  }
}

// C or Y: more of the hovered item, else of the first selected one, else of the hovered world object.
void copy() {
  const PickResult& hit = pick();
  if (hit.hoverItemId != 0) {
    if (const MapItem* item = findItem(hit.hoverItemId)) copyToPlace(*item);
  } else if (!mapDocument().selection.empty()) {
    if (const MapItem* item = findItem(mapDocument().selection.front())) copyToPlace(*item);
  } else if (!hit.hoverWorldEntity.isZero()) {
    copyWorldObject(hit.hoverWorldEntity);
  }
}

void remove() {
  if (keyHeld(keyShift)) {
    hideLookedAtObject();
    return;
  }
  std::vector<std::uint32_t> ids = mapDocument().selection;
  if (ids.empty() && pick().hoverItemId != 0) ids.push_back(pick().hoverItemId);
  if (!ids.empty()) deleteItems(std::move(ids));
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

void dispatchInput(double now, float dt) {
  if (keyHeld(keyCtrl)) {
    if (keyPressed(keyZ)) {
      undo();
      return;
    }
    if (keyPressed(keyS)) {
      saveMap();
      return;
    }
  }
  if (keyPressed(keyTab) || (padPressed(padRightStick) && !padHeld(padLeftShoulder))) {
    setRotateMode(!rotateMode());
  }
  if (padPressed(padLeftStick)) setPadFast(!padFast());
  if (padPressed(padStart)) undo();
  if (keyPressed(keyEscape) || padPressed(padB)) {
    if (placing()) {
      cancelPlacing();  // B shows the menu again here, once there is one
    } else if (!mapDocument().selection.empty()) {
      clearSelection();
    }
  }
  ClickSource source = ClickSource::mouse;
  if (clickPressed(source)) click(source, now);
  if (keyPressed(keyC) || padPressed(padY)) copy();
  if (keyPressed(keyDelete) || padPressed(padX)) remove();
  if (keyPressed(keyG) && !mapDocument().selection.empty()) snapToGround(now);
  wheel(now);
  if (placing()) {
    placementKeys(dt, rotateMode(), menuVisible);
  } else {
    keyboardManipulate(now, dt);
    padManipulate(now, dt, menuVisible);
  }
  dragUpdate(now, placing());
}

}  // namespace qor
