#include "history_checks.h"

#include <cstdio>
#include <unordered_set>

#include "editor/undo.h"

namespace monkey {
namespace {

using IdSet = std::unordered_set<std::uint32_t>;

const char* kindName(qor::UndoKind kind) {
  switch (kind) {
    case qor::UndoKind::added: return "added";
    case qor::UndoKind::deleted: return "deleted";
    case qor::UndoKind::moved: return "moved";
    case qor::UndoKind::flags: return "flags";
    case qor::UndoKind::hidden: return "hidden";
    case qor::UndoKind::shown: return "shown";
    case qor::UndoKind::joined: return "joined";
  }
  return "?";
}

// A map joined adds its items as an added step does.
bool adds(const qor::UndoStep& step) {
  return step.kind == qor::UndoKind::added || step.kind == qor::UndoKind::joined;
}

std::vector<std::uint32_t> idsOf(const qor::UndoStep& step) {
  std::vector<std::uint32_t> ids;
  for (const qor::IndexedItem& recorded : step.items) ids.push_back(recorded.item.id);
  for (const qor::ItemPlace& place : step.places) ids.push_back(place.id);
  for (const qor::ItemFlags& flags : step.flags) ids.push_back(flags.id);
  return ids;
}

std::size_t sizeOf(const qor::UndoStep& step) {
  return step.items.size() + step.places.size() + step.flags.size() + step.hides.size();
}

std::string nameOf(const char* list, std::size_t place, const qor::UndoStep& step) {
  return std::string(list) + " step " + std::to_string(place) + " (" + kindName(step.kind) +
         ", " + std::to_string(sizeOf(step)) + ")";
}

// What one step names, whatever the map holds: ids the map has given out, each once a step, and
// an item added by one step alone (ids are never given out twice).
std::string checkNames(const qor::UndoStep& step, const std::string& name, IdSet& addedOnce) {
  std::uint32_t nextId = qor::mapDocument().nextId;
  IdSet inStep;
  for (std::uint32_t id : idsOf(step)) {
    if (id == 0 || id >= nextId) {
      return name + " names #" + std::to_string(id) + ", not below nextId " +
             std::to_string(nextId);
    }
    if (!inStep.insert(id).second) return name + " names #" + std::to_string(id) + " twice";
    if (adds(step) && !addedOnce.insert(id).second) {
      return name + " adds #" + std::to_string(id) + ", which another step adds too";
    }
  }
  return {};
}

// Undoing an added step forgets the copies that left the map meanwhile, all of them perhaps.
bool mayEmpty(const qor::UndoStep& step) { return step.kind == qor::UndoKind::added; }

bool sameItem(const qor::MapItem& a, const qor::MapItem& b) {
  auto same = [](Vec4 p, Vec4 q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
  return a.id == b.id && a.kind == b.kind && a.model == b.model && a.key == b.key &&
         same(a.position, b.position) && same(a.rotation, b.rotation) && a.frozen == b.frozen &&
         a.collision == b.collision && a.visible == b.visible && a.invincible == b.invincible &&
         a.adopted == b.adopted && same(a.homePosition, b.homePosition);
}

bool sameHide(const qor::HiddenObject& a, const qor::HiddenObject& b) {
  return a.model == b.model && a.key == b.key && a.radius == b.radius &&
         a.position.x == b.position.x && a.position.y == b.position.y &&
         a.position.z == b.position.z;
}

std::string describe(const qor::MapItem& item) {
  char text[256];
  std::snprintf(text, sizeof text,
                "#%u %s %s at %.4f %.4f %.4f turned %.4f %.4f %.4f flags %u%u%u%u%s",
                item.id, qor::kindWord(item.kind), item.model.c_str(), item.position.x,
                item.position.y, item.position.z, item.rotation.x, item.rotation.y,
                item.rotation.z, item.frozen, item.collision, item.visible, item.invincible,
                item.adopted ? " adopted" : "");
  std::string described = text;
  if (item.adopted) {
    std::snprintf(text, sizeof text, " from %.4f %.4f %.4f", item.homePosition.x,
                  item.homePosition.y, item.homePosition.z);
    described += text;
  }
  return described;
}

}  // namespace

// Replaying the steps from the map as it is tells what each must find. Undoing the done steps,
// newest first: an added step takes its items out, so they are in the map then; a deleted step
// puts them back, so they are not; a moved or flags step changes items that are there (an item
// deleted after its move is there again once that delete is undone). Redoing the undone steps,
// next first, the other way round: added items are not in the map yet, deleted ones are, moved
// ones are. One thing takes items out of the map without a step: a copy whose entity can't be
// made leaves it. So an item that waited for its entity when first seen (or was never seen) may
// be missing where replaying wants it; nothing ever puts an item in without a step, so an item
// present where replaying wants it gone is always a fault. The hides are left to the round
// trips: stand-ins come and go with the adopted props' steps, which don't count them.
std::string checkHistory(const Sightings& seen) {
  const std::vector<const qor::UndoStep*> done = qor::undoSteps();
  const std::vector<const qor::UndoStep*> undone = qor::redoSteps();
  if (done.size() + undone.size() > qor::undoLimit) {
    return "the history holds " + std::to_string(done.size()) + " steps to undo and " +
           std::to_string(undone.size()) + " to redo";
  }
  std::size_t bytes = 0;
  for (const qor::UndoStep* step : done) bytes += qor::undoStepBytes(*step);
  for (const qor::UndoStep* step : undone) bytes += qor::undoStepBytes(*step);
  if (qor::undoBytes() != bytes) {
    return "the history counts " + std::to_string(qor::undoBytes()) + " bytes, its steps hold " +
           std::to_string(bytes);
  }
  if (bytes > qor::undoByteLimit) return "the history holds " + std::to_string(bytes) + " bytes";

  auto mayBeGone = [&](std::uint32_t id) {
    auto it = seen.find(id);
    return it == seen.end() || !it->second;
  };
  IdSet inMap;
  for (const qor::MapItem& item : qor::mapDocument().items) inMap.insert(item.id);
  IdSet addedOnce;

  IdSet map = inMap;
  for (std::size_t n = 1; n <= done.size(); ++n) {
    const qor::UndoStep& step = *done[done.size() - n];
    std::string name = nameOf("undo", n, step);
    // The move step of a burst is pushed before its first move finds anything.
    bool open = n == 1 && step.kind == qor::UndoKind::moved && qor::moveStepOpen();
    if (sizeOf(step) == 0 && !open && !mayEmpty(step)) return name + " holds nothing";
    if (std::string broken = checkNames(step, name, addedOnce); !broken.empty()) return broken;
    for (std::uint32_t id : idsOf(step)) {
      std::string which = name + " names #" + std::to_string(id);
      if (step.kind == qor::UndoKind::deleted) {
        if (!map.insert(id).second) return which + ", which is in the map before it is undone";
      } else {
        bool there = adds(step) ? map.erase(id) > 0 : map.count(id) > 0;
        if (!there && !mayBeGone(id)) {
          return which + ", made at once when first seen and missing when it is undone";
        }
      }
    }
  }

  map = inMap;
  for (std::size_t n = 1; n <= undone.size(); ++n) {
    const qor::UndoStep& step = *undone[n - 1];
    std::string name = nameOf("redo", n, step);
    if (sizeOf(step) == 0 && !mayEmpty(step)) return name + " holds nothing";
    if (std::string broken = checkNames(step, name, addedOnce); !broken.empty()) return broken;
    for (std::uint32_t id : idsOf(step)) {
      std::string which = name + " names #" + std::to_string(id);
      if (adds(step)) {
        if (!map.insert(id).second) return which + ", which is in the map before it is redone";
      } else {
        bool there = step.kind == qor::UndoKind::deleted ? map.erase(id) > 0 : map.count(id) > 0;
        if (!there && !mayBeGone(id)) {
          return which + ", made at once when first seen and missing when it is redone";
        }
      }
    }
  }
  return {};
}

MapPicture pictureOfMap() {
  const qor::MapDocument& doc = qor::mapDocument();
  MapPicture picture{doc.items, doc.hiddenObjects, doc.mapName};
  for (qor::MapItem& item : picture.items) item.entity = EntityHandle{};
  return picture;
}

std::string differences(const MapPicture& before, const MapPicture& after) {
  if (before.name != after.name) {
    return "the map was \"" + before.name + "\", now \"" + after.name + "\"";
  }
  for (std::size_t i = 0; i < before.items.size() || i < after.items.size(); ++i) {
    if (i >= after.items.size()) return "item " + std::to_string(i) + " went: " +
                                        describe(before.items[i]);
    if (i >= before.items.size()) return "item " + std::to_string(i) + " came: " +
                                         describe(after.items[i]);
    if (!sameItem(before.items[i], after.items[i])) {
      return "item " + std::to_string(i) + " was " + describe(before.items[i]) + ", now " +
             describe(after.items[i]);
    }
  }
  if (before.hides.size() != after.hides.size()) {
    return std::to_string(before.hides.size()) + " hides, now " +
           std::to_string(after.hides.size());
  }
  for (std::size_t i = 0; i < before.hides.size(); ++i) {
    if (!sameHide(before.hides[i], after.hides[i])) {
      return "hide " + std::to_string(i) + " of " + before.hides[i].model + " is now one of " +
             after.hides[i].model;
    }
  }
  return {};
}

}  // namespace monkey
