#include "bridge/creation.h"

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/job_queue.h"
#include "base/log.h"
#include "bridge/entity.h"
#include "bridge/task_path.h"
#include "platform/host.h"
#include "platform/natives.h"

namespace qor {
namespace {

constexpr std::uint32_t modelWaitStep = 50;
constexpr std::uint32_t modelWaitLimit = 4000;
// How far from where it was asked for a task's entity may stand, across the ground (the game may
// set it down on the ground, so height doesn't count).
constexpr float taskEntityReach = 1.0f;

// createEntity cut at its waits, so that many creations can be under way at once on the job
// script. Each goes through the same calls, waits and texts as one made alone. Stays where it is
// once started: the game holds the address of its task's pin record.
class EntityCreation {
 public:
  EntityCreation(ItemKind kind, ModelKey key, Vec4 position, float headingDegrees)
      : kind_(kind), key_(key), position_(position), headingDegrees_(headingDegrees) {}
  EntityCreation(const EntityCreation&) = delete;
  EntityCreation& operator=(const EntityCreation&) = delete;

  struct Step {
    bool done = false;
    std::uint32_t waitMs = 0;  // while not done: how long to wait before the next step
    bool startedTask = false;
  };
  // Runs until the creation waits or ends, with what the task path read in this frame. Without
  // `mayStartTask` it waits a frame instead of starting the game's task.
  Step step(TaskFrame& frame, bool mayStartTask = true);
  bool made() const { return made_; }
  EntityHandle entity() const { return out_; }
  // The entity it made, or the one its game task has finished with and it has not taken yet.
  EntityHandle receiving(TaskFrame& frame) const;
  // Whether the game's task of this creation may have made an entity of `model` standing at
  // `at`: while a link to its record is broken the task's entity can't be read, but the game puts
  // it where it was asked to, with the model asked for.
  bool mayHaveMade(ModelKey model, Vec4 at) const;

 private:
  enum class Phase { request, check, waited, task, poll, done };
  void finish(bool taskMade);

  ItemKind kind_;
  ModelKey key_;
  Vec4 position_;
  float headingDegrees_;
  float heading_ = 0;  // radians, for the task and the host
  Phase phase_ = Phase::request;
  std::uint32_t waited_ = 0;
  TaskWait wait_;
  std::string error_;
  EntityHandle out_;
  bool made_ = false;
};

EntityCreation::Step EntityCreation::step(TaskFrame& frame, bool mayStartTask) {
  for (;;) {
    switch (phase_) {
      case Phase::request:
        if (key_ == 0) {
          phase_ = Phase::task;
          break;
        }
        natives::requestModel(key_);
        phase_ = Phase::check;
        break;
      case Phase::check:
        if (natives::modelLoaded(key_)) {
          phase_ = Phase::task;
          break;
        }
        phase_ = Phase::waited;
        return Step{false, modelWaitStep};
      case Phase::waited:
        waited_ += modelWaitStep;
        natives::requestModel(key_);
        phase_ = Phase::check;
        if (waited_ >= modelWaitLimit) {
          natives::modelLoaded(key_);  // one last look; creation is tried either way
          phase_ = Phase::task;
        }
        break;
      case Phase::task:
        if (!mayStartTask) return Step{false, 0};
        heading_ = kind_ == ItemKind::prop ? 0.0f : headingDegrees_ * degreeFactor;
        if (taskStart(frame, kind_, key_, position_, heading_, wait_, error_)) {
          phase_ = Phase::poll;
          TaskPoll poll = taskPoll(frame, wait_, out_, error_);
          if (poll == TaskPoll::running) return Step{false, 0, true};
          finish(poll == TaskPoll::made);
          return Step{true, 0, true};
        }
        finish(false);
        return Step{true, 0, true};
      case Phase::poll: {
        TaskPoll poll = taskPoll(frame, wait_, out_, error_);
        if (poll == TaskPoll::running) return Step{false, 0};
        finish(poll == TaskPoll::made);
        return Step{true, 0};
      }
      case Phase::done:
        return Step{true, 0};
    }
  }
}

EntityHandle EntityCreation::receiving(TaskFrame& frame) const {
  if (phase_ == Phase::poll) return taskPeek(frame, wait_);
  return made_ ? out_ : EntityHandle{};
}

bool EntityCreation::mayHaveMade(ModelKey model, Vec4 at) const {
  if (phase_ != Phase::poll || model != key_) return false;
  float dx = at.x - position_.x, dy = at.y - position_.y;
  return dx * dx + dy * dy < taskEntityReach * taskEntityReach;
}

void EntityCreation::finish(bool taskMade) {
  phase_ = Phase::done;
  bool made = taskMade;
  if (!made) {
    out_ = EntityHandle{};
    switch (kind_) {
      case ItemKind::prop:
        made = spawnObject(key_, &position_, &out_) != 0;
        break;
      case ItemKind::vehicle:
        made = spawnVehicle(key_, &position_, heading_, &out_) != 0;
        break;
      case ItemKind::ped:
        made = spawnPed(key_, &position_, heading_, &out_) != 0;
        break;
    }
  }
  if (!made || out_.isZero() || !natives::entityExists(out_)) {
    log("create %s 0x%016llX failed: %s", kindWord(kind_), static_cast<unsigned long long>(key_),
        error_.empty() ? "no entity" : error_.c_str());
    return;
  }
  natives::keepEntity(out_);
  natives::setEntityVisible(out_, true);
  if (kind_ == ItemKind::ped) {
    natives::pedSettingA(out_);
    natives::pedSettingB(out_);
  }
  probeRotationUnits(out_);
  made_ = true;
}

// The pipeline's share of a frame: it starts creations until this much of the frame is spent
// (the clock read every few starts), and looks at those under way first. Its counts bound it as
// well, where the clock stands still within a frame: creations under way at once, creations
// started and game tasks started in one frame.
constexpr double secondsPerFrame = 0.001;
constexpr std::size_t clockEvery = 8;
constexpr std::size_t underwayLimit = creationUnderwayLimit;
constexpr std::size_t startsPerFrame = creationStartsPerFrame;
constexpr std::size_t taskStartsPerFrame = creationStartsPerFrame;

struct Underway {
  std::unique_ptr<CreationOrder> order;
  std::unique_ptr<EntityCreation> creation;
  double wakeAt = 0;  // clockSeconds time of its next step
  bool done = false;
};

// From load to unload.
struct CreationState {
  // Rises when a creation job is queued, falls when it has run, whatever the outcome.
  std::int32_t pending = 0;
  // Creation jobs that found the job queue full, in order; they live until they have run. While
  // the list is not empty some creation job is in the queue or running, and each one that starts
  // feeds the list into the place it left.
  std::deque<Job> overflow;
  std::size_t inQueueOrRunning = 0;
  bool toldFull = false;  // the overflow's refusal was told since a creation last got in
  // The newest order queued for each item waiting for its entity: an older one (a copy's, when
  // the copy was deleted and brought back by undo meanwhile) is superseded and leaves the item,
  // and what becomes of it, to the newest.
  std::unordered_map<std::uint32_t, std::uint64_t> newestOrder;
  std::uint64_t orders = 0;
  // The jobs of the last queueEntities: how many are still to run and how many items of them got
  // no entity. Only the newest batch counts; each job knows the number of its own.
  std::uint32_t batch = 0;
  std::size_t batchSize = 0;
  std::size_t batchLeft = 0;
  std::size_t batchFailed = 0;
  // The pipeline, run by the creation job that found it idle: the orders of creation jobs it took
  // and has not started yet, and the creations under way or done and not yet told, in the order
  // they started.
  bool driving = false;
  std::deque<std::unique_ptr<CreationOrder>> taken;
  // A big load's items, as one creation job: the pipeline makes each one's order only when its
  // turn comes, so the frame the map is chosen in queues one job, not one a item.
  struct LoadFeed {
    std::vector<std::uint32_t> ids;
    std::size_t next = 0;
    std::uint32_t batch = 0;
    std::uint32_t generation = 0;
  };
  std::deque<LoadFeed> feeds;  // taken from the job queue, in the order taken
  std::size_t fed = 0;         // ids of feeds, queued or taken, whose orders aren't made yet
  std::list<Underway> underway;
  std::size_t unfinished = 0;
  std::size_t taskStartsLeft = 0;  // in this frame
  // The creation createEntity is making. Like the pipeline it lives here, not on the job script's
  // stack, which never unwinds when the plug-in unloads during a wait: the reset frees it.
  std::unique_ptr<EntityCreation> alone;
  // Orders that count in `pending`, alive: waiting in a queued job or under way. Only those of
  // the current era count, so the orders a reset left to the job queue's reset don't.
  std::size_t pendingOrders = 0;
  std::uint32_t era = 0;
};
CreationState state;

const void* creationGroup() { return &state; }

void feedJobQueue() {
  while (!state.overflow.empty() && jobsWaiting() < jobQueueLimit) {
    Job job = std::move(state.overflow.front());
    state.overflow.pop_front();
    queueJob(job.name.c_str(), std::move(job.action), creationGroup());
  }
}

void stepCreation(Underway& u, TaskFrame& frame, double now) {
  EntityCreation::Step step = u.creation->step(frame, state.taskStartsLeft > 0);
  if (step.startedTask) --state.taskStartsLeft;
  if (step.done) {
    u.done = true;
    --state.unfinished;
  } else {
    u.wakeAt = now + step.waitMs / 1000.0;
  }
}

void startCreation(std::unique_ptr<CreationOrder> order, TaskFrame& frame, double now) {
  CreationSpec spec;
  if (!order->start(spec)) return;
  Underway& u = state.underway.emplace_back();
  u.order = std::move(order);
  u.creation =
      std::make_unique<EntityCreation>(spec.kind, spec.key, spec.position, spec.headingDegrees);
  ++state.unfinished;
  stepCreation(u, frame, now);
}

// Tells each creation that is done its outcome, in the order they started for those that add to
// the map, so they are added in the order queued whatever order their entities come in.
void tellFinished() {
  bool earlierAddsWaiting = false;
  for (auto it = state.underway.begin(); it != state.underway.end();) {
    bool adds = it->order->addsToMap();
    if (!it->done || (adds && earlierAddsWaiting)) {
      earlierAddsWaiting = earlierAddsWaiting || adds;
      ++it;
      continue;
    }
    Underway finished = std::move(*it);
    it = state.underway.erase(it);
    finished.order->finish(finished.creation->made(), finished.creation->entity());
  }
}

// Runs the creations of this job and of the creation jobs right behind it in the queue, many under
// way at once, until none is left. A job queued before any of them is never overtaken.
void takeFromFeed();

void drivePipeline() {
  state.driving = true;
  for (;;) {
    double now = clockSeconds();
    TaskFrame frame;
    state.taskStartsLeft = taskStartsPerFrame;
    for (Underway& u : state.underway) {
      if (!u.done && u.wakeAt <= now) stepCreation(u, frame, now);
    }
    std::size_t started = 0;
    auto frameLeft = [&] {
      return started % clockEvery != 0 || clockSeconds() - now < secondsPerFrame;
    };
    while (started < startsPerFrame && state.unfinished < underwayLimit && frameLeft()) {
      if (state.taken.empty() && !state.feeds.empty()) {
        takeFromFeed();
        continue;
      }
      if (state.taken.empty()) {
        std::optional<Job> next = takeWaitingJob(creationGroup());
        if (!next) break;
        next->action();  // hands its order over
        continue;
      }
      std::unique_ptr<CreationOrder> order = std::move(state.taken.front());
      state.taken.pop_front();
      startCreation(std::move(order), frame, now);
      ++started;
    }
    tellFinished();
    if (state.underway.empty() && state.taken.empty() && state.feeds.empty() &&
        started < startsPerFrame) {
      break;
    }
    scriptWait(0);
  }
  state.driving = false;
}

// An order counted in `pending` from its making until its end.
class PendingOrder : public CreationOrder {
 public:
  PendingOrder() : era_(state.era) { ++state.pendingOrders; }
  PendingOrder(const PendingOrder&) = delete;
  PendingOrder& operator=(const PendingOrder&) = delete;
  ~PendingOrder() override {
    if (era_ == state.era) --state.pendingOrders;
  }

 private:
  std::uint32_t era_;
};

// The order of a queueCreate job: the item as it was when queued.
class CreateOrder final : public PendingOrder {
 public:
  explicit CreateOrder(const MapItem& item) : item_(item), generation_(mapDocument().generation) {}

  bool start(CreationSpec& spec) override {
    if (stale()) {  // its map was cleared while it waited in the queue
      --state.pending;
      takeCancelled(item_.id);
      return false;
    }
    spec = CreationSpec{item_.kind, item_.key, item_.position, item_.rotation.z};
    return true;
  }

  void finish(bool created, EntityHandle made) override {
    --state.pending;
    if (stale()) {  // cleared while the entity was being made
      takeCancelled(item_.id);
      if (created) deleteOrLeaveBehind(made);
      return;
    }
    if (!created) {
      notify("couldn't create %s", item_.model.c_str());
      return;
    }
    if (takeCancelled(item_.id)) {
      deleteOrLeaveBehind(made);
      return;
    }
    item_.entity = made;
    applyItem(item_);
    putItem(item_);
  }

  bool addsToMap() const override { return true; }

 private:
  bool stale() const { return mapDocument().generation != generation_; }

  MapItem item_;
  std::uint32_t generation_;
};

void endBatchJob(std::uint32_t batch, bool failed) {
  if (batch != state.batch || state.batchLeft == 0) return;
  if (failed) ++state.batchFailed;
  if (--state.batchLeft > 0 || state.batchFailed == 0) return;
  notify("%zu of %zu items of %s couldn't be created; they stay in the map and are saved with it",
         state.batchFailed, state.batchSize, mapDocument().mapName.c_str());
}

// Why an item waits in the map without an entity, which decides what becomes of it when its
// entity can't be made: a copy leaves the map; a loaded item or one brought back by undo was the
// user's, so it stays and is saved. Loaded items are counted in their batch.
enum class Waiting { copy, loaded, restored };

// The order that makes the entity of an item waiting in the map without one, as the map holds it
// when its turn comes (what the user changed meanwhile is kept).
class WaitingItemOrder final : public PendingOrder {
 public:
  WaitingItemOrder(std::uint32_t id, Waiting why, std::uint32_t batch = 0)
      : id_(id), generation_(mapDocument().generation), why_(why), batch_(batch),
        serial_(++state.orders) {
    state.newestOrder[id] = serial_;
  }
  ~WaitingItemOrder() override {
    auto newest = state.newestOrder.find(id_);
    if (newest != state.newestOrder.end() && newest->second == serial_) {
      state.newestOrder.erase(newest);
    }
  }

  bool start(CreationSpec& spec) override {
    const MapItem* waiting = stale() || superseded() ? nullptr : findItem(id_);
    if (!waiting || !waiting->entity.isZero()) {  // gone meanwhile, or made by another job
      --state.pending;
      if (!stale()) endBatch(false);
      return false;
    }
    model_ = waiting->model;
    spec = CreationSpec{waiting->kind, waiting->key, waiting->position, waiting->rotation.z};
    return true;
  }

  void finish(bool created, EntityHandle made) override {
    --state.pending;
    if (stale() || superseded()) {  // cleared, or the item's newer order makes its entity
      if (created) deleteOrLeaveBehind(made);
      return;
    }
    const MapItem* item = findItem(id_);
    if (!created) {
      notify("couldn't create %s", model_.c_str());
      if (why_ == Waiting::copy) {
        if (item && item->entity.isZero()) takeItem(id_);
      } else {
        endBatch(item != nullptr);
      }
      return;
    }
    if (!item || !item->entity.isZero()) {
      deleteOrLeaveBehind(made);
    } else {
      setItemEntity(id_, made);
      applyItem(*findItem(id_));  // where the user has put it meanwhile
    }
    endBatch(false);
  }

 private:
  bool stale() const { return mapDocument().generation != generation_; }
  bool superseded() const {
    auto newest = state.newestOrder.find(id_);
    return newest != state.newestOrder.end() && newest->second != serial_;
  }
  void endBatch(bool failed) const {
    if (why_ == Waiting::loaded) endBatchJob(batch_, failed);
  }

  std::uint32_t id_;
  std::uint32_t generation_;
  Waiting why_;
  std::uint32_t batch_;
  std::uint64_t serial_;
  std::string model_;
};

// The next order of the oldest feed; a feed whose map was cleared meanwhile goes whole.
void takeFromFeed() {
  CreationState::LoadFeed& feed = state.feeds.front();
  if (mapDocument().generation != feed.generation) {
    std::size_t left = feed.ids.size() - feed.next;
    state.pending -= static_cast<std::int32_t>(left);
    state.fed -= left;
    state.feeds.pop_front();
    return;
  }
  std::uint32_t id = feed.ids[feed.next++];
  --state.fed;
  state.taken.push_back(std::make_unique<WaitingItemOrder>(id, Waiting::loaded, feed.batch));
  if (feed.next == feed.ids.size()) state.feeds.pop_front();
}

// Puts the item into the map without an entity and queues the job that makes it; false, and
// counted no more, when the job queue refused the job.
bool queueWaitingItem(const MapItem& item, Waiting why) {
  MapItem waiting = item;
  waiting.entity = EntityHandle{};
  addItem(waiting);
  ++state.pending;
  if (queueCreation("create", std::make_unique<WaitingItemOrder>(waiting.id, why))) return true;
  --state.pending;
  return false;
}

}  // namespace

void queueCopy(const MapItem& copy) {
  // Refused: the copy is dropped, as one that can't be made.
  if (!queueWaitingItem(copy, Waiting::copy)) takeItem(copy.id);
}

bool createEntity(ItemKind kind, ModelKey key, Vec4 position, float headingDegrees,
                  EntityHandle& out) {
  out = EntityHandle{};
  state.alone = std::make_unique<EntityCreation>(kind, key, position, headingDegrees);
  for (;;) {
    TaskFrame frame;
    EntityCreation::Step step = state.alone->step(frame);
    if (step.done) break;
    scriptWait(step.waitMs);
  }
  out = state.alone->entity();
  bool made = state.alone->made();
  state.alone.reset();
  return made;
}

namespace {

// A creation job of `action`, which hands the pipeline what it makes.
bool queueCreationAction(const char* name, Action action) {
  bool roomNow = state.overflow.empty() && jobsWaiting() < jobQueueLimit;
  // A queue full of other work has no creation job to feed the overflow: refused as any job is.
  if (!roomNow && state.inQueueOrRunning == 0) {
    return queueJob(name, std::move(action), creationGroup());
  }
  if (state.overflow.size() >= creationWaitLimit) {
    if (!state.toldFull) notify("%s", queueFullText);
    state.toldFull = true;
    return false;
  }
  state.toldFull = false;
  ++state.inQueueOrRunning;
  Action run = [action = std::move(action)]() mutable {
    feedJobQueue();  // the place this job left in the queue
    action();
    --state.inQueueOrRunning;
  };
  state.overflow.push_back(Job{name ? name : "job", std::move(run), creationGroup()});
  feedJobQueue();
  return true;
}

// Loads this big or bigger are fed to the pipeline item by item from one job.
constexpr std::size_t feedFrom = 1024;

}  // namespace

bool queueCreation(const char* name, std::unique_ptr<CreationOrder> order) {
  return queueCreationAction(name, [order = std::move(order)]() mutable {
    state.taken.push_back(std::move(order));
    if (!state.driving) drivePipeline();
  });
}

bool queueCreate(const MapItem& item) {
  ++state.pending;
  if (queueCreation("create", std::make_unique<CreateOrder>(item))) return true;
  --state.pending;  // refused: nothing will run for it
  return false;
}

void queueEntities(std::vector<std::uint32_t> ids) {
  std::uint32_t batch = ++state.batch;
  state.batchSize = state.batchLeft = state.batchFailed = 0;
  if (ids.size() >= feedFrom) {
    const std::size_t n = ids.size();
    CreationState::LoadFeed feed{std::move(ids), 0, batch, mapDocument().generation};
    const std::uint32_t era = state.era;
    bool queued = queueCreationAction("create", [feed = std::move(feed), era]() mutable {
      if (era != state.era) return;  // a reset's leftover
      state.feeds.push_back(std::move(feed));
      if (!state.driving) drivePipeline();
    });
    if (queued) {
      state.pending += static_cast<std::int32_t>(n);
      state.fed += n;
      state.batchSize = state.batchLeft = n;
    } else {
      // Refused: the items stay in the map without entities.
      state.batchSize = n;
      state.batchFailed = n;
    }
    return;
  }
  for (std::uint32_t id : ids) {
    ++state.pending;
    ++state.batchSize;
    ++state.batchLeft;
    if (!queueCreation("create", std::make_unique<WaitingItemOrder>(id, Waiting::loaded, batch))) {
      // Refused: the item stays in the map without an entity.
      --state.pending;
      --state.batchLeft;
      ++state.batchFailed;
    }
  }
}

void queueRestored(const std::vector<std::uint32_t>& ids) {
  for (std::uint32_t id : ids) {
    const MapItem* item = findItem(id);
    if (!item) continue;
    ++state.pending;
    if (queueCreation("create", std::make_unique<WaitingItemOrder>(id, Waiting::restored))) {
      continue;
    }
    // Refused: it stays in the map without an entity, as one that can't be made.
    --state.pending;
    notify("couldn't create %s", item->model.c_str());
  }
}

std::int32_t pendingCreates() { return state.pending; }

std::size_t pendingCreateOrders() { return state.pendingOrders + state.fed; }

std::vector<EntityHandle> heldCreationEntities() {
  std::vector<EntityHandle> held;
  for (const Underway& u : state.underway) {
    if (u.done && u.creation->made()) held.push_back(u.creation->entity());
  }
  return held;
}

bool isCreationEntity(EntityHandle entity) {
  if (entity.isZero() || (!state.alone && state.underway.empty())) return false;
  TaskFrame frame;
  if (state.alone && state.alone->receiving(frame) == entity) return true;
  for (const Underway& u : state.underway) {
    if (u.creation->receiving(frame) == entity) return true;
  }
  // A task whose record can't be read now may still hand its entity over once it can.
  ModelKey model = natives::entityModel(entity);
  Vec4 at = natives::entityPosition(entity);
  if (state.alone && state.alone->mayHaveMade(model, at)) return true;
  for (const Underway& u : state.underway) {
    if (!u.done && u.creation->mayHaveMade(model, at)) return true;
  }
  return false;
}

void resetCreation() {
  std::uint32_t era = state.era + 1;
  std::uint64_t orders = state.orders;  // an order outliving the reset never matches a new one
  state = CreationState{};
  state.era = era;
  state.orders = orders;
}

}  // namespace qor
