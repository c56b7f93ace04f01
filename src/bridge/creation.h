#pragma once
// Every prop, vehicle and ped the editor puts into the world is made here, on the job script,
// because making one waits across frames: first through the game's task system, then, when that
// fails for any reason, through the host's own creation calls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/action.h"
#include "document/map_document.h"
#include "platform/game_types.h"

namespace qor {

// Loads the model (up to 4 s) and creates the entity; heading in degrees (props take none).
// Only on the job script, by one job at a time. On failure logs why and returns false.
bool createEntity(ItemKind kind, ModelKey key, Vec4 position, float headingDegrees,
                  EntityHandle& out);

// Queues a "create" job that makes the item's entity and puts the item into the map (replacing a
// record with the same id). A job still waiting when the map is cleared (New Map, loading) makes
// nothing, and one that was making its entity then deletes it. False when the job queue refused
// it (see queueCreation).
bool queueCreate(const MapItem& item);

// Puts a copy the editor made (copy tools, Duplicate In Place) into the map at once, without an
// entity, and queues a "create" job that makes its entity, so whatever writes the map meanwhile
// writes the copy. A copy whose entity can't be made leaves the map again ("couldn't create %s");
// one removed meanwhile gets none.
void queueCopy(const MapItem& copy);

// Queues one "create" job per id, in the order given, for items already in the map without an
// entity (a loaded map's items, in file order). Each makes the entity of its item as the map holds
// it when the job runs, so what the user changed meanwhile is kept; an item that went meanwhile
// gets none. An item whose entity can't be made stays in the map without one and is saved with
// it; when the last of these jobs has run, the user hears how many there were. A cleared map ends
// them as with queueCreate.
void queueEntities(std::vector<std::uint32_t> ids);

// Queues one "create" job per id, in the order given, for items brought back by undo or redo,
// already in the map with their own ids and without entities. Each makes the entity of its item
// as the map holds it when the job runs, as for a loaded item. One whose entity can't be made
// stays in the map without one, so it is still saved ("couldn't create %s"); one that went
// meanwhile gets none.
void queueRestored(const std::vector<std::uint32_t>& ids);

// What one creation makes: createEntity's arguments.
struct CreationSpec {
  ItemKind kind = ItemKind::prop;
  ModelKey key = 0;
  Vec4 position;
  float headingDegrees = 0;
};

// One creation job's work, for queueCreation.
class CreationOrder {
 public:
  virtual ~CreationOrder() = default;
  // Asked when its creation starts: fills what to make, or returns false when there is nothing to
  // make any more (then finish is never called).
  virtual bool start(CreationSpec& spec) = 0;
  // Told once the entity is made (`made`, with the entity) or couldn't be.
  virtual void finish(bool made, EntityHandle entity) = 0;
  // Whether finish adds to the map: such finishes are told in the order their jobs were queued.
  virtual bool addsToMap() const { return false; }
};

// Creation jobs that may wait beyond the job queue's own room: a map of this many items gets every
// entity; past it creations are refused as any job is, so no burst of copies can fill memory.
inline constexpr std::size_t creationWaitLimit = std::size_t{1} << 18;

// The most creations started in one frame, and under way at once; within them a frame starts as
// many as fit in a millisecond of it.
inline constexpr std::size_t creationStartsPerFrame = 64;
inline constexpr std::size_t creationUnderwayLimit = 256;

// Queues a creation job. Creation jobs that follow each other in the queue run together: their
// creations are under way at once, a bounded number at a time and a bounded number started per
// frame, each through exactly the calls and waits of createEntity, and a job queued before them
// waits for all of them as for any job. When the job queue is full the job waits in an overflow
// list and enters the queue, in the order given, as earlier creation jobs start. Refused (false)
// when the queue is full of other work, or with creationWaitLimit creations waiting in the
// overflow: the user hears the queue's refusal once until a creation gets in again.
bool queueCreation(const char* name, std::unique_ptr<CreationOrder> order);

// Creation jobs queued and not yet finished.
std::int32_t pendingCreates();

// For tests and the monkey: the orders pendingCreates counts that are alive, waiting in the job
// queue or under way, counted by the orders themselves.
std::size_t pendingCreateOrders();
// For tests and the monkey: the entities of creations that are done but wait for earlier ones
// before their order is told; the world holds them for no one else yet.
std::vector<EntityHandle> heldCreationEntities();

// Whether the entity is a creation's: made by one whose order has not been told yet, finished
// by the game's task of one under way, or, while that task's record can't be read, of the model
// that task makes and standing where it was asked to. The game makes a task's entity in its frame, before the job
// script takes it, so the world shows it meanwhile as if it were the game's own. Never waits.
bool isCreationEntity(EntityHandle entity);

// Drops the overflow unrun, the creations under way and the counts, as at load. Only together
// with the job queue's reset, or a creation job left in the queue would count below zero, and only
// once the job script is unregistered: a creation it was making is never resumed.
void resetCreation();

}  // namespace qor
