#include "bridge/creation.h"

#include <deque>
#include <string>
#include <utility>

#include "base/job_queue.h"
#include "base/log.h"
#include "bridge/entity.h"
#include "bridge/task_path.h"
#include "platform/host.h"
#include "platform/natives.h"

namespace qor {
namespace {

// From load to unload.
struct CreationState {
  // Rises when a creation job is queued, falls when it has run, whatever the outcome.
  std::int32_t pending = 0;
  // Creation jobs that found the job queue full, in order; they live until they have run. While
  // the list is not empty some creation job is in the queue or running, and each one that starts
  // feeds the list into the place it left.
  std::deque<Job> overflow;
  std::size_t inQueueOrRunning = 0;
  // The jobs of the last queueEntities: how many are still to run and how many items of them got
  // no entity. Only the newest batch counts; each job knows the number of its own.
  std::uint32_t batch = 0;
  std::size_t batchSize = 0;
  std::size_t batchLeft = 0;
  std::size_t batchFailed = 0;
};
CreationState state;

void feedJobQueue() {
  while (!state.overflow.empty() && jobsWaiting() < jobQueueLimit) {
    Job job = std::move(state.overflow.front());
    state.overflow.pop_front();
    queueJob(job.name.c_str(), std::move(job.action));
  }
}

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

void runCreateJob(MapItem& item, std::uint32_t generation, CreateFailure onFailure) {
  auto stale = [generation] { return mapDocument().generation != generation; };
  if (stale()) {  // its map was cleared while it waited in the queue
    --state.pending;
    takeCancelled(item.id);
    return;
  }
  EntityHandle made;
  bool created = createEntity(item.kind, item.key, item.position, item.rotation.z, made);
  --state.pending;
  if (stale()) {  // cleared while the entity was being made
    takeCancelled(item.id);
    if (created) deleteEntity(made);
    return;
  }
  if (!created) {
    notify("couldn't create %s", item.model.c_str());
    if (onFailure == CreateFailure::keep && !takeCancelled(item.id) && !findItem(item.id)) {
      item.entity = EntityHandle{};
      addItem(item);
    }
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

void endBatchJob(std::uint32_t batch, bool failed) {
  if (batch != state.batch || state.batchLeft == 0) return;
  if (failed) ++state.batchFailed;
  if (--state.batchLeft > 0 || state.batchFailed == 0) return;
  notify("%zu of %zu items of %s couldn't be created; they stay in the map and are saved with it",
         state.batchFailed, state.batchSize, mapDocument().mapName.c_str());
}

// Makes the entity of an item that waits in the map without one.
void runEntityJob(std::uint32_t id, std::uint32_t generation, std::uint32_t batch) {
  auto stale = [generation] { return mapDocument().generation != generation; };
  const MapItem* waiting = stale() ? nullptr : findItem(id);
  if (!waiting || !waiting->entity.isZero()) {  // cleared, deleted, or made by another job
    --state.pending;
    if (!stale()) endBatchJob(batch, false);
    return;
  }
  MapItem wanted = *waiting;  // a copy: the map may change while the entity is made
  EntityHandle made;
  bool created = createEntity(wanted.kind, wanted.key, wanted.position, wanted.rotation.z, made);
  --state.pending;
  if (stale()) {  // cleared while the entity was being made
    if (created) deleteEntity(made);
    return;
  }
  MapItem* item = findItem(id);
  if (!created) {
    notify("couldn't create %s", wanted.model.c_str());
    endBatchJob(batch, item != nullptr);
    return;
  }
  if (!item || !item->entity.isZero()) {
    deleteEntity(made);
  } else {
    item->entity = made;
    applyItem(*item);  // where the user has put it meanwhile
  }
  endBatchJob(batch, false);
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

bool queueCreationJob(const char* name, Action action) {
  bool roomNow = state.overflow.empty() && jobsWaiting() < jobQueueLimit;
  // A queue full of other work has no creation job to feed the overflow: refused as any job is.
  if (!roomNow && state.inQueueOrRunning == 0) return queueJob(name, std::move(action));
  ++state.inQueueOrRunning;
  Action run = [action = std::move(action)]() mutable {
    feedJobQueue();  // the place this job left in the queue
    action();
    --state.inQueueOrRunning;
  };
  state.overflow.push_back(Job{name ? name : "job", std::move(run)});
  feedJobQueue();
  return true;
}

bool queueCreate(const MapItem& item, CreateFailure onFailure) {
  ++state.pending;
  std::uint32_t generation = mapDocument().generation;
  if (queueCreationJob("create", [copy = item, generation, onFailure]() mutable {
        runCreateJob(copy, generation, onFailure);
      })) {
    return true;
  }
  --state.pending;  // refused: nothing will run for it
  return false;
}

void queueEntities(const std::vector<std::uint32_t>& ids) {
  std::uint32_t batch = ++state.batch;
  state.batchSize = state.batchLeft = state.batchFailed = 0;
  std::uint32_t generation = mapDocument().generation;
  for (std::uint32_t id : ids) {
    ++state.pending;
    ++state.batchSize;
    ++state.batchLeft;
    auto job = [id, generation, batch] { runEntityJob(id, generation, batch); };
    if (!queueCreationJob("create", job)) {
      // Refused: the item stays in the map without an entity.
      --state.pending;
      --state.batchLeft;
      ++state.batchFailed;
    }
  }
}

std::int32_t pendingCreates() { return state.pending; }

void resetCreation() { state = CreationState{}; }

}  // namespace qor
