#include "world/game_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>

#include "host/host.h"
#include "platform/host.h"
#include "platform/os.h"
#include "world/world.h"

// The game's memory of build 1.0.2.1 read the way a reader of its layout reads it: through the
// pointers, every read checked by the platform's readable-memory query first, the TLS array the
// platform says is this thread's, the game's functions called at their places in the image.

namespace sim {
namespace {

using Link = GameMemory::Link;
using Fault = GameMemory::Fault;
using Outcome = GameMemory::TaskOutcome;
using Placement = GameMemory::TypePlacement;

template <typename T>
bool readAt(std::uintptr_t at, T& out) {
  if (!os::readable(at, sizeof(T))) return false;
  os::copyGameMemory(&out, at, sizeof(T));
  return true;
}

// Where a reader had to stop: the link it could not follow, or what the finished task said.
enum class Stop {
  tlsSlot,
  holder,
  table,
  tableFunction,
  program,
  rangeCount,
  ranges,
  typeIndex,
  task,
  pinHandle,
  descriptor,
  poolSlots,
  slotSize,
  poolSlot,
  taskRecord,
  unfinished,
  refused,
  noEntity,
  done,
};

const char* stopName(Stop stop) {
  static const char* names[] = {"tlsSlot",  "holder",     "table",      "tableFunction",
                                "program",  "rangeCount", "ranges",     "typeIndex",
                                "task",     "pinHandle",  "descriptor", "poolSlots",
                                "slotSize", "poolSlot",   "taskRecord", "unfinished",
                                "refused",  "noEntity",   "done"};
  return names[static_cast<int>(stop)];
}

void PrintTo(Stop stop, std::ostream* out) { *out << stopName(stop); }

struct Image {
  std::uintptr_t start = 0, end = 0;
  bool contains(std::uintptr_t at) const { return at >= start && at < end; }
};

Image findImage(std::uintptr_t base) {
  std::uint32_t nt = 0, size = 0;
  if (!os::readable(base, 1024) || !readAt(base + 0x3c, nt) || !readAt(base + nt + 0x50, size)) {
    return {};
  }
  return {base, base + size};
}

// The chain from one TLS slot down to the script program.
struct Chain {
  Stop stop = Stop::tlsSlot;
  Image image;
  std::uintptr_t block = 0, holder = 0, program = 0;
};

Chain followSlot(const Image& image, int slot) {
  Chain c;
  c.image = image;
  void** tls = os::threadTlsArray();
  if (!tls || !readAt(reinterpret_cast<std::uintptr_t>(tls + slot), c.block) || c.block == 0 ||
      !os::readable(c.block + 0x1470, 16)) {
    return c;
  }
  c.stop = Stop::holder;
  if (!readAt(c.block + 0x1478, c.holder) || c.holder == 0 || !os::readable(c.holder, 8)) return c;
  c.stop = Stop::table;
  std::uintptr_t table = 0, function = 0;
  readAt(c.holder, table);
  if (!image.contains(table) || !readAt(table + 0x20, function)) return c;
  c.stop = Stop::tableFunction;
  if (!image.contains(function)) return c;
  c.stop = Stop::program;
  c.program = os::callFunction(function, c.holder);
  if (c.program == 0 || !os::readable(c.program + 0x144, 12)) return c;
  c.stop = Stop::rangeCount;
  std::uint32_t count = 0;
  readAt(c.program + 0x144, count);
  if (count < 1 || count > 64) return c;
  c.stop = Stop::ranges;
  std::uintptr_t ranges = 0;
  readAt(c.program + 0x148, ranges);
  if (!os::readable(ranges, 24)) return c;
  c.stop = Stop::done;
  return c;
}

struct TypeFound {
  std::uint32_t index = 0;
  int range = -1;
};

// Ranges of 24 bytes; entries of 136 with the identifier at 16; walked in chunks of 1024.
TypeFound findType(std::uintptr_t program, std::uint64_t identifier) {
  std::uint32_t count = 0;
  std::uintptr_t ranges = 0;
  readAt(program + 0x144, count);
  readAt(program + 0x148, ranges);
  for (std::uint32_t i = 0; i < count && i < 64; ++i) {
    std::uintptr_t at = ranges + 24 * i;
    if (!os::readable(at, 24)) break;
    std::uintptr_t record = 0, base = 0;
    std::uint32_t first = 0, end = 0;
    readAt(at, record);
    readAt(record + 0x30, base);
    readAt(at + 16, first);
    readAt(at + 20, end);
    if (base == 0 || end <= first || end - first > 200000) continue;
    for (std::uint32_t chunk = first; chunk < end; chunk += 1024) {
      std::uint32_t n = std::min<std::uint32_t>(1024, end - chunk);
      std::uintptr_t entries = base + std::uintptr_t{chunk - first} * 136;
      if (!os::readable(entries, std::size_t{n} * 136)) break;
      for (std::uint32_t j = 0; j < n; ++j) {
        std::uint64_t id = 0;
        os::copyGameMemory(&id, entries + j * 136 + 16, 8);
        if (id == identifier) return {chunk + j, static_cast<int>(i)};
      }
    }
  }
  return {};
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

std::uint64_t callNative(std::uint64_t hash, std::initializer_list<std::uint64_t> words) {
  nativeInit(hash);
  for (std::uint64_t w : words) nativePush64(w);
  return *nativeCall();
}

// The words of each create native, in the game's order.
std::uint64_t createNative(EntityType kind, ModelKey model, Vec4 p, float heading,
                           std::uint64_t typeIndex) {
  std::uint64_t xy = bits(p.x) | std::uint64_t{bits(p.y)} << 32;
  switch (kind) {
    case EntityType::object:
      return callNative(0xb5d931480f975ee7, {model, xy, bits(p.z), 1, 1, 0, 0, 1, 0, 0, typeIndex});
    case EntityType::ped:
      return callNative(0x84fac91ed5fe7b56,
                        {model, xy, bits(p.z) | std::uint64_t{bits(p.w)} << 32, bits(heading), 1, 0,
                         1, 0, 0, 0xff0f0403, 1, 0, 0, typeIndex});
    case EntityType::vehicle:
      return callNative(0xe964952958def7b3,
                        {model, 0, 0, 0xffffffff00000000, xy, bits(p.z), bits(heading), 0x10100, 0,
                         0, 0xbf80000000000000, 0, 0, typeIndex});
  }
  return 0;
}

struct Pin {
  std::uint64_t record[4] = {};
  std::uint32_t handle() const { return static_cast<std::uint32_t>(record[0]); }
};

void pin(const Image& image, Pin& p, std::uintptr_t task) {
  os::callFunction(image.start + 0x381a110, reinterpret_cast<std::uintptr_t>(p.record), task);
}

void release(const Image& image, Pin& p) {
  os::callFunction(image.start + 0x205d410, reinterpret_cast<std::uintptr_t>(p.record), 0);
}

// One look at a pinned task through block → descriptor → pool slot → record. A finished task is
// released, its entity handed out.
Stop poll(const Chain& c, Pin& p, EntityHandle& entity) {
  std::uintptr_t descriptor = 0, slots = 0, record = 0, word = 0;
  std::uint32_t size = 0;
  if (!readAt(c.block + 0x1470, descriptor) || !os::readable(descriptor + 0x1610, 16)) {
    return Stop::descriptor;
  }
  readAt(descriptor + 0x1610, slots);
  readAt(descriptor + 0x161c, size);
  if (slots == 0) return Stop::poolSlots;
  if (size == 0) return Stop::slotSize;
  if (!readAt(slots + std::uintptr_t{size} * ((p.handle() >> 4) & 0xffffff), word)) {
    return Stop::poolSlot;
  }
  record = word & 0x00ffffffffffffff;
  if (!os::readable(record, 64)) return Stop::taskRecord;
  std::uint8_t status = 0;
  std::uint64_t refusal = 0;
  readAt(record + 0x12, status);
  if (status != taskFinished) return Stop::unfinished;
  release(c.image, p);
  readAt(record + 0x20, refusal);
  readAt(record + 0x28, entity.lo);
  readAt(record + 0x30, entity.hi);
  if (refusal != 0) return Stop::refused;
  return entity.isZero() ? Stop::noEntity : Stop::done;
}

// The whole path once, up to the task's first look.
struct TaskRun {
  Stop stop = Stop::tlsSlot;
  Chain chain;
  Pin pin;
  std::uintptr_t task = 0;
  EntityHandle entity;
};

TaskRun startTask(EntityType kind, ModelKey model, Vec4 position, float heading, int slot = 16) {
  TaskRun r;
  r.chain = followSlot(findImage(getGameBase()), slot);
  r.stop = r.chain.stop;
  if (r.stop != Stop::done) return r;
  TypeFound type = findType(r.chain.program, taskTypeOf(kind));
  r.stop = Stop::typeIndex;
  if (type.index == 0) return r;
  r.task = createNative(kind, model, position, heading, type.index);
  r.stop = Stop::task;
  if (!os::readable(r.task, 64)) return r;
  pin(r.chain.image, r.pin, r.task);
  r.stop = Stop::pinHandle;
  if (r.pin.handle() == 0) return r;
  r.stop = poll(r.chain, r.pin, r.entity);
  return r;
}

ModelKey key(std::string_view name) { return gameModelKey(name); }

// The sample models of each kind, loaded.
World& freshWorld() {
  resetHost();
  World& world = host().world();
  for (std::string_view name : {sampleModel::crate, sampleModel::hatch, sampleModel::worker}) {
    world.setModelLoadDelay(key(name), 0);
    world.requestModel(key(name));
  }
  return world;
}

ModelKey modelOf(EntityType kind) {
  return key(kind == EntityType::object    ? sampleModel::crate
             : kind == EntityType::vehicle ? sampleModel::hatch
                                           : sampleModel::worker);
}

// The game's other modules keep their data in the low slots: a reader that trusts a slot's
// block without checking what it reads, or calls a table that isn't in the image, faults on them.
// The program answers in the world's slot alone, and each type sits in a range of its own.
TEST(GameMemoryChain, OnlyTheWorldsSlotLeadsToTheProgramAndEachTypeHasItsOwnRange) {
  World& world = freshWorld();
  Image image = findImage(getGameBase());
  EXPECT_EQ(image.start, world.memory().imageBase());
  EXPECT_EQ(image.end - image.start, GameMemory::imageBytes);
  EXPECT_TRUE(image.contains(image.start + GameMemory::pinOffset));

  for (int slot : {16, 40, 127}) {
    ASSERT_TRUE(world.memory().setTlsSlot(slot)) << slot;
    std::vector<int> hits;
    for (int s = 0; s < 128; ++s) {
      if (followSlot(image, s).stop == Stop::done) hits.push_back(s);
    }
    EXPECT_EQ(hits, std::vector<int>{slot});
  }
  // A slot another module holds can't be had.
  EXPECT_FALSE(world.memory().setTlsSlot(0));
  EXPECT_EQ(world.memory().tlsSlot(), 127);

  Chain c = followSlot(image, 127);
  std::vector<int> ranges;
  for (EntityType kind : {EntityType::object, EntityType::vehicle, EntityType::ped}) {
    TypeFound found = findType(c.program, taskTypeOf(kind));
    EXPECT_NE(found.index, 0u);
    EXPECT_EQ(found.index, world.memory().taskTypeIndex(kind));
    ranges.push_back(found.range);
  }
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(std::unique(ranges.begin(), ranges.end()), ranges.end()) << "two types share a range";
}

// What a reader finds for each placement of a type, and what the game makes of the index it
// then passes: the found index is taken, any other is refused. A type at index 0 reads like a
// missing one, although the game would take 0 for it.
TEST(GameMemoryTypes, TheGameTakesOnlyTheIndexItsProgramGives) {
  struct Case {
    Placement placement;
    bool foundNonZero;
    std::int64_t passedOffset;  // added to the found index
    Stop expected;
  } cases[] = {
      {Placement::inItsRange, true, 0, Stop::done},
      {Placement::inItsRange, true, 1, Stop::refused},
      {Placement::inItsRange, true, -1, Stop::refused},
      {Placement::missing, false, 0, Stop::refused},
      {Placement::missing, false, 1070, Stop::refused},
      {Placement::atIndexZero, false, 0, Stop::done},
  };
  for (const Case& c : cases) {
    for (EntityType kind : {EntityType::object, EntityType::vehicle, EntityType::ped}) {
      World& world = freshWorld();
      world.memory().setTaskFrames(0);
      world.memory().setTypePlacement(kind, c.placement);
      Chain chain = followSlot(findImage(getGameBase()), 16);
      ASSERT_EQ(chain.stop, Stop::done);
      TypeFound found = findType(chain.program, taskTypeOf(kind));
      EXPECT_EQ(found.index != 0, c.foundNonZero);
      std::uintptr_t task = createNative(kind, modelOf(kind), Vec4{1, 2, 3, 0}, 0,
                                         static_cast<std::uint32_t>(found.index + c.passedOffset));
      Pin p;
      pin(chain.image, p, task);
      ASSERT_NE(p.handle(), 0u);
      EntityHandle entity;
      EXPECT_EQ(stopName(poll(chain, p, entity)), std::string(stopName(c.expected)))
          << static_cast<int>(kind) << " placement " << static_cast<int>(c.placement) << " offset "
          << c.passedOffset;
      if (c.expected == Stop::refused) {
        EXPECT_TRUE(entity.isZero());
      }
    }
  }
}

// A task runs for its frames, then finishes with the entity the world created from the words
// the native was given: the model, the position (a ped's fourth lane goes nowhere) and the
// heading of a vehicle or a ped. Released, the record is the game's to free at its next step,
// after which it no longer reads as a finished task.
TEST(GameMemoryTasks, FinishAfterTheirFramesWithTheEntityOfTheirWords) {
  struct Case {
    EntityType kind;
    Vec4 position;
    float heading;
    int frames;
  } cases[] = {
      {EntityType::object, {10.5f, -20.25f, 3.0f, 0}, 0, 4},
      {EntityType::ped, {-7.0f, 8.0f, 1.5f, 9.0f}, 1.25f, 1},
      {EntityType::vehicle, {100.0f, 200.0f, -4.5f, 0}, -2.5f, 7},
  };
  for (const Case& c : cases) {
    World& world = freshWorld();
    world.memory().setTaskFrames(c.frames);
    TaskRun r = startTask(c.kind, modelOf(c.kind), c.position, c.heading);
    ASSERT_EQ(stopName(r.stop), std::string("unfinished"));
    int frames = 0;
    Stop stop = Stop::unfinished;
    while (stop == Stop::unfinished && frames < 100) {
      host().runFrame();
      ++frames;
      stop = poll(r.chain, r.pin, r.entity);
    }
    EXPECT_EQ(stopName(stop), std::string("done"));
    EXPECT_EQ(frames, c.frames);
    const Entity* entity = world.find(r.entity);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->type, c.kind);
    EXPECT_EQ(entity->model, modelOf(c.kind));
    EXPECT_EQ(entity->position.x, c.position.x);
    EXPECT_EQ(entity->position.y, c.position.y);
    EXPECT_EQ(entity->position.z, c.position.z);
    EXPECT_NEAR(world.heading(*entity), c.heading, 1e-5);
    host().runFrame();
    EXPECT_TRUE(world.memory().tasks().empty()) << "released, yet still in the pool";
    std::uint8_t status = 0;
    ASSERT_TRUE(readAt(r.task + 0x12, status));
    EXPECT_NE(status, taskFinished) << "a freed record still reads as a finished task";
  }
}

// The world's task options as a reader meets them, and what stays in the pool after the
// release: a task that never finishes is never released and stays pinned.
TEST(GameMemoryTasks, OutcomesAsAReaderMeetsThem) {
  struct Case {
    Outcome outcome;
    Stop expected;
    std::size_t pinnedLeft;
  } cases[] = {
      {Outcome::entity, Stop::done, 0},
      {Outcome::refused, Stop::refused, 0},
      {Outcome::noEntity, Stop::noEntity, 0},
      {Outcome::neverFinishes, Stop::unfinished, 1},
  };
  for (const Case& c : cases) {
    World& world = freshWorld();
    world.memory().setTaskOutcome(c.outcome);
    std::size_t entitiesBefore = world.entityCount();
    TaskRun r = startTask(EntityType::vehicle, modelOf(EntityType::vehicle), Vec4{1, 1, 1, 0}, 0);
    Stop stop = r.stop;
    for (int i = 0; i < 100 && stop == Stop::unfinished; ++i) {
      host().runFrame();
      stop = poll(r.chain, r.pin, r.entity);
    }
    EXPECT_EQ(stopName(stop), std::string(stopName(c.expected))) << static_cast<int>(c.outcome);
    EXPECT_EQ(world.entityCount(), entitiesBefore + (c.expected == Stop::done ? 1 : 0));
    host().runFrame();
    auto tasks = world.memory().tasks();
    ASSERT_EQ(tasks.size(), c.pinnedLeft);
    if (c.pinnedLeft) {
      EXPECT_EQ(tasks[0].pins, 1);
    }
  }
}

// The pin handle names the task's pool slot by bits 4 to 27; a released or never pinned task is
// the game's to free, so one left unpinned is gone the frame after it finished while a pinned one
// stays; an address that is no task gets no handle; a second release changes nothing.
TEST(GameMemoryTasks, ThePinHandleNamesThePoolSlotAndHoldsTheTask) {
  World& world = freshWorld();
  world.memory().setTaskFrames(1);
  TaskRun held = startTask(EntityType::object, modelOf(EntityType::object), Vec4{}, 0);
  ASSERT_NE(held.pin.handle(), 0u);
  std::uintptr_t unpinned = createNative(EntityType::object, modelOf(EntityType::object), Vec4{}, 0,
                                         world.memory().taskTypeIndex(EntityType::object));
  auto tasks = world.memory().tasks();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ((held.pin.handle() >> 4) & 0xffffff, tasks[0].poolIndex);
  EXPECT_EQ(tasks[0].record, held.task);
  EXPECT_EQ(tasks[1].record, unpinned);

  host().runFrame();  // both finish
  host().runFrame();  // the unpinned one is freed, the pinned one stays
  tasks = world.memory().tasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].record, held.task);
  Pin again = held.pin;
  EXPECT_EQ(poll(held.chain, held.pin, held.entity), Stop::done);
  EXPECT_EQ(world.memory().strayReleases(), 0u);
  host().runFrame();
  EXPECT_TRUE(world.memory().tasks().empty());

  release(held.chain.image, again);
  EXPECT_EQ(world.memory().strayReleases(), 1u);

  Pin none;
  pin(held.chain.image, none, world.memory().noAccessPage());
  EXPECT_EQ(none.handle(), 0u);
}

// Tasks that finish in the same frame make their entities in pool order, which once the pool has
// wrapped round is not the order they were made in. Guards a step that walks its tasks in any
// order but the pool's, or loses its way when a step frees many of them at once.
TEST(GameMemoryTasks, TasksFinishingTogetherMakeTheirEntitiesInPoolOrder) {
  World& world = freshWorld();
  GameMemory& memory = world.memory();
  auto at = [&](float x) {
    return GameMemory::TaskRequest{EntityType::object, modelOf(EntityType::object),
                                   Vec4{x, 0, 0, 0}, 0, memory.taskTypeIndex(EntityType::object)};
  };
  memory.setTaskFrames(1);
  for (int i = 0; i < GameMemory::poolCapacity - 1; ++i) ASSERT_NE(memory.createTask(at(0)), 0u);
  host().runFrame();  // they finish
  host().runFrame();  // and, pinned by nobody, are freed
  ASSERT_TRUE(memory.tasks().empty());

  memory.setTaskFrames(2);
  std::uintptr_t last = memory.createTask(at(1));   // the pool's last slot
  std::uintptr_t first = memory.createTask(at(2));  // wrapped round to its first
  auto tasks = memory.tasks();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].record, first);
  EXPECT_EQ(tasks[1].record, last);
  host().runFrame();
  host().runFrame();
  tasks = memory.tasks();
  ASSERT_EQ(tasks.size(), 2u);
  const Entity* fromFirst = world.find(tasks[0].entity);
  const Entity* fromLast = world.find(tasks[1].entity);
  ASSERT_TRUE(fromFirst && fromLast);
  EXPECT_EQ(fromFirst->position.x, 2.0f);
  EXPECT_LT(fromFirst->handle.lo, fromLast->handle.lo) << "the first slot's entity came first";
}

// Each link broken in each way stops a careful reader exactly where it breaks, never further
// on (random bytes: wherever they happen to send it, never to the end); mending the chain lets
// the same reader through again. A fault that went unnoticed, or one that broke the wrong link,
// would let the reader past its row.
TEST(GameMemoryFaults, EachBrokenLinkStopsTheReaderWhereItBreaks) {
  // Where the reader must stop; `onward`: there or anywhere after it but the end, for faults
  // that send it to an address no one can foretell.
  struct Expect {
    Stop stop;
    bool onward = false;
  };
  auto from = [](Stop stop) { return Expect{stop, true}; };
  struct Case {
    Link link;
    Expect null, noAccess, garbage, random;
  } cases[] = {
      {Link::tlsSlot, {Stop::tlsSlot}, {Stop::tlsSlot}, {Stop::tlsSlot}, {Stop::tlsSlot}},
      {Link::holder, {Stop::holder}, {Stop::holder}, {Stop::holder}, {Stop::holder}},
      {Link::table, {Stop::table}, {Stop::table}, {Stop::table}, {Stop::table}},
      {Link::tableFunction,
       {Stop::tableFunction},
       {Stop::tableFunction},
       {Stop::tableFunction},
       {Stop::tableFunction}},
      {Link::program, {Stop::program}, {Stop::program}, {Stop::program}, {Stop::program}},
      // The count shares its page with the ranges pointer: without access, no program is read.
      {Link::rangeCount,
       {Stop::rangeCount},
       {Stop::program},
       {Stop::rangeCount},
       from(Stop::rangeCount)},
      {Link::ranges, {Stop::ranges}, {Stop::ranges}, {Stop::ranges}, {Stop::ranges}},
      {Link::range, {Stop::typeIndex}, {Stop::typeIndex}, {Stop::typeIndex}, {Stop::typeIndex}},
      {Link::entryBase, {Stop::typeIndex}, {Stop::typeIndex}, {Stop::typeIndex}, {Stop::typeIndex}},
      {Link::task, {Stop::task}, {Stop::task}, {Stop::task}, {Stop::task}},
      // A handle past the pool's last slot, and one naming the slot that is never handed out.
      {Link::pinHandle,
       {Stop::pinHandle},
       {Stop::poolSlot},
       {Stop::taskRecord},
       from(Stop::poolSlot)},
      {Link::descriptor,
       {Stop::descriptor},
       {Stop::descriptor},
       {Stop::descriptor},
       {Stop::descriptor}},
      {Link::poolSlots, {Stop::poolSlots}, {Stop::poolSlot}, {Stop::poolSlot}, {Stop::poolSlot}},
      // The size shares its page with the slots pointer; a wrong size sends the reader anywhere.
      {Link::slotSize,
       {Stop::slotSize},
       {Stop::descriptor},
       from(Stop::poolSlot),
       from(Stop::poolSlot)},
      {Link::poolSlot,
       {Stop::taskRecord},
       {Stop::taskRecord},
       {Stop::taskRecord},
       {Stop::taskRecord}},
      // The task's address is its record's: without access, the native's answer is unreadable.
      {Link::taskRecord,
       {Stop::unfinished},
       {Stop::task},
       {Stop::unfinished},
       from(Stop::unfinished)},
  };
  World& world = freshWorld();
  world.memory().setTaskFrames(0);
  for (const Case& c : cases) {
    for (Fault fault : {Fault::null, Fault::noAccess, Fault::garbage, Fault::randomBytes}) {
      Expect expected = fault == Fault::null       ? c.null
                        : fault == Fault::noAccess ? c.noAccess
                        : fault == Fault::garbage  ? c.garbage
                                                   : c.random;
      world.memory().breakLink(c.link, fault);
      Stop stop = startTask(EntityType::ped, modelOf(EntityType::ped), Vec4{}, 0).stop;
      std::string where = "link " + std::to_string(static_cast<int>(c.link)) + " fault " +
                          std::to_string(static_cast<int>(fault)) + ": stopped at " +
                          stopName(stop);
      if (expected.onward) {
        EXPECT_GE(stop, expected.stop) << where;
        EXPECT_NE(stop, Stop::done) << where;
      } else {
        EXPECT_EQ(stop, expected.stop) << where << ", not " << stopName(expected.stop);
      }
      world.memory().restore();
      Stop mended = startTask(EntityType::ped, modelOf(EntityType::ped), Vec4{}, 0).stop;
      EXPECT_EQ(mended, Stop::done) << where << "; restored, stopped at " << stopName(mended);
      host().runFrame();
    }
  }
}

// A link without access is really so: reading through it faults the process, so the readable
// check, not luck, is what keeps a reader alive. One of the heap, one of the image, and a page
// that lost its access under a value.
TEST(GameMemoryFaults, ALinkWithoutAccessReallyFaults) {
  struct Case {
    Link link;
    std::uintptr_t (*target)(const Chain& chain);
  } cases[] = {
      {Link::holder,
       [](const Chain& c) { return *reinterpret_cast<std::uintptr_t*>(c.block + 0x1478); }},
      {Link::table, [](const Chain& c) { return *reinterpret_cast<std::uintptr_t*>(c.holder); }},
      {Link::rangeCount, [](const Chain& c) { return c.program + 0x144; }},
  };
  for (const Case& c : cases) {
    freshWorld();
    Chain chain = followSlot(findImage(getGameBase()), 16);
    ASSERT_EQ(chain.stop, Stop::done);
    host().world().memory().breakLink(c.link, Fault::noAccess);
    std::uintptr_t target = c.target(chain);
    EXPECT_FALSE(os::readable(target, 1)) << static_cast<int>(c.link);
    EXPECT_DEATH(
        {
          volatile std::uint8_t byte = *reinterpret_cast<volatile const std::uint8_t*>(target);
          (void)byte;
        },
        "");
  }
}

// The game's functions get what the reader passes by the system's own calling convention: the
// holder arrives first, the pin's task second, and the release's second argument is checked.
TEST(GameMemoryImage, ItsFunctionsTakeTheirArgumentsByTheSystemsConvention) {
  World& world = freshWorld();
  Image image = findImage(getGameBase());
  Chain chain = followSlot(image, 16);
  ASSERT_EQ(chain.stop, Stop::done);
  std::uintptr_t table = 0, function = 0;
  readAt(chain.holder, table);
  readAt(table + 0x20, function);
  std::uint64_t otherHolder[2] = {table, 0x123456789abcdef0};
  EXPECT_EQ(os::callFunction(function, reinterpret_cast<std::uintptr_t>(otherHolder)),
            0x123456789abcdef0u);

  std::uintptr_t task = createNative(EntityType::object, modelOf(EntityType::object), Vec4{}, 0,
                                     world.memory().taskTypeIndex(EntityType::object));
  Pin p;
  pin(image, p, task);
  EXPECT_NE(p.handle(), 0u);
  EXPECT_EQ(world.memory().tasks().at(0).pins, 1);
  EXPECT_EXIT(
      os::callFunction(image.start + 0x205d410, reinterpret_cast<std::uintptr_t>(p.record), 1),
      ::testing::ExitedWithCode(fatalExitCode), "takes 0 as its second argument");
}

// The constant words are the game's: a create call that gets one wrong stops the run, naming
// the word, rather than quietly making some other task.
TEST(TaskNatives, AWrongConstantWordStopsTheRun) {
  struct Case {
    void (*call)();
    const char* message;
  } cases[] = {
      {[] {
         callNative(0xb5d931480f975ee7, {1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1070});
       },
       "task create object: word 7 is 0x0000000000000000, the game takes 0x0000000000000001"},
      {[] {
         callNative(0xe964952958def7b3,
                    {1, 0, 0, 0xffffffff00000000, 0, 0, 0, 0x10100, 0, 0, 0xbf800000, 0, 0, 5090});
       },
       "task create vehicle: word 10 is 0x00000000bf800000"},
      {[] {
         callNative(0x84fac91ed5fe7b56,
                    {1, 0, 0, 0, 1, 0, 1, 0, 0, 0xff0f0403, 1, 0, 0, 0x100000525});
       },
       "task create ped: word 13 is 0x0000000100000525, a 32-bit value with a high half"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          resetHost();
          c.call();
        },
        ::testing::ExitedWithCode(fatalExitCode), c.message);
  }
}

// A second world made on the game thread (a test's own) takes the slot; when it goes, the
// host's world is planted again, not left dangling or missing.
TEST(GameMemoryTls, TheNewestWorldIsPlantedAndTheOlderOneReturns) {
  World& hostWorld = freshWorld();
  Image hostImage = findImage(hostWorld.memory().imageBase());
  {
    World own;
    Image ownImage = findImage(own.memory().imageBase());
    EXPECT_TRUE(own.memory().planted());
    EXPECT_FALSE(hostWorld.memory().planted());
    EXPECT_EQ(followSlot(ownImage, 16).stop, Stop::done);
    EXPECT_EQ(followSlot(hostImage, 16).stop, Stop::table) << "the host's image answered";
  }
  EXPECT_TRUE(hostWorld.memory().planted());
  EXPECT_EQ(followSlot(hostImage, 16).stop, Stop::done);
}

}  // namespace
}  // namespace sim
