#pragma once
// The one door for changing the map. Every operation here records its own undo step, puts the
// change into the world, marks the map dirty and advances the document's revision (so the pages
// showing the document rebuild themselves); no other code records undo or writes an item's
// fields. Undo and redo replay the steps, each the exact inverse of the other.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/map_document.h"
#include "editor/undo.h"
#include "platform/game_types.h"

namespace qor {

// --- items coming in -------------------------------------------------------------------------

// A placed item: `item` with its id and its entity (the ghost put down) joins the map.
void addPlacedItem(const MapItem& item);
// A world object taken over: `item` (adopted, with the object as its entity) joins the map.
void addAdoptedItem(const MapItem& item);
// Copies the editor made (editorCopyOf): each joins the map at once and its entity is made by a
// creation job; all of them one step. The ids of those the creation queue took, in order.
std::vector<std::uint32_t> addCopies(const std::vector<MapItem>& copies);

// Another map's items and hides join this one, as one step: each item a fresh id, in the file's
// order, its entity made by a creation job; each hide laid. The name stays this map's.
void joinMap(const std::vector<MapItem>& items, const std::vector<HiddenObject>& hides);

// --- items going ---------------------------------------------------------------------------

// Deletes the items in one pass, as one step; an adopted prop leaves a small hide at its home
// position, so the game's own copy doesn't come back. Ids not in the map are skipped.
void deleteItems(const std::vector<std::uint32_t>& ids);

// --- moving and turning --------------------------------------------------------------------
// Moves join the open move step of a burst (moves less than 0.4 s apart); `now` is the time.

// Moves every selected item by `delta` (fourth lane ignored).
void moveSelectionBy(double now, Vec4 delta);
// Adds the angles (degrees) to every selected item; with two or more selected, a yaw also turns
// their places about their centroid, counter-clockwise seen from above.
void turnSelectionBy(double now, float pitch, float roll, float yaw);
// Puts the listed items at the given positions, rotations kept (a drag).
void moveItemsTo(double now, const std::vector<std::uint32_t>& ids,
                 const std::vector<Vec4>& positions);
// Stands every selected item with an entity on the ground below it, level; a step of its own.
void snapSelectionToGround(double now);
// One item's place, a step of its own (the Selection page's rows, a typed position).
void setItemPlace(std::uint32_t id, Vec4 position, Vec4 rotation);

// --- flags, hides, the name ------------------------------------------------------------------

struct FlagValues {
  bool frozen = true;
  bool collision = true;
  bool visible = true;
  bool invincible = false;
};
// The four flags of one item, a step.
void setItemFlags(std::uint32_t id, FlagValues flags);
// Frozen on or off for every item listed (Freeze All, Unfreeze All), a step.
void setItemsFrozen(const std::vector<std::uint32_t>& ids, bool frozen);
// Hides a world object and keeps the hide with the map, a step.
void hideWorldObject(const HiddenObject& hide);
// Shows the hide at `index` of hiddenObjects again, a step; nothing past the end.
void showHiddenObject(std::size_t index);
// The map's new name; the map has changed, but no step: the name is not an edit of the world.
void renameMap(std::string name);

// --- history -------------------------------------------------------------------------------

// Ctrl+Z: replays the newest step backwards and says what it did; "nothing to undo" without one.
void undo();
// Ctrl+Y: replays the newest undone step forwards; "nothing to redo" without one.
void redo();

// Forgets what the operations keep between calls, as at load.
void resetEdits();

}  // namespace qor
