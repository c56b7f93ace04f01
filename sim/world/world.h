#pragma once
// The simulated game world behind the natives: entities with 16-byte handles that are never
// reused, the models the game knows and their streaming, and the options a test or a scenario sets
// to make the game behave one way or another. The player is a ped that exists from the start unless
// a scenario takes it away. Time passes only in step(), once a frame, so a run is deterministic.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/game_types.h"
#include "world/models.h"

namespace sim {

class Cameras;
class GameMemory;
class Geometry;

// The unit the game's entity rotation calls take and give back. The editor can't be told; it
// probes. halfTurns is a unit that is neither degrees nor radians (1.0 is half a turn).
enum class RotationUnit { degrees, radians, halfTurns };
double radiansPerUnit(RotationUnit unit);

// One entity as the game holds it. Every change a script makes is kept here to be read back.
struct Entity {
  EntityHandle handle;
  EntityType type = EntityType::object;
  ModelKey model = 0;
  Vec4 position;        // metres; the fourth lane is always 0. Moved through World::setPosition
  Vec4 rotation;        // pitch, roll, yaw in the world's rotation unit; fourth lane 0
  bool player = false;  // the player's ped, or another player's

  bool frozen = false;
  bool collision = true;
  bool collisionSecond = false;  // the collision call's second switch, as last given
  bool visible = true;
  bool invincible = false;
  bool canBeDamaged = true;
  int alpha = 255;    // 255 is opaque, also after a reset
  bool kept = false;  // owned by a script, which is what lets a script delete it
  int wakeCount = 0;
  int pedSettingA = 0;  // the ped settings, as last given (peds only)
  int pedSettingB = 0;
  bool refusesDelete = false;
  bool placedByGame = false;  // put there by the game itself, not created for a script
  Vec4 home;                  // where the game placed it, and how turned: its map's place
  Vec4 homeRotation;

  // A vehicle's occupants, seat −1 (the driver) first; one slot per seat of the model.
  std::vector<EntityHandle> seats;
  // A ped sitting in a vehicle: the vehicle and the seat.
  EntityHandle vehicle;
  int seat = 0;
  int leavingFrames = -1;  // told to leave: frames until it is out; −1 when not leaving
};

// The three delete calls of the game.
enum class DeleteCall { ped, vehicle, object };

class World {
 public:
  World();
  ~World();

  // --- models --------------------------------------------------------------------------------
  // Adds a model, or replaces the one with the same key (its loading state is kept).
  void addModel(const ModelInfo& model);
  const ModelInfo* model(ModelKey key) const;
  // A request starts the loading of a known model; the model is loaded once its load delay has
  // passed in frames (0: at once). Unknown and never-loading models stay unloaded.
  void requestModel(ModelKey key);
  bool modelLoaded(ModelKey key) const;
  // Options. The default delay holds for every model without a delay of its own.
  void setDefaultModelLoadDelay(int frames);
  void setModelLoadDelay(ModelKey key, int frames);
  void setNeverLoads(ModelKey key, bool never);

  // --- entities ------------------------------------------------------------------------------
  EntityHandle player() const;  // zero while there is no player
  void setPlayerPresent(bool present);
  // Another player's ped, standing at `position`.
  EntityHandle addOtherPlayer(Vec4 position);

  // Creation as a script asks for it: needs a known model of that type that has loaded, else a
  // zero handle. The heading is in radians and turned into the world's rotation unit.
  EntityHandle spawn(EntityType type, ModelKey model, Vec4 position, float headingRadians = 0);
  // An entity the game put there itself (parked vehicles, props of the map): no loading needed,
  // not kept by any script. The rotation is in the world's unit.
  EntityHandle addGameEntity(EntityType type, ModelKey model, Vec4 position, Vec4 rotation = {});

  Entity* find(EntityHandle handle);
  const Entity* find(EntityHandle handle) const;
  bool exists(EntityHandle handle) const;
  std::size_t entityCount() const { return entities_.size(); }
  // Every entity in the order of creation.
  std::vector<const Entity*> entities() const;
  // The entities whose box, however turned, the segment from `from` to `to` may touch, in the
  // order of creation: those whose place lies near the segment seen from above, and every one
  // whose box is too large, whose model is unknown or whose place is too far out to be filed by
  // it. A ray test looks only at these.
  std::vector<const Entity*> entitiesNear(Vec4 from, Vec4 to) const;
  // Entities deleted so far, as they were when they went, in order.
  const std::vector<Entity>& deleted() const { return deleted_; }

  void setPosition(Entity& entity, Vec4 position);  // carries a vehicle's occupants along
  // Heading in radians, (−π, π], from the yaw through the rotation unit.
  float heading(const Entity& entity) const;
  // `offset` in the entity's own frame, turned by its yaw, pitch and roll and moved to its place.
  Vec4 offsetToWorld(const Entity& entity, Vec4 offset) const;
  // The sines and cosines of an entity's three angles, worked out once for several offsets:
  // offsetToWorld(entity, offset, turnOf(entity)) is offsetToWorld(entity, offset) to the bit.
  struct Turn {
    double sinPitch, cosPitch, sinRoll, cosRoll, sinYaw, cosYaw;
  };
  Turn turnOf(const Entity& entity) const;
  Vec4 offsetToWorld(const Entity& entity, Vec4 offset, const Turn& turn) const;

  // The game deletes with `call` only what that call deletes: delete ped only peds, delete
  // vehicle only vehicles, delete object objects and anything else it is given. It also needs
  // the entity kept by a script, never deletes a player, and not one that refuses (option).
  // True when the entity went.
  bool remove(DeleteCall call, EntityHandle handle);

  // Vehicles. Seats run from −1 (the driver) to seatCount − 1.
  int seatCount(const Entity& vehicle) const;
  bool seatPed(EntityHandle vehicle, EntityHandle ped, int seat);  // false if taken or no seat
  EntityHandle pedInSeat(const Entity& vehicle, int seat) const;
  // Told to leave: gets out on the vehicle's left once the leave delay has passed (at once
  // without one); nothing if not in a vehicle, and asking again doesn't start over.
  void leaveVehicle(Entity& ped);
  // Option: frames a ped takes to get out after it is told (0, the default: at once).
  void setLeaveFrames(int frames) { leaveFrames_ = frames < 0 ? 0 : frames; }

  // Option: a prop the game placed comes back, a fresh entity at its map's place, this many
  // frames after a script deleted it, as when the game streams the area in again; 0 (the
  // default): it stays gone. A hide of its model over that place hides the copy that came back.
  void setWorldPropReturn(int frames) { propReturnFrames_ = frames < 0 ? 0 : frames; }

  // --- world-model hides --------------------------------------------------------------------
  // While a hide stands, every entity of its model that the game placed itself within the radius
  // of its position is hidden. Unhide takes away one hide with exactly that position, radius and
  // model; false when there is none.
  struct ModelHide {
    Vec4 position;  // fourth lane 0
    float radius = 0;
    ModelKey model = 0;
  };
  void hideModel(Vec4 position, float radius, ModelKey model);
  bool unhideModel(Vec4 position, float radius, ModelKey model);
  const std::vector<ModelHide>& modelHides() const { return modelHides_; }
  bool hiddenByModelHide(const Entity& entity) const;

  // --- options -------------------------------------------------------------------------------
  void setRotationUnit(RotationUnit unit) { rotationUnit_ = unit; }
  RotationUnit rotationUnit() const { return rotationUnit_; }
  // The host's spawnObject, spawnVehicle or spawnPed fails for that type (the task path doesn't).
  void setHostSpawnFails(EntityType type, bool fails);
  bool hostSpawnFails(EntityType type) const;
  // The entity, or every entity of the model, can't be deleted: the delete calls do nothing.
  void setRefusesDelete(EntityHandle handle, bool refuses);
  void setModelRefusesDelete(ModelKey key, bool refuses);

  // --- time ----------------------------------------------------------------------------------
  // Called by the host once per frame after the scripts have run.
  void step();
  std::uint64_t frames() const { return frames_; }

  // The game's memory for build 1.0.2.1 (game_memory.h); its tasks step with the world.
  GameMemory& memory() { return *memory_; }

  // The ground, the buildings and the ray tests (geometry.h).
  Geometry& geometry() { return *geometry_; }
  const Geometry& geometry() const { return *geometry_; }

  // The gameplay camera, the script cameras and what the screen shows (cameras.h).
  Cameras& cameras() { return *cameras_; }
  const Cameras& cameras() const { return *cameras_; }

  // A call the game can't take (a rotation order it doesn't know, a null address): the host
  // stops the run. Without a handler the message goes to stderr and the process aborts.
  void onFault(std::function<void(const std::string&)> handler) { faultHandler_ = handler; }
  [[noreturn]] void fault(const std::string& message) const;

 private:
  struct ModelRecord {
    ModelInfo info;
    bool requested = false;
    bool loaded = false;
    int framesLeft = 0;
  };

  EntityHandle nextHandle();
  Entity& create(EntityType type, ModelKey model, Vec4 position, Vec4 rotation);
  int loadDelay(const ModelRecord& record) const;
  void unseat(Entity& ped);
  void getOut(Entity& ped);
  void file(const Entity& entity) const;
  void unfile(std::uint64_t lo) const;
  std::uint64_t cellOf(const Entity& entity) const;

  std::map<std::uint64_t, Entity> entities_;  // by the handle's low word: creation order
  // The peds counting down to getting out (leavingFrames > 0), by the same key, so a frame steps
  // these in the order it always did without walking every entity.
  std::set<std::uint64_t> leaving_;
  // The entities by the square of the ground their place stands over, so that a ray test looks
  // only at the squares along the ray. Built when first asked and again after a model changed,
  // since a model's box decides where its entities go. An entity stays where the map keeps it
  // until it is deleted, so its address holds while it is filed.
  struct Filed {
    std::uint64_t lo;
    const Entity* entity;
  };
  mutable std::unordered_map<std::uint64_t, std::vector<Filed>> cells_;
  mutable std::unordered_map<std::uint64_t, std::uint64_t> filedIn_;  // the low word's square
  mutable bool cellsStale_ = true;
  std::vector<Entity> deleted_;
  std::uint64_t serial_ = 0;
  EntityHandle player_;

  std::unordered_map<ModelKey, ModelRecord> models_;  // looked up per entity by each ray test
  // The requested models not loaded yet: a frame steps only these, not the whole list of models.
  std::vector<ModelKey> loading_;
  int defaultLoadFrames_ = 3;

  RotationUnit rotationUnit_ = RotationUnit::degrees;
  bool hostSpawnFails_[3] = {false, false, false};
  std::set<ModelKey> modelsRefusingDelete_;

  std::vector<ModelHide> modelHides_;

  struct Return {
    ModelKey model = 0;
    Vec4 position, rotation;
    int framesLeft = 0;
  };
  std::vector<Return> returns_;  // deleted props of the game's on their way back
  int propReturnFrames_ = 0;
  int leaveFrames_ = 0;

  std::uint64_t frames_ = 0;
  std::function<void(const std::string&)> faultHandler_;
  std::unique_ptr<GameMemory> memory_;
  std::unique_ptr<Geometry> geometry_;
  std::unique_ptr<Cameras> cameras_;
};

}  // namespace sim
