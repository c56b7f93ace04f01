/*
 * Builds the menu rows for whatever is selected in the map document. The builder picks between an
 * empty, a one-item and a several-items layout; the last two also get the shared commands. With
 * one item, its place, turn and flags are copied into static buffers that the rows point at, and
 * each change goes from the buffers back to the document through the edit functions. Callbacks
 * keep the item's id and look it up again when they run, because the item may be gone by then.
 */
#include "ui/selection_page.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/world_extent.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/edits.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "editor/snap.h"
#include "input/input.h"
#include "platform/game_types.h"
#include "storage/favourites.h"
#include "storage/numbers.h"
#include "storage/settings.h"
#include "ui/map_pages.h"
#include "ui/text_entry.h"

namespace qor::ui {
namespace {

// From load to unload. The rows of the one-item page edit these; every build with one item
// selected refills them from that item.
struct SelectionPageState {
  float editPosX = 0;
  float editPosY = 0;
  float editPosZ = 0;
  float editPitch = 0;
  float editRoll = 0;
  float editYaw = 0;
  bool editFrozen = false;
  bool editCollision = false;
  bool editVisible = false;
  bool editInvincible = false;
};
// The one-item rows hold pointers to these fields, so the object must outlive each page built from
// it; that is why it is static and not local to the builder.
SelectionPageState state;

constexpr const char* positionFormat = "%.2f";
constexpr const char* angleFormat = "%.1f\xC2\xB0";  // a degree sign, UTF-8

// The first selected id's item, or null once the selection is empty or that item is gone.
const MapItem* primaryItem() {
  // Selection and items are separate lists, so an id can be selected with no item behind it.
  // Callers have to handle null in both cases.
  const std::vector<std::uint32_t>& selection = mapDocument().selection;
  return selection.empty() ? nullptr : findItem(selection.front());
}

// Each change through the page is an undo step of its own, never joined by the next.
void writePosition(std::uint32_t id, Vec4 position) {
  if (const MapItem* item = findItem(id)) setItemPlace(id, position, item->rotation);
}

// Pitch, roll and yaw go into x, y and z, the same order addOneItemRows reads them in; change both
// together. The position comes from the document, not from the buffers, so a turn can't move the
// item.
void writeRotation(std::uint32_t id) {
  if (const MapItem* item = findItem(id)) {
    setItemPlace(id, item->position, Vec4{state.editPitch, state.editRoll, state.editYaw, 0});
  }
}

void writeFlags(std::uint32_t id) {
  setItemFlags(id, FlagValues{state.editFrozen, state.editCollision, state.editVisible,
                              state.editInvincible});
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// "x y z" read as scanf's "%f %f %f" reads it, in the C locale's form: three numbers with blanks
// between, anything after the third ignored. None unless all three read and are finite.
std::optional<Vec4> readPosition(std::string_view text) {
  // For example "1 +2.5 -3 abc" gives (1, 2.5, -3), while "1,2,3" gives nothing because the comma
  // stops the second number. Text that ends early fails too, since from_chars reports an error on
  // an empty range.
  float values[3] = {};
  const char* at = text.data();
  const char* last = at + text.size();
  for (float& value : values) {
    while (at != last && blank(*at)) ++at;
    if (at != last && *at == '+') ++at;  // from_chars takes only a minus
    double number = 0;
    auto [end, error] = std::from_chars(at, last, number, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which come back without an error, so they are
    // refused here.
    if (error != std::errc() || !std::isfinite(number)) return std::nullopt;
    value = narrowToFloat(number);
    // Tested again after narrowing: 1e39 is finite as a double but lies beyond the range of a
    // float.
    if (!std::isfinite(value)) return std::nullopt;
    at = end;
  }
  return Vec4{values[0], values[1], values[2], 0};
}

// Runs in a later frame than the one that opened the box, so the item is looked up again. Text
// that doesn't read as a position changes nothing.
void takeTypedPosition(std::uint32_t id, const std::string& text) {
  std::optional<Vec4> position = readPosition(text);
  if (!position || findItem(id) == nullptr) return;
  writePosition(id, *position);
}

// The box starts with the current position to two decimals, in the form readPosition takes, so a
// single coordinate can be edited in place.
void openPositionEntry(std::uint32_t id) {
  const MapItem* item = findItem(id);
  if (item == nullptr) return;
  std::string initial = fixedText(item->position.x, 2) + " " + fixedText(item->position.y, 2) +
                        " " + fixedText(item->position.z, 2);
  openTextEntry("Position X Y Z:", std::move(initial),
                [id](const std::string& text) { takeTypedPosition(id, text); });
}

void setSelectedFrozen(bool frozen) { setItemsFrozen(mapDocument().selection, frozen); }

void flyCameraToPrimary() {
  if (const MapItem* item = primaryItem()) goToItem(*item);
}

// Copies only the first selected item, even when several are selected.
void copyPrimary() {
  const MapItem* item = primaryItem();
  if (item == nullptr) return;
  copyToPlace(*item);
  // With the menu out of the way, pad A puts the copy down.
  if (lastInputWasPad()) setMenuVisible(false);
}

void addNothingSelectedRows(Page& page) {
  page.addInfo("Nothing selected",
               "Look at something you placed and click (or press F). Shift+click adds to the "
               "selection.",
               nullptr)
      .addAction("Select Everything", "Select every item of this map.", selectAll);
}

// The buffers must be filled before the rows are used, because an edit writes whole groups:
// changing X also writes the buffered Y and Z, and switching one flag writes all four.
void addOneItemRows(Page& page, const MapItem& item) {
  std::uint32_t id = item.id;
  state.editPosX = item.position.x;
  state.editPosY = item.position.y;
  state.editPosZ = item.position.z;
  state.editPitch = item.rotation.x;
  state.editRoll = item.rotation.y;
  state.editYaw = item.rotation.z;
  state.editFrozen = item.frozen != 0;
  state.editCollision = item.collision != 0;
  state.editVisible = item.visible != 0;
  state.editInvincible = item.invincible != 0;
  // With snapping off the step is 0, which would leave Left / Right without effect, so a fallback
  // step is used. Both steps are read once per build.
  float grid = currentGridStep() > 0 ? currentGridStep() : gridStepWhenOff;
  float angle = currentAngleStep() > 0 ? currentAngleStep() : angleStepWhenOff;
  auto position = [id] {
    writePosition(id, Vec4{state.editPosX, state.editPosY, state.editPosZ, 0});
  };
  auto rotation = [id] { writeRotation(id); };
  auto flags = [id] { writeFlags(id); };
  page.addInfo("Model", "", [id] {
        // Looked up each time the text is asked for; it turns empty once the item is gone.
        const MapItem* shown = findItem(id);
        return shown != nullptr ? shown->model : std::string();
      })
      .addFloat("Position X", &state.editPosX, -worldEdge, worldEdge, grid, positionFormat,
                "Left / Right moves it along the world X axis.", position)
      .addFloat("Position Y", &state.editPosY, -worldEdge, worldEdge, grid, positionFormat,
                "Left / Right moves it along the world Y axis.", position)
      .addFloat("Position Z", &state.editPosZ, worldBottom, worldTop, grid, positionFormat,
                "Left / Right moves it up and down.", position)
      .addFloat("Pitch", &state.editPitch, -180, 180, angle, angleFormat, "Tilt forward / back.",
                rotation)
      .addFloat("Roll", &state.editRoll, -180, 180, angle, angleFormat, "Tilt sideways.", rotation)
      .addFloat("Yaw", &state.editYaw, -180, 180, angle, angleFormat, "Turn.", rotation)
      .addAction("Type Exact Position...", "Type X Y Z with spaces between.",
                 [id] { openPositionEntry(id); })
      .addToggle("Frozen", &state.editFrozen,
                 "On: stays exactly where you put it. Off: physics (falls, can be knocked over).",
                 flags)
      .addToggle("Collision", &state.editCollision, "Off: you and cars pass through it.", flags)
      .addToggle("Visible", &state.editVisible,
                 "Off: invisible but still solid (an invisible wall or ramp).", flags)
      .addToggle("Invincible", &state.editInvincible, "Can't be damaged or destroyed.", flags);
}

// The count and both commands read the selection when they run, not as it was at the build.
void addSeveralItemsRows(Page& page) {
  page.addInfo("Selected", "",
               [] { return formatText("%zu items", mapDocument().selection.size()); })
      .addAction("Freeze All", "Every selected item stays where it is.",
                 [] { setSelectedFrozen(true); })
      .addAction("Unfreeze All", "Physics on for every selected item.",
                 [] { setSelectedFrozen(false); });
}

// Shared by the one-item and several-items layouts. Copy, Add To Favourites and Fly Camera act on
// the first selected item only, while Delete passes on the whole selection.
void addCommonRows(Page& page) {
  page.addAction("Snap To Ground", "Stand it level on the ground below. Key: G.",
                 [] { snapSelectionToGround(clockSeconds()); })
      .addAction("Copy", "Pick up a copy of it to place (same rotation). Key: C.", copyPrimary)
      .addAction("Duplicate In Place",
                 "A copy of everything selected at the same spot; the copies get selected.",
                 duplicateInPlace)
      .addAction("Add To Favourites", "Its model goes to Place Prop > Favourites.",
                 [] {
                   if (const MapItem* item = primaryItem()) toggleFavourite(item->model);
                 })
      .addAction("Fly Camera To It", "Puts the camera 6 m away, looking at it.",
                 flyCameraToPrimary)
      .addAction("Delete", "Remove it from the map. Key: Delete. Ctrl+Z brings it back.",
                 [] {
                   // Copied first, so the list of ids being deleted doesn't depend on the
                   // document's live selection while that document is being changed.
                   std::vector<std::uint32_t> ids = mapDocument().selection;
                   deleteItems(ids);
                 })
      .addAction("Clear Selection", "Key: Esc.", clearSelection);
}

}  // namespace

void buildSelectionPage(Page& page) {
  const std::vector<std::uint32_t>& selection = mapDocument().selection;
  if (selection.empty()) {
    addNothingSelectedRows(page);
    return;
  }
  if (selection.size() == 1) {
    const MapItem* item = findItem(selection.front());
    // Returns before the common rows too, so the page gets no rows in this case.
    if (item == nullptr) return;  // its creation job hasn't run yet
    addOneItemRows(page, *item);
  } else {
    addSeveralItemsRows(page);
  }
  addCommonRows(page);
}

std::uint64_t selectionPageRevision() { return mapDocument().revision; }

// Assigns in place, so row pointers into the buffers stay valid and simply see zeros and false.
void resetSelectionPage() { state = SelectionPageState{}; }

}  // namespace qor::ui
