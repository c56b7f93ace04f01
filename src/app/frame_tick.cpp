#include "app/frame_tick.h"

#include "app/autoload.h"
#include "app/dispatch.h"
#include "app/editor_mode.h"
#include "app/map_io.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "editor/pick.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "input/bindings.h"
#include "input/input.h"
#include "overlay/overlay.h"
#include "platform/host.h"
#include "platform/natives.h"
#include "storage/file_work.h"
#include "storage/settings.h"
#include "ui/menu.h"
#include "ui/menu_draw.h"
#include "ui/menu_tree.h"
#include "ui/model_browser.h"
#include "ui/text_entry.h"

namespace qor {
namespace {

// From load to unload.
struct FrameTickState {
  bool autoloadDone = false;  // set on the first frame with a player, when the start-up maps load
};
FrameTickState state;

bool togglePressed() {
  if (textEntryOpen()) return false;
  return keyPressed(editorKeyCode(settings().editor_key)) ||
         (padHeld(padLeftShoulder) && padPressed(padRightStick));
}

}  // namespace

void resetFrameTick() { state = FrameTickState{}; }

namespace {

// The open editor's frame.
void openEditorFrame(EntityHandle player, double now, float dt) {
  blockGameInput(3);
  // The game would otherwise unfreeze, show or hurt the character again.
  natives::freezeEntity(player, true);
  natives::setEntityVisible(player, false);
  natives::setEntityInvincible(player, true);
  ui::drawMenu();  // first: the presses it uses are consumed, and nothing below sees them
  bool entry = textEntryOpen();
  if (!entry) updateFlyCamera(dt, ui::isMenuVisible());
  cameraFrame(now);
  // The ray passes through the ghost while placing, and through the dragged item.
  EntityHandle ignore = placing() ? placement().previewEntity : EntityHandle{};
  if (dragging()) ignore = dragPickIgnore();
  pickAtCrosshair(ignore, dragging());
  if (!entry) dispatchInput(now, dt);
  closeMoveStepIfIdle(now);
  ui::refreshCurrentPage();  // a page showing the map shows what this frame's edits made of it
  updatePreview();
  ui::modelBrowserTick(now);
  drawOverlay();  // last, text entry or not: it shows the frame's outcome
}

}  // namespace

void editorTick(double now, float dt) {
  EntityHandle player = natives::playerPed();
  if (!state.autoloadDone && !player.isZero() && natives::entityExists(player)) {
    state.autoloadDone = true;
    autoloadMaps();
    startAutosave(now);
  }
  autoloadTick();
  mapIoTick(now);
  autosaveTick(now);
  retryLeftBehind(now);
  if (togglePressed()) setEditorOpen(!editorOpen());
  if (editorOpen() && player.isZero()) setEditorOpen(false);
  if (editorOpen()) openEditorFrame(player, now, dt);
  // Last: what a worker finished (a big map put in, say) costs a frame of its own share, and
  // whatever that changes (the pick's index of the items) is redone in the next one.
  fileWorkTick();
}

}  // namespace qor
