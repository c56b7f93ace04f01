#include "bridge/creation.h"

#include <string>

#include "bridge/entity.h"
#include "bridge/task_path.h"
#include "platform/host.h"
#include "platform/natives.h"
#include "runtime/job_queue.h"
#include "runtime/log.h"

namespace qor {
namespace {

// Rises when a creation job is queued, falls when it has run, whatever the outcome.
std::int32_t pending = 0;

constexpr std::uint32_t modelWaitStep = 50;
constexpr std::uint32_t modelWaitLimit = 4000;

void loadModel(ModelKey key) {
  natives::requestModel(key);
  std::uint32_t waited = 0;
  while (!natives::modelLoaded(key)) {
    scriptWait(modelWaitStep);
    waited += modelWaitStep;
    natives::requestModel(key);
    if (waited >= modelWaitLimit) {
      natives::modelLoaded(key);  // one last look; creation is tried either way
      return;
    }
  }
}

void runCreateJob(MapItem& item) {
  EntityHandle made;
  bool created = createEntity(item.kind, item.key, item.position, item.rotation.z, made);
  --pending;
  if (!created) {
    notify("couldn't create %s", item.model.c_str());
    return;
  }
  if (takeCancelled(item.id)) {
    deleteEntity(made);
    return;
  }
  item.entity = made;
  applyItem(item);
  if (MapItem* existing = findItem(item.id)) {
    *existing = item;
  } else {
    addItem(item);
  }
}

}  // namespace

bool createEntity(ItemKind kind, ModelKey key, Vec4 position, float headingDegrees,
                  EntityHandle& out) {
  out = EntityHandle{};
  if (key != 0) loadModel(key);
  float heading = kind == ItemKind::prop ? 0.0f : headingDegrees * degreeFactor;
  std::string error;
  bool made = taskCreate(kind, key, position, heading, out, error);
  if (!made) {
    out = EntityHandle{};
    switch (kind) {
      case ItemKind::prop:
        made = spawnObject(key, &position, &out) != 0;
        break;
      case ItemKind::vehicle:
        made = spawnVehicle(key, &position, heading, &out) != 0;
        break;
      case ItemKind::ped:
        made = spawnPed(key, &position, heading, &out) != 0;
        break;
    }
  }
  if (!made || out.isZero() || !natives::entityExists(out)) {
    log("create %s 0x%016llX failed: %s", kindWord(kind), static_cast<unsigned long long>(key),
        error.empty() ? "no entity" : error.c_str());
    return false;
  }
  natives::keepEntity(out);
  natives::setEntityVisible(out, true);
  if (kind == ItemKind::ped) {
    natives::pedSettingA(out);
    natives::pedSettingB(out);
  }
  probeRotationUnits(out);
  return true;
}

bool queueCreate(const MapItem& item) {
  ++pending;
  if (queueJob("create", [copy = item]() mutable { runCreateJob(copy); })) return true;
  --pending;  // refused: nothing will run for it
  return false;
}

std::int32_t pendingCreates() { return pending; }

}  // namespace qor
