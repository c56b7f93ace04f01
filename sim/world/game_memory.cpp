/*
 * Builds one World's game memory out of real pages: an executable image with a PE header and
 * callable code, and a heap holding the chain from a TLS slot to the script program and the task
 * pool. The constructor reserves the pages, lays out the objects, then writes types and links.
 * Later options and faults are stored in State, and writeTypes or writeChain then rewrites the
 * memory from it instead of patching single words. Live worlds share one list whose last entry
 * alone may hold the TLS slot; destroying that one plants the world before it again.
 */
#include "world/game_memory.h"

#include "world/game_memory_state.h"
#include "world/world.h"

namespace sim {

using namespace layout;

namespace {

// The identifier of an ordinary task type: none of the three a reader looks for.
std::uint64_t otherType(std::uint32_t index) {
  // The identifier depends only on the index, so rewriting the types gives every ordinary entry
  // the same value again. A hash that hits one of the three real types is moved up by one.
  std::uint64_t id = mix(index * 0x100000001b3ull);
  return id == objectTaskType || id == pedTaskType || id == vehicleTaskType ? id + 1 : id;
}

// Only the newest world is planted; the others wait under it.
std::vector<GameMemory::State*>& liveWorlds() {
  // The list doesn't own the states. The last element is the newest world, and the destructor
  // removes its own entry wherever it stands.
  static std::vector<GameMemory::State*> live;
  return live;
}

}  // namespace

std::uint64_t taskTypeOf(EntityType kind) {
  switch (kind) {
    case EntityType::object:
      return objectTaskType;
    case EntityType::vehicle:
      return vehicleTaskType;
    case EntityType::ped:
      return pedTaskType;
  }
  return 0;
}

namespace layout {

// The holder keeps its program beside its table.
std::uintptr_t programFunction(std::uintptr_t holder, std::uintptr_t, GameMemory::State*) {
  // The program address is read from memory at call time, so a broken program link shows up in
  // what this returns.
  return get<std::uintptr_t>(holder + holderProgram);
}

}  // namespace layout

void GameMemory::State::writeImage() {
  // The header page is writable only while it is being filled. setImageSize opens it again the
  // same way to change the size.
  pages::protect(image, pageSize, Access::readWrite);
  // DOS header, NT header, optional header and section table, as a linker writes them.
  put<std::uint16_t>(image, 0x5a4d);  // "MZ"
  put<std::uint32_t>(image + 0x3c, ntHeaderAt);
  std::uintptr_t nt = image + ntHeaderAt;
  put<std::uint32_t>(nt, 0x00004550);  // "PE\0\0"
  put<std::uint16_t>(nt + 0x04, 0x8664);
  // The section count must match the `sections` array below, since a reader walks that many
  // headers.
  put<std::uint16_t>(nt + 0x06, 3);
  put<std::uint16_t>(nt + 0x14, 0xf0);
  put<std::uint16_t>(nt + 0x16, 0x0022);
  put<std::uint16_t>(nt + 0x18, 0x020b);
  put<std::uint32_t>(nt + 0x28, static_cast<std::uint32_t>(textAt));
  put<std::uint64_t>(nt + 0x30, image);
  put<std::uint32_t>(nt + 0x38, static_cast<std::uint32_t>(pageSize));
  put<std::uint32_t>(nt + 0x3c, 0x200);
  put<std::uint32_t>(nt + 0x50, static_cast<std::uint32_t>(imageBytes));
  put<std::uint32_t>(nt + 0x54, 0x400);
  struct Section {
    const char* name;
    std::uintptr_t start, end;
    std::uint32_t characteristics;
  } sections[] = {{".text", textAt, rdataAt, 0x60000020},
                  {".rdata", rdataAt, dataAt, 0x40000040},
                  {".data", dataAt, imageBytes, 0xc0000040}};
  // The section table follows the 0x18 bytes of signature and file header and the 0xf0 bytes of
  // optional header declared above: 0x100 + 0x18 + 0xf0 puts it at image + 0x208.
  std::uintptr_t header = nt + 0x18 + 0xf0;
  for (const Section& section : sections) {
    // The name field is 8 bytes wide and needs no terminator; a longer name would run into the
    // size written next.
    std::memcpy(reinterpret_cast<void*>(header), section.name, std::strlen(section.name));
    put<std::uint32_t>(header + 8, static_cast<std::uint32_t>(section.end - section.start));
    put<std::uint32_t>(header + 12, static_cast<std::uint32_t>(section.start));
    put<std::uint32_t>(header + 36, section.characteristics);
    header += 40;
  }
  pages::protect(image, pageSize, Access::read);

  // Code pages: the functions' thunks among int3 bytes, so that a call anywhere else traps.
  struct Code {
    std::uintptr_t at;
    const void* target;
  } code[] = {{programFunctionAt, reinterpret_cast<const void*>(&programFunction)},
              {releaseOffset, reinterpret_cast<const void*>(&releaseFunction)},
              {pinOffset, reinterpret_cast<const void*>(&pinFunction)}};
  for (const Code& c : code) {
    std::uintptr_t page = image + (c.at & ~(pageSize - 1));
    pages::protect(page, pageSize, Access::readWrite);
    // The whole page is filled before its thunk goes in, so two functions on one page would wipe
    // out the first one's thunk. The three places here lie on separate pages.
    std::memset(reinterpret_cast<void*>(page), 0xcc, pageSize);
    pages::writeThunk(reinterpret_cast<std::uint8_t*>(image + c.at), c.target, this);
    pages::protect(page, pageSize, Access::readExecute);
  }
  // A page of the image with no access, for links that must point into the image.
  pages::protect(image + imageNoAccessAt, pageSize, Access::none);
}

void GameMemory::State::writeTable() {
  std::uintptr_t page = image + (table & ~(pageSize - 1));
  pages::protect(page, pageSize, Access::readWrite);
  // Every slot first points at the start of .text, which holds int3 bytes, so calling any function
  // but the program's traps. The program function then takes byte offset 0x20, which is slot 4.
  for (int i = 0; i < tableFunctions; ++i)
    put<std::uint64_t>(image + table + 8 * static_cast<std::uintptr_t>(i), image + textAt);
  put<std::uint64_t>(image + table + tableProgramFunction,
                     pointer(Link::tableFunction, image + programFunctionAt, noAccess));
  pages::protect(page, pageSize, Access::read);
}

// Ordinary identifiers are written over every stored entry first, so a kind that has moved or gone
// missing leaves nothing at its old place. The special entries must come after that.
void GameMemory::State::writeTypes() {
  for (int r = 0; r < rangeCount; ++r) {
    for (std::uint32_t i = 0; i < rangePlans[r].stored; ++i) {
      put<std::uint64_t>(entries[r] + i * entryBytes + entryIdentifier,
                         otherType(rangePlans[r].first + i));
    }
  }
  // This puts the vehicle type at index 3000 as well, while its real home is index 5090. A reader
  // that doesn't skip the oversized range finds the wrong one first.
  put<std::uint64_t>(entries[oversizedRange] + entryIdentifier, vehicleTaskType);
  for (int kind = 0; kind < 3; ++kind) {
    if (placement[kind] != TypePlacement::inItsRange) continue;
    const TypeHome& home = typeHomes[kind];
    put<std::uint64_t>(entries[home.range] + home.position * entryBytes + entryIdentifier,
                       taskTypeOf(static_cast<EntityType>(kind)));
  }
  if (atZero >= 0) {
    put<std::uint64_t>(entries[0] + entryIdentifier, taskTypeOf(static_cast<EntityType>(atZero)));
  }
}

// Writes every link as the game has it, then what the faults make of it.
void GameMemory::State::writeChain() {
  // Pages closed by an earlier fault are opened before anything else, because the writes below
  // would fault on them.
  for (auto [at, bytes] : lostAccess) pages::protect(at, bytes, Access::readWrite);
  lostAccess.clear();
  // An unplanted world leaves the TLS array alone, as the slot may belong to another world or
  // module. `slotWritten` keeps the word actually written, even a broken one, so plant and unplant
  // can recognise it later.
  if (planted) {
    slotWritten = reinterpret_cast<void*>(pointer(Link::tlsSlot, block, noAccess));
    tls[slot] = slotWritten;
  }
  put<std::uint64_t>(block + blockDescriptor, pointer(Link::descriptor, descriptor, noAccess));
  put<std::uint64_t>(block + blockHolder, pointer(Link::holder, holder, noAccess));
  put<std::uint64_t>(holder + holderTable,
                     pointer(Link::table, image + table, image + imageNoAccessAt));
  put<std::uint64_t>(holder + holderProgram, pointer(Link::program, program, noAccess));
  writeTable();

  std::uint32_t count = rangeCount;
  // A noAccess fault leaves the right count here; the page holding it is closed at the end.
  if (const Fault* f = fault(Link::rangeCount)) {
    count = *f == Fault::null          ? 0
            : *f == Fault::garbage     ? notACount
            : *f == Fault::randomBytes ? static_cast<std::uint32_t>(random())
                                       : count;
  }
  put<std::uint32_t>(program + programRangeCount, count);
  put<std::uint64_t>(program + programRanges, pointer(Link::ranges, ranges, noAccess));
  for (int r = 0; r < rangeCount; ++r) {
    std::uintptr_t at = ranges + static_cast<std::uintptr_t>(r) * rangeBytes;
    put<std::uint64_t>(at, pointer(Link::range, rangeRecords[r], noAccess));
    put<std::uint64_t>(at + 8, 0);
    put<std::uint32_t>(at + rangeFirst, rangePlans[r].first);
    put<std::uint32_t>(at + rangeEnd, rangePlans[r].end);
    // `null` and `randomBytes` spoil all 24 bytes, including the index bounds. The other two
    // faults change only the record pointer written above, so the bounds stay right.
    if (const Fault* f = fault(Link::range)) {
      if (*f == Fault::null) std::memset(reinterpret_cast<void*>(at), 0, rangeBytes);
      if (*f == Fault::randomBytes) randomFill(at, rangeBytes);
    }
    // A range with no stored entries has `entries[r]` at 0, which gives it a null entry base even
    // without a fault.
    put<std::uint64_t>(rangeRecords[r] + rangeRecordEntries,
                       pointer(Link::entryBase, entries[r], noAccess));
  }

  put<std::uint64_t>(descriptor + descriptorSlots, pointer(Link::poolSlots, poolSlots, noAccess));
  std::uint32_t size = poolSlotBytes;
  if (const Fault* f = fault(Link::slotSize)) {
    size = *f == Fault::null          ? 0
           : *f == Fault::garbage     ? notACount
           : *f == Fault::randomBytes ? static_cast<std::uint32_t>(random())
                                      : size;
  }
  put<std::uint32_t>(descriptor + descriptorSlotSize, size);
  // The bound is inclusive: the pool has 501 slots, index 0 being the one never handed out.
  for (std::uint32_t i = 0; i <= poolCapacity; ++i) publish(i);

  // Faults that take pages' access go last: everything above could still be written.
  for (auto [link, f] : faults) {
    if (f != Fault::noAccess) continue;
    // takeAccess works on whole pages, so the ranges pointer at 0x148, next to the count at 0x144,
    // becomes unreadable too.
    if (link == Link::rangeCount) takeAccess(program + programRangeCount, 4);
    if (link == Link::slotSize) takeAccess(descriptor + descriptorSlotSize, 4);
    if (link == Link::taskRecord) {
      takeAccess(records, (poolCapacity + 1) * taskRecordBytes);
    }
  }
}

void GameMemory::State::plant() {
  tls = pages::adoptTlsArray(own, tlsSlots);
  // The slot must be empty or still hold this world's own last word; anything else is left in
  // place and the world stays unplanted. `planted` has to be set before writeChain, which fills
  // the slot only when it is true.
  planted = tls && (tls[slot] == nullptr || tls[slot] == slotWritten);
  if (planted) writeChain();
}

void GameMemory::State::unplant() {
  // The slot is cleared only if it still holds what this world wrote, so a value put there by
  // someone else survives.
  if (planted && tls[slot] == slotWritten) tls[slot] = nullptr;
  if (tls) pages::releaseTlsArray(tls);
  planted = false;
}

GameMemory::GameMemory(World& world) : state_(std::make_unique<State>(world)) {
  State& s = *state_;
  s.image = pages::reserve(imageBytes);
  s.heap.reserve(heapBytes);
  if (s.image == 0 || s.heap.base() == 0) world.fault("the game's memory could not be reserved");
  pages::catchFaults();
  s.writeImage();

  s.noAccess = s.heap.allocate(noAccessBytes);
  pages::protect(s.noAccess, noAccessBytes, Access::none);
  s.own = reinterpret_cast<void**>(s.heap.allocate(tlsSlots * sizeof(void*)));
  s.block = s.heap.allocate(blockBytes);
  s.holder = s.heap.allocate(64);
  s.program = s.heap.allocate(0x200);
  s.ranges = s.heap.allocate(rangeCount * rangeBytes, true);
  std::uintptr_t rangeRecordPage = s.heap.allocate(rangeCount * 64);
  for (int r = 0; r < rangeCount; ++r) {
    s.rangeRecords[r] = rangeRecordPage + static_cast<std::uintptr_t>(r) * 64;
    // Stored entries end right against the guard page, so reading one entry too many faults. With
    // 4 KiB pages, 40 entries of 136 bytes take 5440 bytes and start 2752 bytes into their two
    // pages.
    if (rangePlans[r].stored)
      s.entries[r] = s.heap.allocate(rangePlans[r].stored * entryBytes, true);
  }
  s.descriptor = s.heap.allocate(descriptorBytes);
  s.poolSlots = s.heap.allocate((poolCapacity + 1) * poolSlotBytes, true);
  s.records = s.heap.allocate((poolCapacity + 1) * taskRecordBytes);

  // Other modules' TLS data in the low slots, as a thread has it: one block too short to hold
  // the offsets a reader follows, one whose object there is no script-program holder (its table
  // lies outside the image and a call through it faults), and one holding zeros.
  std::uintptr_t shortBlock = s.heap.allocate(pageSize);
  std::uintptr_t foreignBlock = s.heap.allocate(blockBytes);
  std::uintptr_t foreignObject = s.heap.allocate(64);
  std::uintptr_t foreignTable = s.heap.allocate(tableFunctions * 8);
  for (int i = 0; i < tableFunctions; ++i) put<std::uint64_t>(foreignTable + 8 * static_cast<std::uintptr_t>(i), s.noAccess);
  put<std::uint64_t>(foreignObject, foreignTable);
  put<std::uint64_t>(foreignBlock + blockHolder, foreignObject);
  std::uintptr_t zeroBlock = s.heap.allocate(blockBytes);
  s.own[0] = reinterpret_cast<void*>(shortBlock);
  s.own[1] = reinterpret_cast<void*>(foreignBlock);
  s.own[2] = reinterpret_cast<void*>(zeroBlock);
  if (s.records == 0) world.fault("the game's heap is too small");

  s.writeTypes();
  // The chain is written once while still unplanted, so it is complete even if planting fails. The
  // previous world must leave its slot before `plant` runs, or its word there would make this
  // world's check fail.
  s.writeChain();
  auto& live = liveWorlds();
  if (!live.empty()) live.back()->unplant();
  live.push_back(&s);
  s.plant();
}

GameMemory::~GameMemory() {
  State& s = *state_;
  auto& live = liveWorlds();
  // This has to be decided before the erase, which changes what `back()` is. Destroying an older
  // world leaves the planted one untouched.
  bool newest = !live.empty() && live.back() == &s;
  std::erase(live, &s);
  if (newest) {
    // The slot is emptied before the pages are released, so it doesn't point into released memory.
    s.unplant();
    if (!live.empty()) live.back()->plant();
  }
  pages::release(s.image, imageBytes);
  pages::release(s.heap.base(), s.heap.size());
}

std::uintptr_t GameMemory::imageBase() const { return state_->image; }
void** GameMemory::tlsArray() const { return state_->tls; }
bool GameMemory::planted() const { return state_->planted; }
int GameMemory::tlsSlot() const { return state_->slot; }
std::uintptr_t GameMemory::noAccessPage() const { return state_->noAccess; }

// Slots 0 to 127 are accepted, and asking for the current one succeeds at once. The old slot is
// emptied before writeChain fills the new one. An unplanted world only notes the number, and
// `plant` checks that slot later.
bool GameMemory::setTlsSlot(int slot) {
  State& s = *state_;
  if (slot < 0 || slot >= tlsSlots) return false;
  if (slot == s.slot) return true;
  void** array = s.tls ? s.tls : s.own;
  if (array[slot] != nullptr) return false;
  if (s.planted && s.tls[s.slot] == s.slotWritten) s.tls[s.slot] = nullptr;
  s.slot = slot;
  if (s.planted) s.writeChain();
  return true;
}

void GameMemory::setTypePlacement(EntityType kind, TypePlacement placement) {
  State& s = *state_;
  int k = kindIndex(kind);
  // The kind first gives up index 0 if it held it. If another kind sits there when this one moves
  // in, that one becomes missing: with the ped at 0, placing the object there leaves the ped
  // without a type.
  if (s.atZero == k) s.atZero = -1;
  if (placement == TypePlacement::atIndexZero) {
    if (s.atZero >= 0) s.placement[s.atZero] = TypePlacement::missing;
    s.atZero = k;
  }
  s.placement[k] = placement;
  s.writeTypes();
}

// In its own range a kind's index is the range's first index plus its position: object 40 + 1030 =
// 1070, ped 1300 + 17 = 1317, vehicle 5000 + 90 = 5090.
std::uint32_t GameMemory::taskTypeIndex(EntityType kind) const {
  return state_->typeIndex(kindIndex(kind));
}

// The table stays at its usual place only if all 64 bytes of it fit, that is from a size of
// 0x39000c0 up; below that it moves to lowTableAt. writeChain then writes the table there and
// points the holder at it.
void GameMemory::setImageSize(std::uint32_t bytes) {
  State& s = *state_;
  pages::protect(s.image, pageSize, Access::readWrite);
  put<std::uint32_t>(s.image + ntHeaderAt + 0x50, bytes);
  pages::protect(s.image, pageSize, Access::read);
  // Its table of virtual functions lies inside it, as every executable's own does.
  s.table = bytes >= tableAt + tableFunctions * 8 ? tableAt : lowTableAt;
  s.writeChain();
}

// A second fault on the same link replaces the first. The whole chain is rewritten each time, so
// links with random faults get new values on every call.
void GameMemory::breakLink(Link link, Fault fault) {
  State& s = *state_;
  s.faults[link] = fault;
  s.writeChain();
}

// Clearing the faults alone changes no memory; writeChain reopens the closed pages and puts the
// right values back.
void GameMemory::restore() {
  State& s = *state_;
  s.faults.clear();
  s.writeChain();
}

}  // namespace sim
