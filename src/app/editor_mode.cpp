#include "app/editor_mode.h"

#include "base/log.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "input/input.h"
#include "platform/natives.h"
#include "storage/settings.h"
#include "ui/menu.h"
#include "ui/text_entry.h"

namespace qor {
namespace {

// From load to unload.
struct EditorModeState {
  bool open = false;
};
EditorModeState state;

void openEditor() {
  // The flag stays false here, so a caller learns of the refusal only through editorOpen().
  if (natives::playerPed().isZero()) return;
  state.open = true;
  startFlyCamera();
  setRawMouse(true);
  ui::setMenuVisible(true);
  ui::resetMenu();  // the editor always opens on the Main Menu
  if (lastInputWasPad()) {
    notify("on: left stick fly, right stick look, View menu, LB+R3 leaves");
  } else {
    notify("on: WASD fly, mouse look, H menu, %s leaves", editorKeyName(settings().editor_key));
  }
}

void closeEditor() {
  // Left open, the box would keep the keyboard, and the editor key with it, for good.
  closeTextEntry();
  cancelPlacing();
  endDrag();
  setRawMouse(false);
  EntityHandle player = natives::playerPed();
  stopCamera(player);
  if (!player.isZero()) {
    natives::freezeEntity(player, false);
    natives::setEntityVisible(player, true);
    natives::setEntityCollision(player, true, true);
    natives::setEntityInvincible(player, false);
  }
  state.open = false;
  if (mapDocument().dirty) notify("left the editor: unsaved changes (Map File > Save, or Ctrl+S)");
}

}  // namespace

bool editorOpen() { return state.open; }

void resetEditorMode() { state = EditorModeState{}; }

void setEditorOpen(bool wanted) {
  if (wanted == state.open) return;
  if (wanted) {
    openEditor();
  } else {
    closeEditor();
  }
}

}  // namespace qor
