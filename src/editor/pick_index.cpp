#include "editor/pick_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "base/log.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/pick.h"
#include "platform/natives.h"

namespace qor {

namespace {

constexpr double widen = 0.05;
constexpr double defaultHalfSize = 0.5;
// The game's axes are a rotation only up to float rounding of its world positions (about 1e-3 of
// a metre far out on the map), so a turned box reaches a little past its ideal sphere.
constexpr double turnedReachFactor = 1.01;
constexpr double turnedReachSlack = 0.05;
// How far the game may keep an entity from the position the editor wrote: rounding, not
// movement (a frozen entity stays where it was put).
constexpr double writtenDrift = 0.5;

// The squares of ground the items are filed under: the pick looks only at the squares along the
// ray's track and those beside it. An item goes under the square its origin (or the centre of
// where it may be) lies in when its box, with what it may have drifted, reaches no farther than
// one square; the rest are looked at by every pick.
constexpr double cellSize = 16;
constexpr double cellsPerMetre = 1 / cellSize;
constexpr double farthestFiled = 1e9;  // metres: past this no square's number is kept exactly

constexpr std::uint32_t noFiling = UINT32_MAX;
constexpr std::size_t idLimit = std::size_t{1} << 24;  // ids past it are asked about every pick

// What the index knows of an item's place.
enum class Known : std::uint8_t {
  frozen,   // where the editor wrote it
  seen,     // within `radius` of `centre` at `seen`, moving no faster than fastestUnfrozenSpeed
  unknown,  // nothing: the game is asked whenever the item is looked at
};
enum class Shelf : std::uint8_t { off, fixed, moving, loose };

// What the index knows of one item: all a frozen item needs, in one cache line, so a pass over
// the whole map reads little else.
struct alignas(64) Filing {
  std::uint32_t id = 0;  // 0 while the filing is free
  std::uint32_t at = 0;  // the item's index in the map's items
  std::uint32_t epoch = 0;
  Known known = Known::unknown;
  Shelf shelf = Shelf::off;
  std::uint32_t slot = 0;  // its place in its square's list or in the loose list
  std::uint64_t cell = 0;
  ModelKey key = 0;
  double reach = -1;  // of `key`; below 0 until measured
  Vec4 written;       // the item's position when last filed: a frozen item's place
};

// Where an unfrozen item's entity was seen, beside its filing.
struct Sighting {
  EntityHandle entity;
  Vec3 centre;
  double radius = 0;
  double seen = 0;
  std::uint64_t turn = 0;  // the serial of its entry in the round of refreshes
};

// An entry in the round of refreshes: the filing, and a time at or before which it was seen.
struct Turn {
  std::uint32_t filing;
  std::uint64_t serial;
  double time;
};

// A square's list holds filings of its generation alone: a cleared map's squares are emptied as
// they are next used, not all within the frame of the clear.
struct Square {
  std::uint32_t generation = 0;
  std::vector<std::uint32_t> members;
};
using Grid = std::unordered_map<std::uint64_t, Square>;

// From load to unload (reset with the pick): the filings by id, kept from pick to pick. `round`
// is walked a share a pick and `nextRound` filled with the entries of those seen since, each in
// the order of time, so no item was seen longer ago than the first entry of either.
// `candidates` and the rows are scratch of one pick.
struct IndexState {
  bool built = false;
  std::uint32_t generation = 0;
  std::uint64_t listRevision = 0;
  std::size_t itemCount = 0;
  std::uint32_t epoch = 0;
  // A filing pass under way: the items from `passItem` on and the filings from `passFiling` on
  // are still to go through it. Filings of this epoch are the items before `passItem`.
  bool passing = false;
  bool passWritten = false;
  std::size_t passItem = 0;
  std::size_t passFiling = 0;
  std::size_t passMet = 0;
  double lastUpdate = 0;
  std::vector<std::uint32_t> filingOfId;
  std::vector<Filing> filings;
  std::vector<Sighting> sightings;  // by filing
  // By filing, for a frozen one: where it was written, and in the fourth lane its reach, rounded
  // up. The candidates' test reads only this, a quarter of a filing.
  std::vector<Vec4> frozenAt;
  std::vector<std::uint32_t> freeFilings;
  std::size_t filingsInUse = 0;
  std::uint32_t squareGeneration = 0;
  Grid fixed;   // frozen items
  Grid moving;  // unfrozen items, by where they were seen
  std::vector<std::uint32_t> loose;
  std::vector<std::uint32_t> strays;  // item indexes: ids 0, past the limit, or a second time
  std::vector<Turn> round;
  std::vector<Turn> nextRound;
  std::size_t cursor = 0;
  std::uint64_t serial = 0;
  std::size_t seenCount = 0;
  std::unordered_map<ModelKey, double> reachOf;
  std::vector<std::uint32_t> candidates;
  std::vector<std::int64_t> trackI, trackJ, rowLow, rowHigh;
};
IndexState state;

bool finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

Vec3 placeOf(std::uint32_t n) {
  const Filing& f = state.filings[n];
  return f.known == Known::frozen ? v3(f.written) : state.sightings[n].centre;
}

std::int64_t cellIndex(double v) { return static_cast<std::int64_t>(std::floor(v * cellsPerMetre)); }

std::uint64_t cellKey(std::int64_t i, std::int64_t j) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)) << 32) |
         static_cast<std::uint32_t>(j);
}

double reachOf(ModelKey key) {
  auto found = state.reachOf.find(key);
  if (found == state.reachOf.end()) {
    found = state.reachOf.emplace(key, measureItemBox(key).reach).first;
  }
  return found->second;
}

// --- shelves ---

std::vector<std::uint32_t>& listOf(Shelf shelf, std::uint64_t cell) {
  if (shelf == Shelf::loose) return state.loose;
  Square& square = (shelf == Shelf::fixed ? state.fixed : state.moving)[cell];
  if (square.generation != state.squareGeneration) {
    square.generation = state.squareGeneration;
    square.members.clear();
  }
  return square.members;
}

void unshelve(std::uint32_t n) {
  Filing& f = state.filings[n];
  if (f.shelf == Shelf::off) return;
  std::vector<std::uint32_t>& list = listOf(f.shelf, f.cell);
  std::uint32_t last = list.back();
  list[f.slot] = last;
  state.filings[last].slot = f.slot;
  list.pop_back();
  if (list.empty() && f.shelf != Shelf::loose) {
    (f.shelf == Shelf::fixed ? state.fixed : state.moving).erase(f.cell);
  }
  f.shelf = Shelf::off;
}

void shelve(std::uint32_t n, Shelf shelf, std::uint64_t cell) {
  Filing& f = state.filings[n];
  if (f.shelf == shelf && (shelf == Shelf::loose || f.cell == cell)) return;
  unshelve(n);
  std::vector<std::uint32_t>& list = listOf(shelf, cell);
  f.slot = static_cast<std::uint32_t>(list.size());
  list.push_back(n);
  f.shelf = shelf;
  f.cell = cell;
}

// Puts the filing on the shelf its knowledge asks for.
void reshelve(std::uint32_t n) {
  Filing& f = state.filings[n];
  const double spread = f.known == Known::frozen ? writtenDrift : state.sightings[n].radius;
  const Vec3 place = placeOf(n);
  bool fileable = f.known != Known::unknown && finite(place) &&
                  std::fabs(place.x) < farthestFiled && std::fabs(place.y) < farthestFiled &&
                  f.reach + spread <= cellSize;
  if (!fileable) {
    shelve(n, Shelf::loose, 0);
    return;
  }
  shelve(n, f.known == Known::frozen ? Shelf::fixed : Shelf::moving,
         cellKey(cellIndex(place.x), cellIndex(place.y)));
}

// --- what the index knows ---

void noteFrozenAt(std::uint32_t n) {
  const Filing& f = state.filings[n];
  state.frozenAt[n] = Vec4{f.written.x, f.written.y, f.written.z,
                           std::nextafter(static_cast<float>(f.reach), HUGE_VALF)};
}

void setKnown(Filing& f, Known known) {
  if (f.known == Known::seen) --state.seenCount;
  if (known == Known::seen) ++state.seenCount;
  f.known = known;
}

// A fresh entry in the round for a filing seen at `time`; its older entry, if any, lapses.
void joinRound(std::uint32_t n, double time) {
  Sighting& g = state.sightings[n];
  g.turn = ++state.serial;
  state.nextRound.push_back(Turn{n, g.turn, time});
}

void see(std::uint32_t n, Vec3 position, double now) {
  setKnown(state.filings[n], Known::seen);
  Sighting& g = state.sightings[n];
  g.centre = position;
  g.radius = 0;
  g.seen = now;
  joinRound(n, now);
  reshelve(n);
}

// The entity is within `radius` of `centre`, or within `r` of `p`: the smallest sphere holding
// both becomes what is known.
void widenTo(Sighting& g, Vec3 p, double r) {
  Vec3 d = sub(p, g.centre);
  double apart = length(d);
  if (apart + r <= g.radius) return;
  if (apart + g.radius <= r) {
    g.centre = p;
    g.radius = r;
    return;
  }
  double radius = (apart + g.radius + r) / 2;
  double toward = (radius - g.radius) / apart;
  g.centre = Vec3{g.centre.x + d.x * toward, g.centre.y + d.y * toward, g.centre.z + d.z * toward};
  g.radius = radius;
}

bool samePlace(Vec4 a, Vec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Files the item anew from the document. `written`: the editor may have written the item's place
// into its entity since the last update (an edit of it).
void fileItem(std::uint32_t n, const MapItem& item, bool written) {
  Filing& f = state.filings[n];
  if (f.reach < 0 || f.key != item.key) {
    f.key = item.key;
    f.reach = reachOf(item.key);
  }
  if (item.frozen) {  // whatever its entity, it stands where it was written
    setKnown(f, Known::frozen);
    f.written = item.position;
    noteFrozenAt(n);
    reshelve(n);
    return;
  }
  const Vec3 place = v3(item.position);
  Sighting& g = state.sightings[n];
  if (item.entity.isZero()) {
    setKnown(f, Known::unknown);
  } else if (f.known == Known::frozen) {
    // Thawed since the last update: frozen where it was written until then, and at most
    // moved from there, or from the place the thawing edit wrote, since.
    setKnown(f, Known::seen);
    g.centre = v3(f.written);
    g.radius = writtenDrift;
    widenTo(g, place, writtenDrift);
    g.seen = state.lastUpdate;
    joinRound(n, g.seen);
  } else if (!(item.entity == g.entity)) {
    setKnown(f, Known::unknown);
  } else if (f.known == Known::seen && (written || !samePlace(item.position, f.written))) {
    widenTo(g, place, writtenDrift);  // where it was, or where the edit put it
  }
  g.entity = item.entity;
  f.written = item.position;
  reshelve(n);
}

std::uint32_t filingFor(std::uint32_t id) {
  if (id >= state.filingOfId.size()) {
    std::size_t size = std::max<std::size_t>({id + std::size_t{1}, state.filingOfId.size() * 2, 1024});
    state.filingOfId.resize(std::min(size, idLimit), noFiling);
  }
  std::uint32_t& n = state.filingOfId[id];
  if (n != noFiling) return n;
  if (state.freeFilings.empty()) {
    n = static_cast<std::uint32_t>(state.filings.size());
    state.filings.emplace_back();
    state.sightings.emplace_back();
    state.frozenAt.emplace_back();
  } else {
    n = state.freeFilings.back();
    state.freeFilings.pop_back();
  }
  state.filings[n].id = id;
  ++state.filingsInUse;
  return n;
}

void dropFiling(std::uint32_t n) {
  Filing& f = state.filings[n];
  unshelve(n);
  setKnown(f, Known::unknown);
  state.filingOfId[f.id] = noFiling;
  f = Filing{};
  state.sightings[n] = Sighting{};
  state.freeFilings.push_back(n);
  --state.filingsInUse;
}

// Every item filed again from the document, and the filings of items gone dropped: after items
// came or went, or after more edits than the document lists. Only an item whose square changed
// moves between lists. `everyWritten`: any item's place may have been written into its entity.
// A big map's pass is spread over picks (see fileShare); the items it has not reached yet are
// candidates of every pick meanwhile.
void startPass(bool everyWritten) {
  ++state.epoch;
  state.strays.clear();
  state.passing = true;
  state.passWritten = everyWritten;
  state.passItem = 0;
  state.passFiling = 0;
  state.passMet = 0;
  state.built = true;
  state.listRevision = mapDocument().listRevision;
  state.itemCount = mapDocument().items.size();
}

// The map was cleared: every filing is of an item gone. All are forgotten at once, their memory
// and the squares kept, so the next map's filings take pages touched already.
void forgetFilings() {
  std::fill(state.filingOfId.begin(), state.filingOfId.end(), noFiling);
  state.filings.clear();
  state.sightings.clear();
  state.frozenAt.clear();
  state.freeFilings.clear();
  state.filingsInUse = 0;
  ++state.squareGeneration;
  state.loose.clear();
  state.strays.clear();
  state.round.clear();
  state.nextRound.clear();
  state.cursor = 0;
  state.seenCount = 0;
  state.passing = false;
}

// A pick's share of the pass: filing an item anew costs some 0.1-0.2 us, a big map's in one
// frame several milliseconds. Bounded by a count where the clock stands still within a frame.
constexpr std::size_t filingsPerPick = 4096;
constexpr double filingSecondsPerPick = 0.001;

// Goes on with the pass under way for a pick's share of it.
void fileShare(double now) {
  const std::vector<MapItem>& items = mapDocument().items;
  const std::uint32_t epoch = state.epoch;
  std::size_t work = 0;
  std::size_t looked = 0;
  auto spent = [&] {
    return work >= filingsPerPick ||
           (++looked % 256 == 0 && clockSeconds() - now > filingSecondsPerPick);
  };
  for (; state.passItem < items.size(); ++state.passItem) {
    if (spent()) return;
    const MapItem& item = items[state.passItem];
    const auto at = static_cast<std::uint32_t>(state.passItem);
    if (item.id == 0 || item.id >= idLimit) {
      state.strays.push_back(at);
      continue;
    }
    std::uint32_t n = filingFor(item.id);
    Filing& f = state.filings[n];
    if (f.epoch == epoch) {  // a second item with this id
      state.strays.push_back(at);
      continue;
    }
    f.epoch = epoch;
    f.at = at;
    ++state.passMet;
    if (item.frozen && f.known == Known::frozen && f.shelf == Shelf::fixed && item.key == f.key) {
      // A frozen item still in its square, the common case of a move of many: nothing to refile.
      const Vec4& p = item.position;
      f.written = p;
      state.frozenAt[n] = Vec4{p.x, p.y, p.z, state.frozenAt[n].w};
      if (std::isfinite(p.z) && std::fabs(p.x) < farthestFiled && std::fabs(p.y) < farthestFiled &&
          cellKey(cellIndex(p.x), cellIndex(p.y)) == f.cell) {
        continue;
      }
    }
    ++work;
    fileItem(n, item, state.passWritten);
  }
  for (; state.passMet < state.filingsInUse && state.passFiling < state.filings.size();
       ++state.passFiling) {
    const Filing& f = state.filings[state.passFiling];
    if (spent()) return;
    if (f.id == 0 || f.epoch == epoch) continue;
    ++work;
    dropFiling(static_cast<std::uint32_t>(state.passFiling));
  }
  state.passing = false;
}

// Whether the filing is of the pass under way or the last one: what it says of its item's place
// holds (an older one's `at` may name another item, or none).
bool current(const Filing& f) { return f.epoch == state.epoch; }

// Asks the game where the next share of the unfrozen items stand.
void refreshShare(double now) {
  std::size_t share = (state.seenCount + unfrozenRefreshPicks - 1) / unfrozenRefreshPicks;
  const std::vector<MapItem>& items = mapDocument().items;
  while (share > 0) {
    if (state.cursor == state.round.size()) {
      if (state.nextRound.empty()) break;
      state.round.swap(state.nextRound);
      state.nextRound.clear();
      state.cursor = 0;
      continue;
    }
    const Turn turn = state.round[state.cursor++];
    const Filing& f = state.filings[turn.filing];
    if (state.sightings[turn.filing].turn != turn.serial || f.known != Known::seen) continue;
    --share;
    // A gone entity answers the origin; the pick's own existence test passes it over there.
    see(turn.filing, v3(natives::entityPosition(items[f.at].entity)), now);
  }
}

// The oldest time any unfrozen item was seen is at or after this.
double oldestSighting() {
  double oldest = std::numeric_limits<double>::infinity();
  if (state.cursor < state.round.size()) oldest = state.round[state.cursor].time;
  if (!state.nextRound.empty()) oldest = std::min(oldest, state.nextRound.front().time);
  return oldest;
}

// --- the squares along a ray ---

// The squares the track of the ray on the ground crosses, one after the other.
void walkTrack(Vec3 from, Vec3 direction, double limit) {
  state.trackI.clear();
  state.trackJ.clear();
  double x = from.x, y = from.y;
  double dx = direction.x * limit, dy = direction.y * limit;
  std::int64_t i = cellIndex(x), j = cellIndex(y);
  const std::int64_t lastI = cellIndex(x + dx), lastJ = cellIndex(y + dy);
  const std::int64_t stepI = dx > 0 ? 1 : -1, stepJ = dy > 0 ? 1 : -1;
  auto firstCrossing = [](double at, double delta, std::int64_t cell, std::int64_t step) {
    if (delta == 0) return 2.0;  // never, within the track
    double edge = static_cast<double>(cell + (step > 0 ? 1 : 0)) * cellSize;
    return (edge - at) / delta;
  };
  double nextI = firstCrossing(x, dx, i, stepI), nextJ = firstCrossing(y, dy, j, stepJ);
  const double spanI = dx != 0 ? cellSize / std::fabs(dx) : 2.0;
  const double spanJ = dy != 0 ? cellSize / std::fabs(dy) : 2.0;
  state.trackI.push_back(i);
  state.trackJ.push_back(j);
  // Bounded, so a rounding that misses the last square can't loop for long.
  for (std::int64_t steps = 0; (i != lastI || j != lastJ) && steps < 4096; ++steps) {
    if (nextI < nextJ) {
      if (nextI > 1) break;
      i += stepI;
      nextI += spanI;
    } else {
      if (nextJ > 1) break;
      j += stepJ;
      nextJ += spanJ;
    }
    state.trackI.push_back(i);
    state.trackJ.push_back(j);
  }
}

// The ray a pick asks about, from `from` along `direction` to `limit`.
struct Ray {
  Vec3 from, direction;
  double limit;
};

// Whether a box within `reach` of `place`, `place` itself known to within `spread`, may lie near
// the ray and within the pick's search: the one test every way of judging a candidate ends in.
bool placeNearRay(Vec3 place, double reach, double spread, Vec3 from, Vec3 direction,
                  double limit) {
  return length(sub(place, from)) <= pickSearchRadius + spread &&
         rayPassesNear(place, from, direction, limit, reach + spread);
}

// Whether the frozen item of filing `n` may be near the ray: mayBeNearRay's test, by frozenAt
// alone. A whole-map move leaves tens of thousands of items in the squares a ray crosses;
// reading each from the map and ordering them all cost the pick more than this.
bool writtenNearRay(std::uint32_t n, const Ray& ray) {
  const Vec4 at = state.frozenAt[n];
  return placeNearRay(Vec3{at.x, at.y, at.z}, at.w, writtenDrift, ray.from, ray.direction,
                      ray.limit);
}

// The items filed in `grid` within `rings` squares of the track, added to the candidates; with
// `ray`, only the frozen ones that may be near it. The track runs straight, so each row of the
// band it sweeps is one run of squares.
void collectNearTrack(const Grid& grid, std::int64_t rings, const Ray* ray) {
  if (grid.empty()) return;
  auto take = [ray](const Square& square) {
    if (square.generation != state.squareGeneration) return;
    for (std::uint32_t n : square.members) {
      if (current(state.filings[n]) && (!ray || writtenNearRay(n, *ray))) {
        state.candidates.push_back(state.filings[n].at);
      }
    }
  };
  const double side = 2 * static_cast<double>(rings) + 1;
  if (side * side >= static_cast<double>(grid.size())) {  // more squares than are filed
    for (const auto& [key, square] : grid) take(square);
    return;
  }
  auto [lowJ, highJ] = std::minmax_element(state.trackJ.begin(), state.trackJ.end());
  const std::int64_t firstRow = *lowJ - rings;
  const auto rows = static_cast<std::size_t>(*highJ + rings - firstRow + 1);
  state.rowLow.assign(rows, std::numeric_limits<std::int64_t>::max());
  state.rowHigh.assign(rows, std::numeric_limits<std::int64_t>::min());
  for (std::size_t k = 0; k < state.trackI.size(); ++k) {
    for (std::int64_t row = state.trackJ[k] - rings; row <= state.trackJ[k] + rings; ++row) {
      auto r = static_cast<std::size_t>(row - firstRow);
      state.rowLow[r] = std::min(state.rowLow[r], state.trackI[k] - rings);
      state.rowHigh[r] = std::max(state.rowHigh[r], state.trackI[k] + rings);
    }
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const std::int64_t j = firstRow + static_cast<std::int64_t>(r);
    for (std::int64_t i = state.rowLow[r]; i <= state.rowHigh[r]; ++i) {
      auto found = grid.find(cellKey(i, j));
      if (found != grid.end()) take(found->second);
    }
  }
}

}  // namespace

ItemBox measureItemBox(ModelKey key) {
  ItemBox box{{-defaultHalfSize, -defaultHalfSize, -defaultHalfSize},
              {defaultHalfSize, defaultHalfSize, defaultHalfSize},
              0};
  Vec4 boxMin, boxMax;
  if (modelBounds(key, boxMin, boxMax)) {
    box.low[0] = boxMin.x, box.low[1] = boxMin.y, box.low[2] = boxMin.z;
    box.high[0] = boxMax.x, box.high[1] = boxMax.y, box.high[2] = boxMax.z;
  }
  double far = 0;
  for (int i = 0; i < 3; ++i) {
    box.low[i] -= widen;
    box.high[i] += widen;
    double side = std::max(std::fabs(box.low[i]), std::fabs(box.high[i]));
    far += side * side;
  }
  box.reach = std::sqrt(far) * turnedReachFactor + turnedReachSlack;
  return box;
}

bool rayPassesNear(Vec3 centre, Vec3 from, Vec3 direction, double limit, double radius) {
  Vec3 w = sub(centre, from);
  double t = std::clamp(dot(w, direction) / dot(direction, direction), 0.0, limit);
  Vec3 miss{w.x - t * direction.x, w.y - t * direction.y, w.z - t * direction.z};
  return dot(miss, miss) <= radius * radius;
}

void updatePickIndex(double now) {
  bool tooMany = false;
  std::vector<std::uint32_t> edited = takeEditedIds(tooMany);
  const MapDocument& document = mapDocument();
  if (!state.built) state.lastUpdate = now;
  if (state.built && state.generation != document.generation) forgetFilings();
  state.generation = document.generation;
  if (!state.built || tooMany || state.listRevision != document.listRevision ||
      state.itemCount != document.items.size()) {
    // A pass begun again still owes what the one under way was told.
    startPass(tooMany || (state.passing && state.passWritten));
  }
  // Edited items the pass has yet to reach are filed by it, as written.
  if (state.passing && !edited.empty()) state.passWritten = true;
  if (state.passing) fileShare(now);
  for (std::uint32_t id : edited) {
    if (id == 0 || id >= state.filingOfId.size() || state.filingOfId[id] == noFiling) continue;
    std::uint32_t n = state.filingOfId[id];
    if (!current(state.filings[n])) continue;
    std::uint32_t at = state.filings[n].at;
    if (at < document.items.size() && document.items[at].id == id) {
      fileItem(n, document.items[at], true);
    }
  }
  // Not while a pass is under way: a filing it has not reached may name an item gone.
  if (!state.passing) refreshShare(now);
  state.lastUpdate = now;
}

const std::vector<std::uint32_t>& pickCandidates(Vec3 from, Vec3 direction, double limit,
                                                 double now) {
  state.candidates = state.strays;
  for (std::uint32_t n : state.loose) {
    if (current(state.filings[n])) state.candidates.push_back(state.filings[n].at);
  }
  walkTrack(from, direction, limit);
  // A frozen item's box, drifted, reaches no farther than one square from its own.
  const Ray ray{from, direction, limit};
  collectNearTrack(state.fixed, 1, &ray);
  if (!state.moving.empty()) {
    // An unfrozen one's reaches one square, and as far again as it can have gone since seen.
    double since = std::max(0.0, now - oldestSighting());
    double rings = 1 + std::ceil(fastestUnfrozenSpeed * since / cellSize);
    collectNearTrack(state.moving, static_cast<std::int64_t>(std::min(rings, 1e6)), nullptr);
  }
  std::sort(state.candidates.begin(), state.candidates.end());
  // Every filed item and stray of a pass under way comes before the items it has not reached,
  // which are looked at as strays: a frozen one by where it was written.
  if (state.passing) {
    const std::vector<MapItem>& items = mapDocument().items;
    // The reach of the few models a map holds many times over, without a search per item.
    struct Recent {
      ModelKey key = 0;
      double reach = -1;
    } recent[8];
    for (std::size_t at = state.passItem; at < items.size(); ++at) {
      const MapItem& item = items[at];
      if (item.entity.isZero()) continue;  // nothing to pick yet, as in the pick itself
      if (item.frozen && finite(v3(item.position))) {
        Recent& r = recent[(item.key * 0x9E3779B97F4A7C15ull) >> 61];
        if (r.reach < 0 || r.key != item.key) r = Recent{item.key, reachOf(item.key)};
        if (!placeNearRay(v3(item.position), r.reach, writtenDrift, from, direction, limit)) {
          continue;
        }
      }
      state.candidates.push_back(static_cast<std::uint32_t>(at));
    }
  }
  return state.candidates;
}

bool mayBeNearRay(std::uint32_t at, Vec3 from, Vec3 direction, double until, double reach,
                  double now) {
  const MapItem& item = mapDocument().items[at];
  Vec3 place = v3(item.position);
  double spread = writtenDrift;
  if (!item.frozen) {  // frozen, it stands where the map says, filed or not
    if (item.id >= state.filingOfId.size() || state.filingOfId[item.id] == noFiling) return true;
    const std::uint32_t n = state.filingOfId[item.id];
    const Filing& f = state.filings[n];
    if (f.at != at || !current(f) || f.known != Known::seen) return true;
    const Sighting& g = state.sightings[n];
    place = g.centre;
    spread = g.radius + fastestUnfrozenSpeed * std::max(0.0, now - g.seen);
  }
  if (!finite(place)) return true;
  return placeNearRay(place, reach, spread, from, direction, until);
}

void noteItemSeen(std::uint32_t at, Vec3 position, double now) {
  const MapItem& item = mapDocument().items[at];
  if (item.id >= state.filingOfId.size() || state.filingOfId[item.id] == noFiling) return;
  std::uint32_t n = state.filingOfId[item.id];
  const Filing& f = state.filings[n];
  if (f.at != at || !current(f) || f.known == Known::frozen) return;
  // An item known of nothing may have got its entity since it was filed (a creation job's).
  state.sightings[n].entity = item.entity;
  see(n, position, now);
}

void resetPickIndex() { state = IndexState{}; }

}  // namespace qor
