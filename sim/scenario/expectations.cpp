// Expectations: on the host's log lines and notifications, the world's entities, the game folder's
// files, the cameras, the game's input and the player.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "scenario/commands_internal.h"
#include "scenario/game_folder.h"
#include "world/cameras.h"
#include "world/world.h"

namespace sim::scenario {
namespace {

// --- the host's lines -------------------------------------------------------------------------

// Matching is by substring: the host's lines carry the editor's "[QOR] " and "QOR Map Editor: "
// prefixes, and a script names the part it cares about.
struct Stream {
  // A pointer to one of Host's const getters, so one set of checks serves both streams. The getter
  // is called when a check runs, and so sees the lines gathered up to then.
  const std::vector<std::string>& (Host::*lines)() const;
  // The two wordings for failure messages: `one` goes with a count of exactly 1, `many` with 0 and
  // the rest.
  const char* one;
  const char* many;
};
// These are passed to the templates below by reference, which needs objects of static storage
// whose address is a constant expression.
constexpr Stream logStream{&Host::logLines, "log line", "log lines"};
constexpr Stream notifyStream{&Host::notifications, "notification", "notifications"};

// Returns pointers into the host's own vector, not copies. They hold only while that vector is
// unchanged, so a step uses them at once and keeps none. The search is case-sensitive, and an
// empty `text` matches every line.
std::vector<const std::string*> matching(Player& p, const Stream& stream, const std::string& text) {
  std::vector<const std::string*> out;
  // The parentheses around `p.host.*stream.lines` are needed, since a call binds tighter than
  // `.*`.
  for (const std::string& line : (p.host.*stream.lines)()) {
    if (line.find(text) != std::string::npos) out.push_back(&line);
  }
  return out;
}

// As in every check here, the outer function only reads the arguments and fills `step`; the
// comparing happens when the step is called with a Player. The stream is a template argument, not
// a parameter, so that each instance keeps the plain two-argument signature the table stores.
template <const Stream& stream>
bool expectSome(Arguments& a, Step& step) {
  // The text is copied into the closure, so the step doesn't depend on `a` living on after this
  // function returns.
  step = [text = a.text(0)](Player& p) {
    if (!matching(p, stream, text).empty()) return;
    // Counted over the whole stream, matching or not, so the message tells a silent host ("0 log
    // lines") from one that said other things ("1 log line").
    std::size_t total = (p.host.*stream.lines)().size();
    p.fail(std::string("expected a ") + stream.one + " containing " + quoted(text) +
           ", found none in " + std::to_string(total) + " " +
           (total == 1 ? stream.one : stream.many));
  };
  return true;
}

// Covers only what the stream holds when the step runs; a matching line that comes later is not
// seen by it. An empty TEXT matches every line, so it then asks for an empty stream.
template <const Stream& stream>
bool expectNone(Arguments& a, Step& step) {
  step = [text = a.text(0)](Player& p) {
    auto found = matching(p, stream, text);
    if (found.empty()) return;
    // `front()` is valid here because an empty result has returned already.
    p.fail(std::string("expected no ") + stream.one + " containing " + quoted(text) + ", found " +
           std::to_string(found.size()) + ", the first " + quoted(*found.front()));
  };
  return true;
}

// Counts lines, not occurrences: a line that holds the text twice adds 1. The number must match
// exactly, and 0 asks the same as the no- form.
template <const Stream& stream>
bool expectCount(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(1, n)) return false;
  step = [text = a.text(0), n](Player& p) {
    std::size_t found = matching(p, stream, text).size();
    // The cast makes both sides unsigned. A negative `n` would become a huge value that no count
    // reaches, so `n` has to be zero or more.
    if (found == static_cast<std::size_t>(n)) return;
    p.fail("expected " + std::to_string(n) + " " + (n == 1 ? stream.one : stream.many) +
           " containing " + quoted(text) + ", found " + std::to_string(found));
  };
  return true;
}

// --- the world's entities ---------------------------------------------------------------------

std::vector<const Entity*> entitiesOf(Player& p, ModelKey key) {
  // The entities stay the world's; these pointers are for use within one step. Each step gathers
  // them again, since frames in between may add or remove some.
  std::vector<const Entity*> out;
  for (const Entity* entity : p.host.world().entities()) {
    if (entity->model == key) out.push_back(entity);
  }
  return out;
}

// Only 1 takes the singular: "0 entities", "1 entity", "2 entities".
std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Rounded to centimetres for messages only; the checks compare the unrounded values. A distance of
// 5.004 against a limit of 5 therefore fails, though both print as "5.00 m".
std::string metres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f m", value);
  return text;
}

// The count is exact, so an N of 0 asks that the world holds no entity of the model. `word` keeps
// the model as the script wrote it, because the key is a number that would say little in a
// message.
bool expectEntities(Arguments& a, Step& step) {
  ModelKey key = 0;
  int n = 0;
  if (!a.model(0, key) || !a.count(1, n)) return false;
  step = [key, n, word = a.text(0)](Player& p) {
    std::size_t found = entitiesOf(p, key).size();
    if (found == static_cast<std::size_t>(n)) return;
    p.fail("expected " + plural(static_cast<std::size_t>(n), "entity", "entities") +
           " of model " + word + ", found " + std::to_string(found));
  };
  return true;
}

bool expectDeleted(Arguments& a, Step& step) {
  ModelKey key = 0;
  int n = 0;
  if (!a.model(0, key) || !a.count(1, n)) return false;
  step = [key, n, word = a.text(0)](Player& p) {
    std::size_t found = 0;
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise. Unlike `entities()`,
    // this list is walked by reference to the entities themselves.
    for (const Entity& entity : p.host.world().deleted()) found += entity.model == key;
    if (found == static_cast<std::size_t>(n)) return;
    p.fail("expected " + plural(static_cast<std::size_t>(n), "deleted entity", "deleted entities") +
           " of model " + word + ", found " + std::to_string(found));
  };
  return true;
}

// One entity close enough is sufficient, however far away the others of the model are.
bool expectEntityNear(Arguments& a, Step& step) {
  ModelKey key = 0;
  Vec4 at;
  float within = 0;
  if (!a.model(0, key) || !a.decimal(1, at.x) || !a.decimal(2, at.y) || !a.decimal(3, at.z) ||
      !a.decimal(4, within)) {
    return false;
  }
  // Refused while the arguments are read: a distance is never below zero, so such a step could not
  // pass.
  if (within < 0) return a.fail("the distance " + quoted(a.text(4)) + " is negative");
  // Built from the script's own words, so the message shows the coordinates as they were typed,
  // not rounded.
  std::string where = "(" + a.text(1) + ", " + a.text(2) + ", " + a.text(3) + ")";
  step = [key, at, within, word = a.text(0), where](Player& p) {
    auto found = entitiesOf(p, key);
    // Starts at infinity so that the first entity measured replaces it. It is never printed as
    // such, because the message takes its "found none" branch when there was nothing to measure.
    double nearest = std::numeric_limits<double>::infinity();
    for (const Entity* entity : found) {
      // The straight-line distance in all three axes, height included: offsets of 2, 3 and 6 give
      // 7. The limit itself counts as near, so METRES 7 passes there.
      double d = std::hypot(entity->position.x - at.x, entity->position.y - at.y,
                            entity->position.z - at.z);
      if (d <= within) return;
      nearest = std::min(nearest, d);
    }
    p.fail("expected an entity of model " + word + " within " + metres(within) + " of " + where +
           (found.empty() ? ", found none"
                          : ", the nearest of " + std::to_string(found.size()) + " is " +
                                metres(nearest) + " away"));
  };
  return true;
}

// A state of an entity; the words name both sides of each switch. `hidden`: a hide of the game's
// world models covers it, which only happens to what the game placed itself.
using EntityState = bool (*)(const World&, const Entity&);
// Lambdas without captures convert to the plain function pointer of EntityState, and all take the
// world because `hidden` and `shown` have to ask it. `kept` is the one word without an opposite.
// Translucent and opaque split at alpha 255: 254 is translucent, 255 opaque.
constexpr auto entityStates = choices<EntityState>({
    {"frozen", [](const World&, const Entity& e) { return e.frozen; }},
    {"unfrozen", [](const World&, const Entity& e) { return !e.frozen; }},
    {"visible", [](const World&, const Entity& e) { return e.visible; }},
    {"invisible", [](const World&, const Entity& e) { return !e.visible; }},
    {"collision", [](const World&, const Entity& e) { return e.collision; }},
    {"no-collision", [](const World&, const Entity& e) { return !e.collision; }},
    {"invincible", [](const World&, const Entity& e) { return e.invincible; }},
    {"vulnerable", [](const World&, const Entity& e) { return !e.invincible; }},
    {"kept", [](const World&, const Entity& e) { return e.kept; }},
    {"translucent", [](const World&, const Entity& e) { return e.alpha < 255; }},
    {"opaque", [](const World&, const Entity& e) { return e.alpha >= 255; }},
    {"hidden", [](const World& w, const Entity& e) { return w.hiddenByModelHide(e); }},
    {"shown", [](const World& w, const Entity& e) { return !w.hiddenByModelHide(e); }},
});

// Holds only if there is at least one entity of the model and every one of them is in the state.
// To allow for some that are not, or for none at all, a script uses the entity-count form.
bool expectEntity(Arguments& a, Step& step) {
  ModelKey key = 0;
  EntityState holds = nullptr;
  if (!a.model(0, key) || !a.pick(1, entityStates, holds)) return false;
  step = [key, holds, word = a.text(0), state = a.text(1)](Player& p) {
    auto found = entitiesOf(p, key);
    std::size_t off = 0;
    // Counts the entities that break the state, for the message: with three entities and one
    // offender it ends "1 of 3 is not".
    for (const Entity* entity : found) off += !holds(p.host.world(), *entity);
    // Tested apart, since with no entities `off` is 0 as well and the step would pass without
    // having looked at anything.
    if (found.empty()) {
      p.fail("expected an entity of model " + word + " " + state + ", found none");
    } else if (off > 0) {
      p.fail("expected every entity of model " + word + " " + state + ", " +
             std::to_string(off) + " of " + std::to_string(found.size()) + " " +
             (off == 1 ? "is" : "are") + " not");
    }
  };
  return true;
}

// Unlike `expect entity`, this leaves the others of the model free to be in another state, and an
// N of 0 passes even when the model has no entity. The message gives both numbers, such as "found
// 1 of 4".
bool expectEntityCount(Arguments& a, Step& step) {
  ModelKey key = 0;
  EntityState holds = nullptr;
  int n = 0;
  if (!a.model(0, key) || !a.pick(1, entityStates, holds) || !a.count(2, n)) return false;
  step = [key, holds, n, word = a.text(0), state = a.text(1)](Player& p) {
    auto found = entitiesOf(p, key);
    std::size_t in = 0;
    for (const Entity* entity : found) in += holds(p.host.world(), *entity);
    if (in == static_cast<std::size_t>(n)) return;
    p.fail("expected " + plural(static_cast<std::size_t>(n), "entity", "entities") +
           " of model " + word + " " + state + ", found " + std::to_string(in) + " of " +
           std::to_string(found.size()));
  };
  return true;
}

// People in the vehicles of the model, the player and those still getting out included.
bool expectOccupants(Arguments& a, Step& step) {
  ModelKey key = 0;
  int n = 0;
  if (!a.model(0, key) || !a.count(1, n)) return false;
  step = [key, n, word = a.text(0)](Player& p) {
    const World& world = p.host.world();
    auto vehicles = entitiesOf(p, key);
    std::size_t seated = 0;
    for (const Entity* vehicle : vehicles) {
      // Seat numbers begin at -1, so a `seatCount` of 3 means four seats are asked: -1, 0, 1 and
      // 2. Starting at 0 would miss one person in each vehicle.
      for (int seat = -1; seat < world.seatCount(*vehicle); ++seat) {
        // A zero handle marks an empty seat; anything else adds one person.
        seated += !world.pedInSeat(*vehicle, seat).isZero();
      }
    }
    if (seated == static_cast<std::size_t>(n)) return;
    // The vehicle count is in the message because "0 in 0 vehicles" points to a missing vehicle
    // and "0 in 2 vehicles" to empty ones.
    p.fail("expected " + plural(static_cast<std::size_t>(n), "person", "people") +
           " in the vehicles of model " + word + ", found " + std::to_string(seated) + " in " +
           plural(vehicles.size(), "vehicle", "vehicles"));
  };
  return true;
}

// An angle brought into [−180, 180].
double wrapDegrees(double degrees) { return std::remainder(degrees, 360.0); }

// Prints the angles as given, without wrapping, so a message may show 370.00 where the check
// treated it as 10.
std::string turnOf(double pitch, double roll, double yaw) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", pitch, roll, yaw);
  return text;
}

// The rotation is compared in degrees, read through the world's unit, so a script says the same
// whichever unit the game takes; each angle may be off by the tolerance, the long way round too.
bool expectEntityRotation(Arguments& a, Step& step) {
  // The arguments map onto the entity's rotation as pitch to x, roll to y and yaw to z.
  ModelKey key = 0;
  float want[3] = {0, 0, 0};
  float within = 0;
  if (!a.model(0, key) || !a.decimal(1, want[0]) || !a.decimal(2, want[1]) ||
      !a.decimal(3, want[2]) || !a.decimal(4, within)) {
    return false;
  }
  // The deviation compared below is a largest absolute value, so it could never meet a negative
  // tolerance.
  if (within < 0) return a.fail("the tolerance " + quoted(a.text(4)) + " is negative");
  step = [key, want0 = want[0], want1 = want[1], want2 = want[2], within,
          word = a.text(0)](Player& p) {
    // The factor from the world's unit to degrees, taken when the step runs. For a world already
    // in degrees it divides a value by itself and is 1.
    const double toDegrees =
        radiansPerUnit(p.host.world().rotationUnit()) / radiansPerUnit(RotationUnit::degrees);
    auto found = entitiesOf(p, key);
    double closest = std::numeric_limits<double>::infinity();
    std::string closestTurn;
    for (const Entity* entity : found) {
      double have[3] = {entity->rotation.x * toDegrees, entity->rotation.y * toDegrees,
                        entity->rotation.z * toDegrees};
      // The worst of the three angles decides, each measured the short way round: 359 against a
      // wanted 1 differs by 358, which wraps to -2 and counts as 2. The angles are compared one by
      // one, so a different triple that describes the same orientation does not match.
      double off = std::max({std::abs(wrapDegrees(have[0] - want0)),
                             std::abs(wrapDegrees(have[1] - want1)),
                             std::abs(wrapDegrees(have[2] - want2))});
      if (off <= within) return;
      // `closest` and `closestTurn` change together, so the message shows the turn of the entity
      // with the smallest deviation; on a tie the first one found stays.
      if (off < closest) {
        closest = off;
        closestTurn = turnOf(have[0], have[1], have[2]);
      }
    }
    char tolerance[32];
    std::snprintf(tolerance, sizeof tolerance, "%.2f", static_cast<double>(within));
    p.fail("expected an entity of model " + word + " turned " + turnOf(want0, want1, want2) +
           " within " + tolerance + " degrees" +
           (found.empty() ? ", found none"
                          : ", the closest of " + std::to_string(found.size()) + " is turned " +
                                closestTurn));
  };
  return true;
}

// --- the game folder's files ------------------------------------------------------------------

bool expectFile(Arguments& a, Step& step) {
  // The path is checked before a step exists, so the step can join it to the game folder without
  // looking at it again.
  if (!gamePath(a, 0)) return false;
  step = [path = a.text(0), text = a.text(1)](Player& p) {
    std::string content;
    // The file is read afresh each time the step runs, so it shows what is on disk at that moment.
    if (!readGameFile(p.gameFolder, path, content)) {
      // A file that can't be read is kept apart from one that lacks the text. An empty TEXT is
      // found in any content, and so asks only that the file can be read.
      p.fail("expected a file " + quoted(path) + " containing " + quoted(text) + ", there is none");
    } else if (content.find(text) == std::string::npos) {
      p.fail("expected the file " + quoted(path) + " to contain " + quoted(text) +
             ", it doesn't (" + plural(content.size(), "byte", "bytes") + ")");
    }
  };
  return true;
}

// One line of `text` from `start`, its line feed left out; "" past the end.
std::string_view lineFrom(const std::string& text, std::size_t start) {
  // Also covers `start` equal to the size, as after a final line feed. The result is a view into
  // `text` and must not outlive it.
  if (start >= text.size()) return {};
  std::size_t end = text.find('\n', start);
  // On a last line without a line feed, `npos` as the length takes everything that is left. A
  // carriage return before the line feed stays in the line.
  return std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
}

// The first line where `now` and `kept` part, and what each holds there. The two agree up to
// the first byte that differs, so that line starts at the same place in both.
std::string firstDifference(const std::string& now, const std::string& kept) {
  // The contents must differ; the caller has checked that. Given both end iterators, `mismatch`
  // stops at the end of the shorter text, so the lengths may differ too.
  auto parted = std::mismatch(now.begin(), now.end(), kept.begin(), kept.end()).first;
  std::string_view same(now.data(), static_cast<std::size_t>(parted - now.begin()));
  // Steps back from the differing byte to the start of its line. For "a\nbX" against "a\nbY" the
  // shared part is "a\nb", its last line feed is at 1, and the line starts at 2.
  std::size_t start = same.rfind('\n');
  // No line feed in the shared part means the texts part in the first line, which starts at 0.
  start = start == std::string_view::npos ? 0 : start + 1;
  std::size_t line = 1 + static_cast<std::size_t>(std::count(same.begin(), same.end(), '\n'));
  auto holds = [start](const std::string& text) {
    // A text that stops where this line would begin has no line to quote: with "a\n" against
    // "a\nb", `start` is 2 and the first one "ends".
    return start >= text.size() ? std::string("ends") : "has " + quoted(lineFrom(text, start));
  };
  return "line " + std::to_string(line) + " differs: it " + holds(now) + " where the kept one " +
         holds(kept);
}

bool expectSameFile(Arguments& a, Step& step) {
  if (!gamePath(a, 0)) return false;
  // Labels are known while the arguments are read, the kept contents only once the script plays. A
  // mistyped label, or one used before the line that keeps it, is therefore refused before this
  // step can run.
  if (!a.state().keptLabels.contains(a.text(1))) {
    return a.fail("no file is kept as " + quoted(a.text(1)) + " by an earlier line");
  }
  step = [path = a.text(0), label = a.text(1)](Player& p) {
    std::string content;
    auto kept = p.keptFiles.find(label);
    std::string wanted = "the file kept as " + quoted(label);
    // The label passed the check above, so its absence here means the keeping itself didn't
    // succeed while the script played.
    if (kept == p.keptFiles.end()) {
      p.fail("expected " + quoted(path) + " to be " + wanted + ", which could not be kept");
    } else if (!readGameFile(p.gameFolder, path, content)) {
      // The whole content is compared byte for byte below, line endings included, so the file must
      // be read in full first.
      p.fail("expected a file " + quoted(path) + " the same as " + wanted + ", there is none");
    } else if (content != kept->second) {
      // Reached only when the contents differ, which `firstDifference` relies on. Both sizes are
      // added because a file cut short shows at once by them.
      p.fail("expected the file " + quoted(path) + " to be the same as " + wanted + ", " +
             firstDifference(content, kept->second) + " (" +
             plural(content.size(), "byte", "bytes") + ", the kept one " +
             plural(kept->second.size(), "byte", "bytes") + ")");
    }
  };
  return true;
}

bool expectNoFile(Arguments& a, Step& step) {
  if (!gamePath(a, 0)) return false;
  step = [path = a.text(0)](Player& p) {
    // Asks only whether the file exists and never reads it, so an empty file fails the step as
    // well.
    if (gameFileExists(p.gameFolder, path)) {
      p.fail("expected no file " + quoted(path) + ", there is one");
    }
  };
  return true;
}

// --- the cameras, the game's input and the player ---------------------------------------------

bool point(Arguments& a, std::size_t i, Vec4& at, float& distance) {
  // Reads four arguments in a row from `i`: x, y, z and the distance. On false the outputs may be
  // partly filled, so callers give up without using them.
  if (!a.decimal(i, at.x) || !a.decimal(i + 1, at.y) || !a.decimal(i + 2, at.z) ||
      !a.decimal(i + 3, distance)) {
    return false;
  }
  if (distance < 0) return a.fail("the distance " + quoted(a.text(i + 3)) + " is negative");
  return true;
}

// Shows x, y and z only; the fourth component takes no part in `apart` either.
std::string placeOf(Vec4 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return text;
}

double apart(Vec4 a, Vec4 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Measures from where the rendered picture is taken, whichever camera that is. A camera exactly
// METRES away still passes.
bool expectCamera(Arguments& a, Step& step) {
  Vec4 at;
  float distance = 0;
  if (!point(a, 0, at, distance)) return false;
  step = [at, distance](Player& p) {
    Vec4 shown = p.host.world().cameras().renderedPosition();
    if (apart(shown, at) <= distance) return;
    p.fail("expected the rendered camera within " + metres(distance) + " of " + placeOf(at) +
           ", found it at " + placeOf(shown) + ", " + metres(apart(shown, at)) + " away");
  };
  return true;
}

// Eight hex digits with leading zeros, so 255 prints as 0x000000FF. With the prefix and the
// terminator that is 11 characters, which fits the buffer.
std::string typeText(std::uint32_t type) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", type);
  return text;
}

bool expectCameraType(Arguments& a, Step& step) {
  // Tested before the argument is read as a type, so the word never reaches `cameraType`. `type`
  // then stays 0 and is not looked at.
  bool none = a.text(0) == "none";
  std::uint32_t type = 0;
  if (!none && !a.cameraType(0, type)) return false;
  step = [none, type](Player& p) {
    // Null when no script camera is on screen, which the messages call the gameplay camera.
    const Cameras::ScriptCamera* shown = p.host.world().cameras().renderedScript();
    // Reads as `none ? !shown : (shown && shown->type == type)`: with `none` any script camera
    // fails, otherwise a missing one fails before its type is read.
    if (none ? !shown : shown && shown->type == type) return;
    p.fail(std::string("expected the screen to show ") +
           (none ? "the gameplay camera" : "a script camera of type " + typeText(type)) +
           ", it shows " +
           (shown ? "a script camera of type " + typeText(shown->type) : "the gameplay camera"));
  };
  return true;
}

// Used twice: `pick` turns the word into the bool, and the command table lists it as the
// argument's allowed words.
constexpr auto yesNo = choices<bool>({{"yes", true}, {"no", false}});

bool expectInputBlocked(Arguments& a, Step& step) {
  bool blocked = false;
  if (!a.pick(0, yesNo, blocked)) return false;
  step = [blocked](Player& p) {
    if (p.host.inputBlocked() == blocked) return;
    p.fail(std::string("expected the game's input ") + (blocked ? "blocked" : "not blocked") +
           " in the last frame, it was " + (blocked ? "not" : "blocked"));
  };
  return true;
}

// A state of the player's ped, and its not- form.
struct PlayerState {
  // Names which of Entity's bools to test. The null default lasts only until `pick` fills the
  // state, and no step is made if that fails.
  bool Entity::*flag = nullptr;
  bool wanted = false;
};
// Each pair shares a flag and differs in the value wanted. The words must keep this form, a bare
// word for true and `not-` before it for false, because `expectPlayer` builds its message by
// cutting them.
constexpr auto playerStates = choices<PlayerState>({
    {"frozen", {&Entity::frozen, true}},
    {"not-frozen", {&Entity::frozen, false}},
    {"visible", {&Entity::visible, true}},
    {"not-visible", {&Entity::visible, false}},
    {"invincible", {&Entity::invincible, true}},
    {"not-invincible", {&Entity::invincible, false}},
    {"collision", {&Entity::collision, true}},
    {"not-collision", {&Entity::collision, false}},
});

bool expectPlayer(Arguments& a, Step& step) {
  PlayerState state;
  if (!a.pick(0, playerStates, state)) return false;
  // Kept for the message, which also needs the opposite: "frozen" becomes "not frozen", while for
  // "not-frozen" the hyphen is at 3, so the text from 4 on gives "frozen".
  std::string word = a.text(0);
  // What the player is instead: the word's other side.
  std::string instead = state.wanted ? "not " + word : word.substr(word.find('-') + 1);
  step = [state, word, instead](Player& p) {
    // The player is looked up each time the step runs, so the check follows whichever entity is
    // the player then.
    const Entity* player = p.host.world().find(p.host.world().player());
    // Without a player the step fails for the `not-` words too; they ask for a player with the
    // flag off, not for the lack of one.
    if (!player) {
      p.fail("expected the player " + word + ", there is no player");
    } else if (player->*state.flag != state.wanted) {
      p.fail("expected the player " + word + ", it is " + instead);
    }
  };
  return true;
}

bool expectPlayerNear(Arguments& a, Step& step) {
  Vec4 at;
  float distance = 0;
  if (!point(a, 0, at, distance)) return false;
  step = [at, distance](Player& p) {
    const Entity* player = p.host.world().find(p.host.world().player());
    // The null test comes first and guards the read of the position. A missing player falls
    // through to the failure, where the message tests the pointer again before using it.
    if (player && apart(player->position, at) <= distance) return;
    p.fail("expected the player within " + metres(distance) + " of " + placeOf(at) +
           (player ? ", found it at " + placeOf(player->position) + ", " +
                         metres(apart(player->position, at)) + " away"
                   : ", there is no player"));
  };
  return true;
}

// Each row gives the command's words, its arguments in order and the function that reads them. An
// argument's place in the list is the index the function uses: METRES is fifth for `expect
// entity-near`, so it is read at 4. Moving one means changing both.
constexpr Command table[] = {
    {"expect log", {"TEXT"}, expectSome<logStream>},
    {"expect no-log", {"TEXT"}, expectNone<logStream>},
    {"expect log-count", {"TEXT", "N"}, expectCount<logStream>},
    {"expect notify", {"TEXT"}, expectSome<notifyStream>},
    {"expect no-notify", {"TEXT"}, expectNone<notifyStream>},
    {"expect notify-count", {"TEXT", "N"}, expectCount<notifyStream>},
    {"expect entities", {"MODEL", "N"}, expectEntities},
    {"expect entity", {"MODEL", entityStates}, expectEntity},
    {"expect entity-count", {"MODEL", entityStates, "N"}, expectEntityCount},
    {"expect entity-near", {"MODEL", "X", "Y", "Z", "METRES"}, expectEntityNear},
    {"expect entity-rotation", {"MODEL", "PITCH", "ROLL", "YAW", "DEGREES"}, expectEntityRotation},
    {"expect deleted", {"MODEL", "N"}, expectDeleted},
    {"expect occupants", {"MODEL", "N"}, expectOccupants},
    {"expect file", {"PATH", "TEXT"}, expectFile},
    {"expect same-file", {"PATH", "LABEL"}, expectSameFile},
    {"expect no-file", {"PATH"}, expectNoFile},
    {"expect camera", {"X", "Y", "Z", "METRES"}, expectCamera},
    {"expect camera-type", {"TYPE"}, expectCameraType},
    {"expect input-blocked", {yesNo}, expectInputBlocked},
    {"expect player", {playerStates}, expectPlayer},
    {"expect player-near", {"X", "Y", "Z", "METRES"}, expectPlayerNear},
};

}  // namespace

// The span only refers to the table, which has static storage and so outlives every caller.
std::span<const Command> expectationCommands() { return table; }

}  // namespace sim::scenario
