#pragma once
// Inside the game's memory (game_memory.cpp builds the image and the thread chain,
// task_pool.cpp runs the pool): build 1.0.2.1's layout and the state both work on.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "world/game_memory.h"
#include "world/game_pages.h"

namespace sim {
namespace layout {

using pages::Access;
using pages::pageSize;

// Build 1.0.2.1's layout, offsets in bytes.
inline constexpr std::uintptr_t blockDescriptor = 0x1470, blockHolder = 0x1478;
inline constexpr std::uintptr_t blockBytes = 0x2000;
inline constexpr std::uintptr_t holderTable = 0, holderProgram = 8;
inline constexpr std::uintptr_t tableProgramFunction = 0x20;
inline constexpr std::uintptr_t programRangeCount = 0x144, programRanges = 0x148;
inline constexpr std::uintptr_t rangeBytes = 24, rangeFirst = 16, rangeEnd = 20;
inline constexpr std::uintptr_t rangeRecordEntries = 0x30;
inline constexpr std::uintptr_t entryBytes = 136, entryIdentifier = 16;
inline constexpr std::uintptr_t descriptorSlots = 0x1610, descriptorSlotSize = 0x161c;
inline constexpr std::uintptr_t descriptorBytes = 0x1800;
inline constexpr std::uint32_t poolSlotBytes = 0x18;
inline constexpr std::uintptr_t taskRecordBytes = 0x80;

// Places in the image: the header page, code, and read-only data.
inline constexpr std::uintptr_t ntHeaderAt = 0x100;
inline constexpr std::uintptr_t textAt = 0x1000, programFunctionAt = 0x1040;
inline constexpr std::uintptr_t rdataAt = 0x3900000, tableAt = rdataAt + 0x80;
// Where an executable whose image ends before tableAt keeps its table instead.
inline constexpr std::uintptr_t lowTableAt = 0x1000080;
inline constexpr std::uintptr_t dataAt = 0x3980000;
inline constexpr std::uintptr_t imageNoAccessAt = 0x3000000;
inline constexpr int tableFunctions = 8;

inline constexpr std::size_t heapBytes = 16u << 20;
// Pages without access that broken links point at: as long as the pool's slots and a thread
// block, so that every offset a reader adds to such a link still lands in them.
inline constexpr std::size_t noAccessBytes = 0x4000;
inline constexpr std::uint64_t notAnAddress = 0xdeadbeefdeadbeef;  // not canonical: never mapped
inline constexpr std::uint32_t notACount = 0xdeadbeef;
inline constexpr std::uint64_t poolSlotTag = 0xa5ull << 56;
inline constexpr std::uint64_t addressBits = 0x00ffffffffffffff;
inline constexpr std::uint32_t handleLowBits = 0x5;

// The program's ranges of task types: what index range each claims and how many entries it
// really holds (0: its record has a null entry base). Between them they hold what a reader must
// step over: a range longer than one reader's chunk, one with no entries, one that ends before
// it begins, and one claiming more entries than any program has, which starts with a look-alike
// of the vehicle type that a reader must never reach.
struct RangePlan {
  std::uint32_t first, end, stored;
};
inline constexpr RangePlan rangePlans[] = {
    {0, 40, 40},       {40, 1100, 1060},   {1100, 1200, 0},   {1200, 1150, 4},
    {1300, 1400, 100}, {3000, 403000, 30}, {5000, 5100, 100},
};
inline constexpr int rangeCount = std::size(rangePlans);
inline constexpr int oversizedRange = 5;

// Where each kind's type sits when it is in its own range: range and position in it.
struct TypeHome {
  int range;
  std::uint32_t position;
};
inline constexpr TypeHome typeHomes[3] = {{1, 1030}, {6, 90}, {4, 17}};  // object, vehicle, ped

inline int kindIndex(EntityType kind) { return static_cast<int>(kind); }

template <typename T>
void put(std::uintptr_t at, T value) {
  std::memcpy(reinterpret_cast<void*>(at), &value, sizeof value);
}

template <typename T>
T get(std::uintptr_t at) {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(at), sizeof value);
  return value;
}

inline std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9;
  x = (x ^ (x >> 27)) * 0x94d049bb133111eb;
  return x ^ (x >> 31);
}

// The game's heap: whole pages, readable and writable, each allocation followed by a page that
// is never mapped so that a read past its end faults.
class Heap {
 public:
  void reserve(std::size_t bytes) {
    base_ = next_ = pages::reserve(bytes);
    end_ = base_ + bytes;
  }
  std::uintptr_t base() const { return base_; }
  std::size_t size() const { return end_ - base_; }

  // With `tail`, the object ends where its pages end, right against the guard.
  std::uintptr_t allocate(std::size_t bytes, bool tail = false) {
    std::size_t span = (bytes + pageSize - 1) / pageSize * pageSize;
    if (next_ == 0 || next_ + span + pageSize > end_) return 0;
    std::uintptr_t at = next_;
    pages::protect(at, span, Access::readWrite);
    std::memset(reinterpret_cast<void*>(at), 0, span);
    next_ += span + pageSize;
    return tail ? at + span - bytes : at;
  }

 private:
  std::uintptr_t base_ = 0, next_ = 0, end_ = 0;
};

// The game's functions at their places in the image. The thunk there adds the state as the third
// argument; the caller passes the first two by the system's own calling convention.
std::uintptr_t programFunction(std::uintptr_t holder, std::uintptr_t, GameMemory::State* s);
std::uintptr_t pinFunction(std::uintptr_t record, std::uintptr_t task, GameMemory::State* s);
std::uintptr_t releaseFunction(std::uintptr_t record, std::uintptr_t zero, GameMemory::State* s);

}  // namespace layout

// One world's game memory; its lifetime is the GameMemory's.
struct GameMemory::State {
  explicit State(World& w) : world(w) {}

  World& world;
  std::uintptr_t image = 0;
  // The holder's table of virtual functions, from the image base.
  std::uintptr_t table = layout::tableAt;
  layout::Heap heap;

  // The thread chain. `own` is the array the world builds; `tls` the one it is planted in.
  void** own = nullptr;
  void** tls = nullptr;
  bool planted = false;
  int slot = defaultTlsSlot;
  void* slotWritten = nullptr;  // what this world last put in the slot
  std::uintptr_t block = 0, holder = 0, program = 0, ranges = 0, descriptor = 0;
  std::uintptr_t rangeRecords[layout::rangeCount] = {};
  std::uintptr_t entries[layout::rangeCount] = {};
  std::uintptr_t poolSlots = 0, records = 0, noAccess = 0;

  TypePlacement placement[3] = {TypePlacement::inItsRange, TypePlacement::inItsRange,
                                TypePlacement::inItsRange};
  int atZero = -1;  // the kind whose type sits at index 0, or -1

  int taskFrames = defaultTaskFrames;
  TaskOutcome outcome = TaskOutcome::entity;

  // The pool as the game keeps it; index 0 is never handed out.
  struct Slot {
    bool live = false;
    std::uint8_t generation = 0;
    Task task;
    int framesLeft = 0;
    TaskOutcome outcome = TaskOutcome::entity;
    std::uint64_t refusalOnFinish = 0;
    std::uint64_t finishedStep = 0;
  };
  std::vector<Slot> pool = std::vector<Slot>(poolCapacity + 1);
  // The indexes of the live slots, in pool order: a step and a pin walk these, not the pool.
  std::set<std::uint32_t> liveIndexes;
  std::uint32_t nextIndex = 1;
  std::uint64_t steps = 0, created = 0, pinCalls = 0, releaseCalls = 0, stray = 0;

  std::map<Link, Fault> faults;
  std::vector<std::pair<std::uintptr_t, std::size_t>> lostAccess;
  std::uint64_t randomState = 0x5eed'0102'0001;

  const Fault* fault(Link link) const {
    auto it = faults.find(link);
    return it == faults.end() ? nullptr : &it->second;
  }
  std::uint64_t random() { return layout::mix(randomState++); }
  void randomFill(std::uintptr_t at, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += 8) {
      std::uint64_t r = random();
      std::memcpy(reinterpret_cast<void*>(at + i), &r, std::min<std::size_t>(8, bytes - i));
    }
  }
  // A pointer word as the fault leaves it, `good` without one.
  std::uint64_t pointer(Link link, std::uint64_t good, std::uintptr_t noAccessPage) {
    const Fault* f = fault(link);
    if (!f) return good;
    switch (*f) {
      case Fault::null:
        return 0;
      case Fault::noAccess:
        return noAccessPage;
      case Fault::garbage:
        return layout::notAnAddress;
      case Fault::randomBytes:
        return random();
    }
    return good;
  }
  void takeAccess(std::uintptr_t at, std::size_t bytes) {
    constexpr std::size_t size = layout::pageSize;
    std::uintptr_t page = at & ~(size - 1);
    std::size_t span = (at + bytes - page + size - 1) / size * size;
    pages::protect(page, span, layout::Access::none);
    lostAccess.emplace_back(page, span);
  }

  std::uint32_t typeIndex(int kind) const {
    if (placement[kind] == TypePlacement::missing) return 0;
    if (placement[kind] == TypePlacement::atIndexZero) return 0;
    const layout::TypeHome& home = layout::typeHomes[kind];
    return layout::rangePlans[home.range].first + home.position;
  }
  bool hasType(int kind) const {
    return placement[kind] == TypePlacement::inItsRange || atZero == kind;
  }

  std::uint32_t handleOf(std::uint32_t index) const {
    return std::uint32_t{pool[index].generation} << 28 | index << 4 | layout::handleLowBits;
  }
  std::uintptr_t recordAt(std::uint32_t index) const {
    return records + index * layout::taskRecordBytes;
  }

  void writeImage();
  void writeTable();
  void writeTypes();
  void writeChain();
  void publish(std::uint32_t index);
  void finish(std::uint32_t index);
  void free(std::uint32_t index);
  void plant();
  void unplant();
};

}  // namespace sim
