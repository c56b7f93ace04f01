/*
 * Holds the simulated game's state: entities in a map keyed by a rising serial, model records that
 * count down to loaded, and queues for peds getting out and props coming back. Spawned, player and
 * game-placed entities all go through create(), which gives each a handle and files it under a
 * square of the ground. entitiesNear() reads that grid for the ray tests, so code that moves an
 * entity must file it again and code that erases one must unfile it first. Seating is recorded on
 * both the vehicle and the ped, and unseat() clears the two sides together. Countdowns move only
 * in step(), which runs models, leaving peds, returning props and then the memory tasks.
 */
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "world/cameras.h"
#include "world/game_memory.h"
#include "world/geometry.h"

namespace sim {

namespace {
// The high word marks handles as the game's, so a handle made up from small numbers never matches.
constexpr std::uint64_t handleTag = 0x51D0000000000000;

int typeIndex(EntityType type) { return static_cast<int>(type); }

// Squares of the ground for the ray tests. An entity is filed by its place when its box, however
// turned, stays within `cellSize` of it, and its place is near enough for the float rounding of
// its turned box to stay small; the rest are `wideCell`, looked at by every ray.
constexpr double cellSize = 16;
// At 16 metres a square this is at most 6,250 squares from the origin, far inside `cellBias`, so a
// filed entity's key can't overflow its half.
constexpr double placeLimit = 100'000;
constexpr std::int64_t cellBias = 1 << 20;  // every square's numbers biased positive
// No real square has this key: cellKey() never fills both halves with ones for the squares used
// here.
constexpr std::uint64_t wideCell = ~std::uint64_t{0};

// x goes in the high half and y in the low one. Square (-1, 2) becomes 1048575 and 1048578;
// without the bias a negative y would spread its sign bits over the x half.
std::uint64_t cellKey(std::int64_t x, std::int64_t y) {
  return static_cast<std::uint64_t>(x + cellBias) << 32 | static_cast<std::uint64_t>(y + cellBias);
}
}  // namespace

double radiansPerUnit(RotationUnit unit) {
  switch (unit) {
    case RotationUnit::degrees:
      return std::numbers::pi / 180.0;
    case RotationUnit::radians:
      return 1.0;
    case RotationUnit::halfTurns:
      return std::numbers::pi;
  }
  return 1.0;
}

// The player is made here, so it takes serial 1. The parts that are given the world are built
// after the models and the player exist.
World::World() {
  for (const ModelInfo& model : sampleModels()) addModel(model);
  setPlayerPresent(true);
  memory_ = std::make_unique<GameMemory>(*this);
  geometry_ = std::make_unique<Geometry>();
  cameras_ = std::make_unique<Cameras>(*this);
}

// Defined here because the header only forward-declares the classes its unique_ptr members own,
// and deleting them needs the full types.
World::~World() = default;

// --- models ------------------------------------------------------------------------------------

void World::addModel(const ModelInfo& model) {
  // Only `info` is replaced, so a load under way goes on. Vehicles already standing keep the
  // number of seat slots they were created with.
  models_[model.key].info = model;
  cellsStale_ = true;
}

const ModelInfo* World::model(ModelKey key) const {
  auto it = models_.find(key);
  return it == models_.end() ? nullptr : &it->second.info;
}

// A negative `loadFrames` means the model has no delay of its own; 0 is a real delay and loads at
// once.
int World::loadDelay(const ModelRecord& record) const {
  return record.info.loadFrames >= 0 ? record.info.loadFrames : defaultLoadFrames_;
}

void World::requestModel(ModelKey key) {
  auto it = models_.find(key);
  if (it == models_.end()) return;
  ModelRecord& record = it->second;
  if (record.info.neverLoads || record.loaded || record.requested) return;
  record.requested = true;
  // The delay is read once, here, so changing it later doesn't affect a load in progress. With 3,
  // the third step() from now marks the model loaded.
  record.framesLeft = loadDelay(record);
  record.loaded = record.framesLeft <= 0;
  if (!record.loaded) loading_.push_back(key);
}

bool World::modelLoaded(ModelKey key) const {
  auto it = models_.find(key);
  return it != models_.end() && it->second.loaded;
}

void World::setDefaultModelLoadDelay(int frames) { defaultLoadFrames_ = frames < 0 ? 0 : frames; }

void World::setModelLoadDelay(ModelKey key, int frames) {
  auto it = models_.find(key);
  // Clamped because a negative value would mean "use the default" to loadDelay().
  if (it != models_.end()) it->second.info.loadFrames = frames < 0 ? 0 : frames;
}

// Setting the flag also unloads the model. Lifting it doesn't load the model again; that takes a
// new request.
void World::setNeverLoads(ModelKey key, bool never) {
  auto it = models_.find(key);
  if (it == models_.end()) return;
  it->second.info.neverLoads = never;
  if (never) {
    it->second.requested = false;
    it->second.loaded = false;
    // Gone at once, so a request after the flag is lifted again is not stepped twice.
    std::erase(loading_, key);
  }
}

// --- entities ----------------------------------------------------------------------------------

EntityHandle World::player() const { return player_; }

// Does nothing when the player is already as asked. A player brought back is a new ped with a new
// handle, and taking it away bypasses remove(), so it isn't listed in `deleted_`.
void World::setPlayerPresent(bool present) {
  if (present && player_.isZero()) {
    Entity& ped = create(EntityType::ped, gameModelKey(sampleModel::player), Vec4{}, Vec4{});
    ped.player = true;
    player_ = ped.handle;
  } else if (!present && !player_.isZero()) {
    Entity* ped = find(player_);
    // Frees its seat and takes it out of `leaving_`; step() looks up those keys without checking
    // that the entity is still there.
    if (ped) unseat(*ped);
    unfile(player_.lo);
    entities_.erase(player_.lo);
    player_ = EntityHandle{};
  }
}

// `player_` is left alone; the flag is what keeps remove() from deleting this ped.
EntityHandle World::addOtherPlayer(Vec4 position) {
  Entity& ped = create(EntityType::ped, gameModelKey(sampleModel::player), position, Vec4{});
  ped.player = true;
  return ped.handle;
}

// The serial only rises and is the map's key, which makes the map's order the order of creation.
// It starts at 1, so no entity has low word 0 and a zero handle finds nothing.
EntityHandle World::nextHandle() {
  ++serial_;
  return EntityHandle{serial_, handleTag | serial_};
}

// Checks neither the model's type nor its loading; spawn() does that for scripts. The reference
// stays good while other entities come and go, since map nodes don't move.
Entity& World::create(EntityType type, ModelKey model, Vec4 position, Vec4 rotation) {
  EntityHandle handle = nextHandle();
  Entity& entity = entities_[handle.lo];
  entity.handle = handle;
  entity.type = type;
  entity.model = model;
  entity.position = Vec4{position.x, position.y, position.z, 0};
  entity.rotation = Vec4{rotation.x, rotation.y, rotation.z, 0};
  if (type == EntityType::vehicle) {
    const ModelInfo* info = this->model(model);
    // One slot more than the model's seats, for the driver at seat −1. A vehicle of unknown model
    // gets the driver's slot alone.
    entity.seats.resize(static_cast<std::size_t>((info ? info->seats : 0) + 1));
  }
  // Must follow the model and position, from which the square is worked out.
  file(entity);
  return entity;
}

EntityHandle World::spawn(EntityType type, ModelKey model, Vec4 position, float headingRadians) {
  const ModelInfo* info = this->model(model);
  if (!info || info->type != type || !modelLoaded(model)) return EntityHandle{};
  // An object ignores the heading and stands at yaw 0. For the others a heading of π/2 is stored
  // as 90 in degrees or 0.5 in half turns.
  float yaw = type == EntityType::object
                  ? 0.0f
                  : static_cast<float>(headingRadians / radiansPerUnit(rotationUnit_));
  return create(type, model, position, Vec4{0, 0, yaw, 0}).handle;
}

EntityHandle World::addGameEntity(EntityType type, ModelKey model, Vec4 position, Vec4 rotation) {
  Entity& entity = create(type, model, position, rotation);
  entity.placedByGame = true;
  // Kept apart from the current place, so a prop that was moved before its deletion still returns
  // to where it was first put.
  entity.home = entity.position;
  entity.homeRotation = entity.rotation;
  return entity.handle;
}

// The low word finds the entry, then the whole handle must match, so a bare serial with another
// high word gives null.
Entity* World::find(EntityHandle handle) {
  auto it = entities_.find(handle.lo);
  if (it == entities_.end() || !(it->second.handle == handle)) return nullptr;
  return &it->second;
}

const Entity* World::find(EntityHandle handle) const {
  auto it = entities_.find(handle.lo);
  if (it == entities_.end() || !(it->second.handle == handle)) return nullptr;
  return &it->second;
}

bool World::exists(EntityHandle handle) const { return find(handle) != nullptr; }

std::vector<const Entity*> World::entities() const {
  std::vector<const Entity*> list;
  list.reserve(entities_.size());
  for (const auto& [lo, entity] : entities_) list.push_back(&entity);
  return list;
}

// Chooses the square an entity is filed under. A box reaching 1, 2.5 and 1 metres has its farthest
// corner at about 2.87, giving a reach of about 3.6, so it is filed by place; a corner beyond
// about 12.8 metres makes it wide.
std::uint64_t World::cellOf(const Entity& entity) const {
  const ModelInfo* info = model(entity.model);
  if (!info) return wideCell;
  // The larger side on each axis, because the box needn't be centred on the entity's place.
  const double cx = std::max(std::fabs(info->min.x), std::fabs(info->max.x));
  const double cy = std::max(std::fabs(info->min.y), std::fabs(info->max.y));
  const double cz = std::max(std::fabs(info->min.z), std::fabs(info->max.z));
  // The ray test's own reach for a box this far out is at most 1.11 times its farthest corner.
  const double reach = 1.25 * std::sqrt(cx * cx + cy * cy + cz * cz) + 0.01;
  const Vec4& p = entity.position;
  if (!(reach <= cellSize) || !(std::fabs(p.x) <= placeLimit) || !(std::fabs(p.y) <= placeLimit) ||
      !(std::fabs(p.z) <= placeLimit)) {
    return wideCell;  // NaNs too
  }
  // Floor, not truncation: x = -0.5 belongs to square -1, while truncation would put it in square
  // 0 with x = 0.5.
  return cellKey(static_cast<std::int64_t>(std::floor(p.x / cellSize)),
                 static_cast<std::int64_t>(std::floor(p.y / cellSize)));
}

// Files a new entity or moves one whose square changed; calling it again is harmless. Const, with
// mutable tables, because the const entitiesNear() fills them.
void World::file(const Entity& entity) const {
  if (cellsStale_) return;  // all filed afresh when next asked
  const std::uint64_t lo = entity.handle.lo;
  const std::uint64_t cell = cellOf(entity);
  auto [it, fresh] = filedIn_.try_emplace(lo, cell);
  if (!fresh) {
    // The entry holds the entity's address, not its position, so a move within the square needs no
    // update.
    if (it->second == cell) return;
    std::erase_if(cells_[it->second], [lo](const Filed& f) { return f.lo == lo; });
    it->second = cell;
  }
  cells_[cell].push_back(Filed{lo, &entity});
}

// Works even while the squares are stale, as old entries may still hold the address of an entity
// about to be erased.
void World::unfile(std::uint64_t lo) const {
  auto it = filedIn_.find(lo);
  if (it == filedIn_.end()) return;
  std::erase_if(cells_[it->second], [lo](const Filed& f) { return f.lo == lo; });
  filedIn_.erase(it);
}

std::vector<const Entity*> World::entitiesNear(Vec4 from, Vec4 to) const {
  if (cellsStale_) {
    cells_.clear();
    filedIn_.clear();
    // Cleared before the loop, because file() returns at once while it is set.
    cellsStale_ = false;
    for (const auto& [lo, entity] : entities_) file(entity);
  }
  const double ax = from.x, ay = from.y, bx = to.x, by = to.y;
  // Any filed entity near enough to be touched stands within `cellSize` of the segment seen from
  // above; `margin` adds a little for the rounding of what follows.
  const double margin = cellSize + 0.01;
  // A segment from x = 10 to x = 40 gives columns -1 to 3: floor(-6.01 / 16) and floor(56.01 /
  // 16).
  const double lowX = std::floor((std::min(ax, bx) - margin) / cellSize);
  const double highX = std::floor((std::max(ax, bx) + margin) / cellSize);
  const double lowY = std::floor((std::min(ay, by) - margin) / cellSize);
  const double highY = std::floor((std::max(ay, by) + margin) / cellSize);
  // A ray out where nothing is filed, or along more columns of squares than there are
  // entities: all of them.
  if (!(highX - lowX <= static_cast<double>(entities_.size()) + 64) ||
      !(std::fabs(lowX) < cellBias && std::fabs(highX) < cellBias &&
        std::fabs(lowY) < cellBias && std::fabs(highY) < cellBias)) {
    // The tests above are written negated so that NaN coordinates end here too, before any cast to
    // an integer.
    return entities();
  }
  std::vector<Filed> near;
  auto take = [&](std::uint64_t cell) {
    auto it = cells_.find(cell);
    if (it != cells_.end()) near.insert(near.end(), it->second.begin(), it->second.end());
  };
  // Column by column: the squares within `margin` of the part of the segment that passes within
  // `margin` of the column.
  const double dx = bx - ax, dy = by - ay;
  for (auto x = static_cast<std::int64_t>(lowX); x <= static_cast<std::int64_t>(highX); ++x) {
    double first = 0, last = 1;
    // With no extent in x the whole segment counts for each column, and dividing by `dx` is
    // avoided.
    if (dx != 0) {
      // Fractions of the segment at which it enters and leaves the widened column. From (0, 0) to
      // (100, 50), column 2 gives about 0.16 to 0.64, so y runs from about 8 to 32 and squares -1
      // to 3 are taken.
      const double left = (static_cast<double>(x) * cellSize - margin - ax) / dx;
      const double right = (static_cast<double>(x + 1) * cellSize + margin - ax) / dx;
      // A segment running towards −x has `left` and `right` swapped, hence the min and max.
      first = std::max(0.0, std::min(left, right));
      last = std::min(1.0, std::max(left, right));
      if (first > last) continue;
    }
    const double y0 = ay + dy * first, y1 = ay + dy * last;
    const double bottom = std::floor((std::min(y0, y1) - margin) / cellSize);
    const double top = std::floor((std::max(y0, y1) + margin) / cellSize);
    for (auto y = static_cast<std::int64_t>(bottom); y <= static_cast<std::int64_t>(top); ++y) {
      take(cellKey(x, y));
    }
  }
  take(wideCell);
  // Squares are visited by place, so sorting by serial restores creation order. There are no
  // duplicates, since an entity is filed in one square and each square is taken once.
  std::sort(near.begin(), near.end(), [](const Filed& a, const Filed& b) { return a.lo < b.lo; });
  std::vector<const Entity*> list;
  list.reserve(near.size());
  for (const Filed& f : near) list.push_back(f.entity);
  return list;
}

// Writing `position` directly would leave the entity in its old square, where a ray test could
// miss it. Empty seats hold zero handles, which find() turns into null.
void World::setPosition(Entity& entity, Vec4 position) {
  entity.position = Vec4{position.x, position.y, position.z, 0};
  file(entity);
  for (EntityHandle occupant : entity.seats) {
    if (Entity* ped = find(occupant)) {
      ped->position = entity.position;
      file(*ped);
    }
  }
}

float World::heading(const Entity& entity) const {
  // The remainder lies in [−π, π], and the next line moves −π to π. 270 degrees becomes −π/2.
  double h =
      std::remainder(entity.rotation.z * radiansPerUnit(rotationUnit_), 2 * std::numbers::pi);
  if (h <= -std::numbers::pi) h += 2 * std::numbers::pi;
  return static_cast<float>(h);
}

Vec4 World::offsetToWorld(const Entity& entity, Vec4 offset) const {
  return offsetToWorld(entity, offset, turnOf(entity));
}

World::Turn World::turnOf(const Entity& entity) const {
  const double unit = radiansPerUnit(rotationUnit_);
  const double pitch = entity.rotation.x * unit;
  const double roll = entity.rotation.y * unit;
  const double yaw = entity.rotation.z * unit;
  return Turn{std::sin(pitch), std::cos(pitch), std::sin(roll),
              std::cos(roll),  std::sin(yaw),   std::cos(yaw)};
}

Vec4 World::offsetToWorld(const Entity& entity, Vec4 offset, const Turn& turn) const {
  // Order 2: roll about y first, then pitch about x, then yaw about z. Yaw 0 faces +y.
  double x = offset.x, y = offset.y, z = offset.z;
  // Both results need the old x and z, so they go to temporaries before either is overwritten; the
  // pitch and yaw steps do the same.
  double rx = x * turn.cosRoll + z * turn.sinRoll;
  double rz = -x * turn.sinRoll + z * turn.cosRoll;
  x = rx;
  z = rz;
  double py = y * turn.cosPitch - z * turn.sinPitch;
  double pz = y * turn.sinPitch + z * turn.cosPitch;
  y = py;
  z = pz;
  double yx = x * turn.cosYaw - y * turn.sinYaw;
  double yy = x * turn.sinYaw + y * turn.cosYaw;
  return Vec4{static_cast<float>(entity.position.x + yx),
              static_cast<float>(entity.position.y + yy), static_cast<float>(entity.position.z + z),
              0};
}

// All refusals come before the first change, so a false result leaves the world as it was.
bool World::remove(DeleteCall call, EntityHandle handle) {
  Entity* entity = find(handle);
  if (!entity) return false;
  bool fits = call == DeleteCall::object ||
              (call == DeleteCall::ped && entity->type == EntityType::ped) ||
              (call == DeleteCall::vehicle && entity->type == EntityType::vehicle);
  if (!fits || !entity->kept || entity->player || entity->refusesDelete ||
      modelsRefusingDelete_.count(entity->model)) {
    return false;
  }
  unseat(*entity);
  // Occupants aren't deleted with their vehicle: they stay at their place, no longer seated, and
  // any pending leave is dropped.
  for (EntityHandle occupant : entity->seats) {
    if (Entity* ped = find(occupant)) {
      ped->vehicle = EntityHandle{};
      ped->leavingFrames = -1;
      leaving_.erase(ped->handle.lo);
    }
  }
  if (entity->placedByGame && entity->type == EntityType::object && propReturnFrames_ > 0) {
    returns_.push_back(
        Return{entity->model, entity->home, entity->homeRotation, propReturnFrames_});
  }
  // Copied before the erase but after unseat(), so a deleted ped's copy names no vehicle.
  deleted_.push_back(*entity);
  // Before the erase, so that no square keeps the address of an entity that is gone.
  unfile(handle.lo);
  entities_.erase(handle.lo);
  return true;
}

// --- vehicles ----------------------------------------------------------------------------------

int World::seatCount(const Entity& vehicle) const {
  // Leaves out the driver's slot: with 4 slots the count is 3 and the seats are −1 to 2.
  return vehicle.seats.empty() ? 0 : static_cast<int>(vehicle.seats.size()) - 1;
}

bool World::seatPed(EntityHandle vehicle, EntityHandle ped, int seat) {
  Entity* car = find(vehicle);
  Entity* person = find(ped);
  if (!car || !person || person->type != EntityType::ped || seat < -1 || seat >= seatCount(*car)) {
    return false;
  }
  EntityHandle& slot = car->seats[static_cast<std::size_t>(seat + 1)];
  // Also refuses a ped that already sits in this very seat.
  if (exists(slot)) return false;
  // After the checks, so a refused ped keeps its old seat, and before the slot is filled: unseat()
  // clears the ped from every slot of its current vehicle, which would wipe the new one when it
  // changes seats within the same car.
  unseat(*person);
  slot = ped;
  person->vehicle = vehicle;
  person->seat = seat;
  person->position = car->position;
  file(*person);
  return true;
}

EntityHandle World::pedInSeat(const Entity& vehicle, int seat) const {
  if (seat < -1 || seat >= seatCount(vehicle)) return EntityHandle{};
  EntityHandle occupant = vehicle.seats[static_cast<std::size_t>(seat + 1)];
  return exists(occupant) ? occupant : EntityHandle{};
}

// Undoes both sides of the seating and cancels a pending leave, but doesn't move the ped. Harmless
// for an entity that isn't seated, so remove() calls it for any type.
void World::unseat(Entity& ped) {
  if (Entity* car = find(ped.vehicle)) {
    for (EntityHandle& slot : car->seats) {
      if (slot == ped.handle) slot = EntityHandle{};
    }
  }
  ped.vehicle = EntityHandle{};
  ped.seat = 0;
  ped.leavingFrames = -1;
  leaving_.erase(ped.handle.lo);
}

void World::getOut(Entity& ped) {
  const Entity* car = find(ped.vehicle);
  if (!car) return;
  // Two metres along the vehicle's own −x, its left since yaw 0 faces +y. From a level car at (10,
  // 5, 0), the ped lands at (8, 5, 0) for yaw 0 and at (10, 3, 0) for a quarter turn.
  Vec4 outside = offsetToWorld(*car, Vec4{-2.0f, 0, 0, 0});
  unseat(ped);
  ped.position = outside;
  file(ped);
}

void World::leaveVehicle(Entity& ped) {
  if (!find(ped.vehicle) || ped.leavingFrames >= 0) return;
  if (leaveFrames_ == 0) {
    getOut(ped);
  } else {
    // The delay is copied, so changing the option later doesn't affect a ped already on its way
    // out.
    ped.leavingFrames = leaveFrames_;
    leaving_.insert(ped.handle.lo);
  }
}

// --- options -----------------------------------------------------------------------------------

void World::setHostSpawnFails(EntityType type, bool fails) {
  // Only recorded for the host to ask about; spawn() doesn't look at it.
  hostSpawnFails_[typeIndex(type)] = fails;
}

bool World::hostSpawnFails(EntityType type) const { return hostSpawnFails_[typeIndex(type)]; }

void World::setRefusesDelete(EntityHandle handle, bool refuses) {
  if (Entity* entity = find(handle)) entity->refusesDelete = refuses;
}

void World::setModelRefusesDelete(ModelKey key, bool refuses) {
  if (refuses) {
    // Held by key, so it also covers entities of the model created later.
    modelsRefusingDelete_.insert(key);
  } else {
    modelsRefusingDelete_.erase(key);
  }
}

// --- time --------------------------------------------------------------------------------------

void World::step() {
  ++frames_;
  std::erase_if(loading_, [this](ModelKey key) {
    // No check needed: requestModel() queues only keys it has found in `models_`.
    ModelRecord& record = models_.find(key)->second;
    if (--record.framesLeft > 0) return false;
    record.loaded = true;
    return true;
  });
  for (auto it = leaving_.begin(); it != leaving_.end();) {
    Entity& ped = entities_.find(*it)->second;
    if (--ped.leavingFrames > 0) {
      ++it;
      continue;
    }
    // Taken out before getOut(), whose unseat() erases the same key; otherwise the iterator would
    // be left pointing at an erased element.
    it = leaving_.erase(it);
    getOut(ped);
  }
  for (auto it = returns_.begin(); it != returns_.end();) {
    if (--it->framesLeft > 0) {
      ++it;
      continue;
    }
    // The prop returns with a new handle and the same home, so it can be deleted and come back
    // again. The record is read here, before it is erased.
    addGameEntity(EntityType::object, it->model, it->position, it->rotation);
    it = returns_.erase(it);
  }
  // Last, so its tasks run after this frame's loads, exits and returns are done.
  memory_->step();
}

void World::fault(const std::string& message) const {
  // A handler that wants the process to survive must not return, for example by throwing; if it
  // returns, the message is printed and the process aborts.
  if (faultHandler_) faultHandler_(message);
  std::fprintf(stderr, "simulated game: %s\n", message.c_str());
  std::abort();
}

}  // namespace sim
