/*
 * Holds the editor's map, its history and the simulated world against each other and describes the
 * first thing that doesn't fit. The per-frame check walks the document, then the history and
 * pending creations, then looks for entities nobody owns; along the way it gathers who owns what,
 * which the next check needs for its report. Notifications and log lines come in separately: they
 * raise the counters and have a finished save read back at once. The two paths meet in
 * beforeWork_, which the frame check refreshes only while no file work runs and the save check
 * falls back on.
 */
#include "checks.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "app/autoload.h"
#include "app/map_io.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "base/world_extent.h"
#include "document/map_document.h"
#include "editor/placement.h"
#include "editor/edits.h"
#include "host/host.h"
#include "storage/catalogue.h"
#include "storage/file_work.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "world/world.h"

namespace monkey {
namespace {

using Handle = std::pair<std::uint64_t, std::uint64_t>;
// A pair has an ordering, so the handle can be a key in the sets and maps here.
Handle handleOf(EntityHandle e) { return {e.lo, e.hi}; }

// Two halves of 16 digits, the colon and the terminator take 34 of the 48 bytes.
std::string hex(EntityHandle e) {
  char text[48];
  std::snprintf(text, sizeof text, "%016llx:%016llx", static_cast<unsigned long long>(e.hi),
                static_cast<unsigned long long>(e.lo));
  return text;
}

// The file writes four decimals.
bool near(float a, float b) { return std::fabs(a - b) <= 1e-3f + 1e-6f * std::fabs(a); }
// The fourth component is not compared. The allowance grows with the size of the first value: at
// 1000 it is 0.001 + 0.001 = 0.002.
bool near(Vec4 a, Vec4 b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }

// Exact equality is right here because both items have been through the map text and so carry the
// same rounding. The id, the entity and the adopted mark are not compared.
bool sameRead(const qor::MapItem& a, const qor::MapItem& b) {
  return a.kind == b.kind && a.model == b.model && a.key == b.key && a.frozen == b.frozen &&
         a.collision == b.collision && a.visible == b.visible && a.invincible == b.invincible &&
         a.position.x == b.position.x && a.position.y == b.position.y &&
         a.position.z == b.position.z && a.rotation.x == b.rotation.x &&
         a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z;
}

bool sameHide(const qor::HiddenObject& a, const qor::HiddenObject& b) {
  return a.model == b.model && a.key == b.key && a.radius == b.radius &&
         a.position.x == b.position.x && a.position.y == b.position.y &&
         a.position.z == b.position.z;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

// The three lists grow together, so one index means the same entry in all of them. A second call
// appends to what is there.
void Checker::learnCatalogue(const std::string& folder) {
  qor::Catalogue lists = qor::readCatalogue(qor::toUtf16(folder + "/"));
  for (const qor::CatalogueEntry& entry : lists.entries) {
    keys_.push_back(entry.key);
    names_.push_back(entry.model);
    kinds_.push_back(entry.kind);
  }
}

void Checker::notified(const std::string& text) {
  constexpr char prefix[] = "QOR Map Editor: ";
  // The array's size counts its terminating zero, hence the minus one: 17 bytes, 16 characters cut
  // off.
  std::string message = startsWith(text, prefix) ? text.substr(sizeof prefix - 1) : text;
  if (startsWith(message, "saved ")) {
    ++saves_;
    // The last " (" ends the name, so a name with brackets of its own stays whole: in "saved Pier
    // (2) (14 items)" it is found at 14, and 14 - 6 = 8 characters give "Pier (2)". With no
    // bracket the rest of the text is the name.
    std::size_t end = message.rfind(" (");
    std::string name = message.substr(6, end == std::string::npos ? end : end - 6);
    checkSaved(qor::mapsFolder() + qor::toUtf16(name), "save");
  } else if (startsWith(message, "loading ")) {
    ++loads_;
    ++told_.clears;
  } else if (startsWith(message, "loaded ")) {
    ++autoloads_;
  } else if (message == "new map") {
    ++newMaps_;
    ++told_.clears;
  } else if (startsWith(message, "undo: ")) {
    ++told_.undos;
  } else if (startsWith(message, "redo: ")) {
    ++told_.redos;
  } else if (message == "nothing to undo" || message == "nothing to redo") {
    ++told_.nothing;
  } else if (startsWith(message, "couldn't create ")) {
    ++told_.uncreated;
  }
}

void Checker::logged(const std::string& text) {
  // The words may stand anywhere in the line, unlike in a notification, and no name is taken from
  // it: the path is fixed.
  if (text.find("autosaved ") != std::string::npos) {
    checkSaved(qor::mapsFolder() + u"Autosave.xml", "autosave");
  }
}

void Checker::checkSaved(const std::u16string& path, const std::string& what) {
  // The first fault stays until it is taken; saves that end before then are not read, so they
  // can't overwrite it.
  if (!saveFault_.empty()) return;
  qor::MapFileContents file;
  if (!qor::readMapFile(path, file)) {
    saveFault_ = "the " + what + " can't be read back: " + qor::toUtf8(path);
    return;
  }
  // The live document comes first. The reported text always describes the difference from it, even
  // when the older copy was tried as well.
  std::string fault = unlike(file, qor::mapDocument(), what);
  // Written on the worker, it holds the map as it stood when the save was asked for, which the
  // editor went on changing meanwhile (and then leaves unsaved).
  if (!fault.empty() && unlike(file, beforeWork_, what).empty()) fault.clear();
  saveFault_ = fault;
}

std::string Checker::unlike(const qor::MapFileContents& file, const qor::MapDocument& doc,
                            const std::string& what) {
  qor::MapFileContents expected;
  // The document goes through the same writer and reader in memory, so rounding to the file's
  // decimals affects both sides alike and the results can be compared exactly.
  qor::readMapText(qor::writeMapXml(doc), expected);
  if (file.name != doc.mapName) {
    return "the " + what + " names the map \"" + file.name + "\", the document \"" +
           doc.mapName + "\"";
  }
  if (file.items.size() != doc.items.size()) {
    return "the " + what + " holds " + std::to_string(file.items.size()) +
           " items, the document " + std::to_string(doc.items.size());
  }
  for (std::size_t i = 0; i < doc.items.size(); ++i) {
    const qor::MapItem& a = file.items[i];
    const qor::MapItem& b = doc.items[i];
    // Two comparisons, because each misses something: the exact one would pass a mistake that
    // writer and reader make alike, since the expected map has it too; the one against the
    // document catches that, but must allow for rounding.
    if (!sameRead(a, expected.items[i]) || a.model != b.model || a.key != b.key ||
        a.kind != b.kind || !near(a.position, b.position) || !near(a.rotation, b.rotation) ||
        a.frozen != b.frozen || a.collision != b.collision || a.visible != b.visible ||
        a.invincible != b.invincible) {
      return "the " + what + "'s item " + std::to_string(i) + " (" + a.model +
             ") reads back unlike #" + std::to_string(b.id) + " (" + b.model + ")";
    }
  }
  // Held against what the writer makes of the document, not against its own list of hidden
  // objects, so a hide the writer adds or leaves out is no fault here.
  if (file.hides.size() != expected.hides.size()) {
    return "the " + what + " holds " + std::to_string(file.hides.size()) +
           " hides, the document writes " + std::to_string(expected.hides.size());
  }
  for (std::size_t i = 0; i < file.hides.size(); ++i) {
    if (!sameHide(file.hides[i], expected.hides[i])) {
      return "the " + what + "'s hide " + std::to_string(i) + " reads back otherwise";
    }
  }
  return {};
}

// Taking the fault empties it, which also lets the next save be checked again.
std::string Checker::takeSaveFault() { return std::exchange(saveFault_, {}); }

// Returns at the first fault, so the order matters: the ids gathered from the items serve the
// selection, and the owned handles gathered up to the world scan decide what counts as a leak. The
// records for the next frame are renewed only after that scan has passed.
std::string Checker::check() {
  const qor::MapDocument& doc = qor::mapDocument();
  const sim::World& world = sim::host().world();
  if (doc.nextId < lastNextId_) return "nextId went back to " + std::to_string(doc.nextId);
  lastNextId_ = doc.nextId;
  // The copy stands still while file work is under way. Otherwise it is renewed only when a
  // counter or the item count has moved, which spares copying the whole map every frame.
  if (!qor::fileWorkBusy() &&
      (doc.revision != beforeWork_.revision || doc.changes != beforeWork_.changes ||
       doc.generation != beforeWork_.generation || doc.items.size() != beforeWork_.items.size())) {
    beforeWork_.items = doc.items;
    beforeWork_.hiddenObjects = doc.hiddenObjects;
    beforeWork_.mapName = doc.mapName;
    beforeWork_.revision = doc.revision;
    beforeWork_.changes = doc.changes;
    beforeWork_.generation = doc.generation;
  }
  if (doc.items.size() > mostItems_) mostItems_ = doc.items.size();

  std::set<std::uint32_t> ids;
  std::set<Handle> owned;
  for (const qor::MapItem& item : doc.items) {
    if (item.id == 0 || item.id >= doc.nextId) {
      return "item #" + std::to_string(item.id) + " is not below nextId " +
             std::to_string(doc.nextId);
    }
    if (!ids.insert(item.id).second) return "two items have the id #" + std::to_string(item.id);
    if (!qor::insideWorld(item.position)) {
      return "item #" + std::to_string(item.id) + " is at a place the game can't use: " +
             std::to_string(item.position.x) + " " + std::to_string(item.position.y) + " " +
             std::to_string(item.position.z);
    }
    // A zero handle means the item has no entity at present, which is no fault in itself.
    if (!item.entity.isZero()) {
      if (const sim::Entity* e = world.find(item.entity);
          e && !(std::isfinite(e->position.x) && std::isfinite(e->position.y) &&
                 std::isfinite(e->position.z))) {
        return "item #" + std::to_string(item.id) + "'s entity " + hex(item.entity) +
               " stands at a place that is no number; history" + history_[handleOf(item.entity)];
      }
      if (!world.exists(item.entity)) {
        return "item #" + std::to_string(item.id) + (item.adopted ? " (adopted)" : "") +
               "'s entity " + hex(item.entity) + " does not exist; history" +
               history_[handleOf(item.entity)];
      }
      // A handle already in the set belongs to an earlier item. The set goes on growing below with
      // the other owners.
      if (!owned.insert(handleOf(item.entity)).second) {
        return "item #" + std::to_string(item.id) +
               " shares its entity with another item; history" +
               history_[handleOf(item.entity)];
      }
    }
  }
  std::set<std::uint32_t> selected;
  for (std::uint32_t id : doc.selection) {
    if (!ids.count(id)) return "the selection holds #" + std::to_string(id) + ", no item's id";
    if (!selected.insert(id).second) return "the selection holds #" + std::to_string(id) + " twice";
  }
  // An id already known is left as it was, so the first sighting counts: an item first seen
  // without an entity stays marked so after it gets one. The history check relies on that to tell
  // which items may have left the map without a step.
  for (const qor::MapItem& item : doc.items) seen_.emplace(item.id, !item.entity.isZero());
  if (std::string broken = checkHistory(seen_); !broken.empty()) return broken;
  std::int32_t pending = qor::pendingCreates();
  std::size_t orders = qor::pendingCreateOrders();
  // The sign is tested first, since a negative count cast to an unsigned type would become a huge
  // number.
  if (pending < 0 || static_cast<std::size_t>(pending) != orders) {
    return "pendingCreates is " + std::to_string(pending) + " with " + std::to_string(orders) +
           " creations waiting or running";
  }

  // An entity with two owners goes when either lets it go, under the other's feet.
  const qor::PlacementState& placement = qor::placement();
  if (!placement.previewEntity.isZero() && owned.count(handleOf(placement.previewEntity))) {
    return "the preview " + hex(placement.previewEntity) + " is an item's entity too";
  }
  owned.insert(handleOf(placement.previewEntity));
  for (EntityHandle e : qor::autoloadState().entities) {
    if (owned.count(handleOf(e))) {
      return "the autoloaded entity " + hex(e) + " is an item's entity too";
    }
  }
  // Added in a loop of its own, after the test: in one loop, an entity listed twice here would be
  // reported as an item's.
  for (EntityHandle e : qor::autoloadState().entities) owned.insert(handleOf(e));
  for (EntityHandle e : qor::heldCreationEntities()) owned.insert(handleOf(e));
  for (EntityHandle e : qor::leftBehindEntities()) owned.insert(handleOf(e));
  // A big map's entities that a Load took out of the map go over the next frames.
  for (EntityHandle e : qor::entitiesBeingDeleted()) owned.insert(handleOf(e));
  for (const sim::Entity* e : world.entities()) {
    // The editor keeps every entity it makes; the game's own and the players are not its.
    if (!e->kept || e->placedByGame || e->player || gameMade_.count(handleOf(e->handle))) continue;
    if (owned.count(handleOf(e->handle))) continue;
    // The owners are still those of the last check, as they are rebuilt only further down; that is
    // how the report can say who let the entity go.
    auto before = owners_.find(handleOf(e->handle));
    return "entity " + hex(e->handle) + " (model " + std::to_string(e->model) +
           ") was made by the editor and is no item's, no preview, not autoloaded, not left " +
           "behind, not being deleted" +
           (e->refusesDelete || refusingModels_.count(e->model) ? " (refuses delete)" : "") +
           "; a frame before it was " +
           (before == owners_.end() ? std::string("nobody's") : before->second) +
           "; history" + history_[handleOf(e->handle)];
  }
  // Later lists overwrite earlier ones, so an entity that is in two of them goes by the last.
  owners_.clear();
  for (const qor::MapItem& item : doc.items) {
    // A task's entity the editor never took from the game (it lost track of the task) is the
    // game's; taken over, it is the game's object given back on undo.
    if (item.adopted && unkept_.count(handleOf(item.entity))) {
      gameMade_.insert(handleOf(item.entity));
    }
    if (!item.entity.isZero()) {
      owners_[handleOf(item.entity)] =
          "item #" + std::to_string(item.id) + (item.adopted ? "'s (adopted)" : "'s");
    }
  }
  owners_[handleOf(placement.previewEntity)] = "the preview";
  for (EntityHandle e : qor::heldCreationEntities()) owners_[handleOf(e)] = "a creation's";
  for (EntityHandle e : qor::autoloadState().entities) owners_[handleOf(e)] = "autoloaded";
  for (EntityHandle e : qor::leftBehindEntities()) owners_[handleOf(e)] = "left behind";
  for (EntityHandle e : qor::entitiesBeingDeleted()) owners_[handleOf(e)] = "being deleted";
  ++checks_;
  // Renewed only after the adopted items above have used it, and with the new owners, ready for
  // the next check.
  unkept_.clear();
  for (const sim::Entity* e : world.entities()) {
    if (!e->kept && !owners_.count(handleOf(e->handle))) unkept_.insert(handleOf(e->handle));
  }
  for (const sim::Entity* e : world.entities()) {
    auto it = owners_.find(handleOf(e->handle));
    std::string who = it != owners_.end() ? it->second
                                          : std::string("unowned, kept ") + (e->kept ? "1" : "0") +
                                                " placed " + (e->placedByGame ? "1" : "0");
    std::string& h = history_[handleOf(e->handle)];
    // An entry is added only when the owner changes. Owned by item 3 at check 12, the history is "
    // | 12: item #3's"; check 13 finds that owner in the last entry and adds nothing; left behind
    // at check 40, it gains " | 40: left behind". For an unowned entity the two flags are part of
    // the text, so a change in them makes an entry too.
    std::size_t bar = h.rfind(" | ");
    std::string last = bar == std::string::npos ? h : h.substr(bar + 3);
    if (last.find(who) == std::string::npos) h += " | " + std::to_string(checks_) + ": " + who;
  }
  // A gone entity's history serves only a report made the frame it went: kept, the histories of
  // every entity of a long run would slow each check and fill the memory.
  if (checks_ % 4096 == 0) {
    std::set<Handle> present;
    for (const sim::Entity* e : world.entities()) present.insert(handleOf(e->handle));
    std::erase_if(history_, [&](const auto& entry) { return !present.count(entry.first); });
  }
  return {};
}

std::string Checker::summary() const {
  // Ids start at 1 and the next one is not given out yet, so a next id of 58 means 57 items, those
  // since deleted included.
  return std::to_string(lastNextId_ - 1) + " items made, at most " + std::to_string(mostItems_) +
         " at once, " + std::to_string(saves_) + " saves, " + std::to_string(loads_) + " loads, " +
         std::to_string(autoloads_) + " autoloads, " + std::to_string(newMaps_) + " new maps, " +
         std::to_string(told_.undos) + " undos, " + std::to_string(told_.redos) + " redos";
}

}  // namespace monkey
