// Every scenario command, one entry each in the table at the bottom. A parser checks its arguments
// and returns the step that runs them; nothing touches the host until the whole script has parsed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/input_devices.h"
#include "scenario/game_folder.h"
#include "scenario/script.h"
#include "world/cameras.h"
#include "world/game_memory.h"
#include "world/world.h"

namespace sim::scenario {
namespace {

// --- frames and time --------------------------------------------------------------------------

bool frames(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(0, n)) return false;
  step = [n](Player& p) { p.host.runFrames(n); };
  return true;
}

bool stall(Arguments& a, Step& step) {
  double seconds = 0;
  if (!a.seconds(0, seconds)) return false;
  step = [seconds](Player& p) { p.host.stallNextFrame(seconds); };
  return true;
}

// --- keys -------------------------------------------------------------------------------------

bool key(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  if (!a.key(0, vk)) return false;
  step = [vk](Player& p) {
    p.host.keyDown(vk);
    p.host.runFrame();
    p.host.keyUp(vk);
  };
  return true;
}

bool down(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  if (!a.key(0, vk)) return false;
  step = [vk](Player& p) { p.host.keyDown(vk); };
  return true;
}

bool up(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  if (!a.key(0, vk)) return false;
  step = [vk](Player& p) { p.host.keyUp(vk); };
  return true;
}

bool hold(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  int n = 0;
  if (!a.key(0, vk) || !a.count(1, n)) return false;
  step = [vk, n](Player& p) {
    p.host.keyDown(vk);
    p.host.runFrames(n);
    p.host.keyUp(vk);
  };
  return true;
}

// --- the plug-in ------------------------------------------------------------------------------

bool stop(Arguments& a, Step& step) {
  if (a.state().stopped) return a.fail("the plug-in is already stopped");
  a.state().stopped = true;
  step = [](Player& p) { p.host.unloadPlugin(); };
  return true;
}

constexpr auto switches = choices<bool>({{"on", true}, {"off", false}});

// --- the game and the machine -----------------------------------------------------------------

bool optionBuild(Arguments& a, Step& step) {
  std::uint32_t build = 0;
  if (!a.word32(0, build)) return false;
  step = [build](Player& p) { p.host.setGameVersion(build); };
  return true;
}

constexpr auto focuses = choices<Host::Focus>({{"game", Host::Focus::game},
                                               {"other", Host::Focus::otherProgram},
                                               {"none", Host::Focus::none}});

bool optionFocus(Arguments& a, Step& step) {
  Host::Focus focus{};
  if (!a.pick(0, focuses, focus)) return false;
  step = [focus](Player& p) { p.host.setFocus(focus); };
  return true;
}

bool optionKeyRepeat(Arguments& a, Step& step) {
  bool on = false;
  if (!a.pick(0, switches, on)) return false;
  step = [on](Player& p) { p.host.setKeyRepeat(on); };
  return true;
}

bool optionWindow(Arguments& a, Step& step) {
  int width = 0, height = 0;
  if (!a.whole(0, 0, 100'000, width) || !a.whole(1, 0, 100'000, height)) return false;
  step = [width, height](Player& p) { p.host.input().setClientSize(width, height); };
  return true;
}

bool optionRawMouseTaken(Arguments& a, Step& step) {
  bool on = false;
  if (!a.pick(0, switches, on)) return false;
  step = [on](Player&) { setGameRawMouse(on); };
  return true;
}

bool optionRawMouseRefused(Arguments& a, Step& step) {
  bool on = false;
  if (!a.pick(0, switches, on)) return false;
  step = [on](Player&) { setRawInputRefused(on); };
  return true;
}

// --- the game's cameras -----------------------------------------------------------------------

bool optionCameraRefuses(Arguments& a, Step& step) {
  bool on = false;
  if (!a.pick(1, switches, on)) return false;
  if (a.text(0) == "all") {
    step = [on](Player& p) { p.host.world().cameras().setRefusesAll(on); };
    return true;
  }
  std::uint32_t type = 0;
  if (!a.cameraType(0, type)) return false;
  step = [type, on](Player& p) { p.host.world().cameras().setRefuses(type, on); };
  return true;
}

bool optionCameraDegrees(Arguments& a, Step& step) {
  bool on = false;
  if (!a.pick(0, switches, on)) return false;
  step = [on](Player& p) { p.host.world().cameras().setDegrees(on); };
  return true;
}

// --- the world --------------------------------------------------------------------------------

// Options name models the game must know; a typo would otherwise change nothing, silently.
bool knownModel(Player& p, ModelKey key, const std::string& word) {
  if (p.host.world().model(key)) return true;
  p.fail("the game knows no model " + quoted(word));
  return false;
}

constexpr auto rotationUnits = choices<RotationUnit>({{"degrees", RotationUnit::degrees},
                                                      {"radians", RotationUnit::radians},
                                                      {"half-turns", RotationUnit::halfTurns}});

bool optionRotationUnit(Arguments& a, Step& step) {
  RotationUnit unit{};
  if (!a.pick(0, rotationUnits, unit)) return false;
  step = [unit](Player& p) { p.host.world().setRotationUnit(unit); };
  return true;
}

bool optionLoadFrames(Arguments& a, Step& step) {
  ModelKey key = 0;
  int n = 0;
  if (!a.model(0, key) || !a.count(1, n)) return false;
  step = [key, n, word = a.text(0)](Player& p) {
    if (knownModel(p, key, word)) p.host.world().setModelLoadDelay(key, n);
  };
  return true;
}

bool optionDefaultLoadFrames(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(0, n)) return false;
  step = [n](Player& p) { p.host.world().setDefaultModelLoadDelay(n); };
  return true;
}

bool optionNeverLoads(Arguments& a, Step& step) {
  ModelKey key = 0;
  bool on = false;
  if (!a.model(0, key) || !a.pick(1, switches, on)) return false;
  step = [key, on, word = a.text(0)](Player& p) {
    if (knownModel(p, key, word)) p.host.world().setNeverLoads(key, on);
  };
  return true;
}

constexpr auto spawnKinds = choices<EntityType>(
    {{"prop", EntityType::object}, {"vehicle", EntityType::vehicle}, {"ped", EntityType::ped}});

bool optionSpawnFails(Arguments& a, Step& step) {
  EntityType type{};
  bool on = false;
  if (!a.pick(0, spawnKinds, type) || !a.pick(1, switches, on)) return false;
  step = [type, on](Player& p) { p.host.world().setHostSpawnFails(type, on); };
  return true;
}

bool optionRefuseDelete(Arguments& a, Step& step) {
  ModelKey key = 0;
  bool on = false;
  if (!a.model(0, key) || !a.pick(1, switches, on)) return false;
  step = [key, on, word = a.text(0)](Player& p) {
    if (knownModel(p, key, word)) p.host.world().setModelRefusesDelete(key, on);
  };
  return true;
}

bool optionPlayer(Arguments& a, Step& step) {
  bool on = false;
  if (!a.pick(0, switches, on)) return false;
  step = [on](Player& p) { p.host.world().setPlayerPresent(on); };
  return true;
}

// --- the game's memory ------------------------------------------------------------------------

using Link = GameMemory::Link;
using Fault = GameMemory::Fault;
using Outcome = GameMemory::TaskOutcome;
using Placement = GameMemory::TypePlacement;

bool optionTlsSlot(Arguments& a, Step& step) {
  int slot = 0;
  if (!a.count(0, slot)) return false;
  if (slot >= GameMemory::tlsSlots) return a.fail("the TLS slot is one of 0 to 127");
  step = [slot](Player& p) {
    if (!p.host.world().memory().setTlsSlot(slot)) {
      p.fail("TLS slot " + std::to_string(slot) + " holds another module's data");
    }
  };
  return true;
}

bool optionTaskFrames(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(0, n)) return false;
  step = [n](Player& p) { p.host.world().memory().setTaskFrames(n); };
  return true;
}

constexpr auto outcomes = choices<Outcome>({{"entity", Outcome::entity},
                                            {"refused", Outcome::refused},
                                            {"no-entity", Outcome::noEntity},
                                            {"never-finishes", Outcome::neverFinishes}});

bool optionTaskOutcome(Arguments& a, Step& step) {
  Outcome outcome{};
  if (!a.pick(0, outcomes, outcome)) return false;
  step = [outcome](Player& p) { p.host.world().memory().setTaskOutcome(outcome); };
  return true;
}

constexpr auto taskKinds = choices<EntityType>(
    {{"object", EntityType::object}, {"vehicle", EntityType::vehicle}, {"ped", EntityType::ped}});
constexpr auto placements = choices<Placement>({{"in-range", Placement::inItsRange},
                                                {"missing", Placement::missing},
                                                {"index-zero", Placement::atIndexZero}});

bool optionTaskType(Arguments& a, Step& step) {
  EntityType kind{};
  Placement placement{};
  if (!a.pick(0, taskKinds, kind) || !a.pick(1, placements, placement)) return false;
  step = [kind, placement](Player& p) {
    p.host.world().memory().setTypePlacement(kind, placement);
  };
  return true;
}

// In the order the reader follows them, which is the order the README explains them in.
constexpr auto links = choices<Link>({
    {"tls-slot", Link::tlsSlot},     {"holder", Link::holder},
    {"table", Link::table},          {"table-function", Link::tableFunction},
    {"program", Link::program},      {"range-count", Link::rangeCount},
    {"ranges", Link::ranges},        {"range", Link::range},
    {"entry-base", Link::entryBase}, {"task", Link::task},
    {"pin-handle", Link::pinHandle}, {"descriptor", Link::descriptor},
    {"pool-slots", Link::poolSlots}, {"slot-size", Link::slotSize},
    {"pool-slot", Link::poolSlot},   {"task-record", Link::taskRecord},
});
static_assert(
    [] {
      for (std::size_t i = 0; i < links.values.size(); ++i) {
        if (links.values[i] != static_cast<Link>(i)) return false;
      }
      return links.values.size() == static_cast<std::size_t>(Link::taskRecord) + 1;
    }(),
    "every link once, in the reader's order");

constexpr auto faults = choices<Fault>({{"null", Fault::null},
                                        {"no-access", Fault::noAccess},
                                        {"garbage", Fault::garbage},
                                        {"random", Fault::randomBytes}});

bool optionBreakLink(Arguments& a, Step& step) {
  Link link{};
  Fault fault{};
  if (!a.pick(0, links, link) || !a.pick(1, faults, fault)) return false;
  step = [link, fault](Player& p) { p.host.world().memory().breakLink(link, fault); };
  return true;
}

bool optionMendLinks(Arguments&, Step& step) {
  step = [](Player& p) { p.host.world().memory().restore(); };
  return true;
}

// Relative, with / between the parts, and never out of the game folder.
bool gamePath(Arguments& a, std::size_t i) {
  const std::string& path = a.text(i);
  bool absolute = path.starts_with('/') || path.starts_with('\\') ||
                  (path.size() >= 2 && path[1] == ':');
  std::string outside = quoted(path) + " is not a path inside the game folder";
  if (path.empty() || absolute) return a.fail(outside);
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find_first_of("/\\", at);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + at, end - at);
    if (part.empty() || part == "." || part == "..") return a.fail(outside);
    at = end + 1;
  }
  return true;
}

bool file(Arguments& a, Step& step) {
  if (!gamePath(a, 0)) return false;
  step = [path = a.text(0), text = a.text(1)](Player& p) {
    if (!writeGameFile(p.gameFolder, path, text)) {
      p.fail("cannot write " + quoted(path) + " in the game folder");
    }
  };
  return true;
}

// --- the mouse --------------------------------------------------------------------------------

constexpr auto mouseButtons = choices<int>({{"left", 0}, {"right", 1}});

bool mouseMove(Arguments& a, Step& step) {
  int dx = 0, dy = 0;
  constexpr int limit = 1'000'000;
  if (!a.whole(0, -limit, limit, dx) || !a.whole(1, -limit, limit, dy)) return false;
  step = [dx, dy](Player& p) { p.host.input().mouseMove(dx, dy); };
  return true;
}

template <bool down>
bool mouseButton(Arguments& a, Step& step) {
  int button = 0;
  if (!a.pick(0, mouseButtons, button)) return false;
  step = [button](Player& p) { p.host.input().mouseButton(button, down); };
  return true;
}

bool mouseClick(Arguments& a, Step& step) {
  int button = 0;
  if (!a.pick(0, mouseButtons, button)) return false;
  step = [button](Player& p) {
    p.host.input().mouseButton(button, true);
    p.host.runFrame();
    p.host.input().mouseButton(button, false);
  };
  return true;
}

bool mouseWheel(Arguments& a, Step& step) {
  int delta = 0;
  if (!a.whole(0, -32768, 32767, delta)) return false;
  step = [delta](Player& p) { p.host.input().mouseWheel(delta); };
  return true;
}

// --- the controllers --------------------------------------------------------------------------

// Each button's bit in the pad record.
constexpr auto padButtons = choices<std::uint16_t>({
    {"a", 0x1000},    {"b", 0x2000},     {"x", 0x4000},    {"y", 0x8000},    {"lb", 0x0100},
    {"rb", 0x0200},   {"start", 0x0010}, {"back", 0x0020}, {"l3", 0x0040},   {"r3", 0x0080},
    {"up", 0x0001},   {"down", 0x0002},  {"left", 0x0004}, {"right", 0x0008},
});

// Which stick or trigger.
constexpr auto sides = choices<bool>({{"left", false}, {"right", true}});

// The optional pad number at `i`: 1 (the default) or 2, as index 0 or 1.
bool padIndex(Arguments& a, std::size_t i, int& out) {
  out = 0;
  if (a.size() <= i) return true;
  if (a.text(i) != "1" && a.text(i) != "2") return a.fail("the pad is 1 or 2");
  out = a.text(i) == "2" ? 1 : 0;
  return true;
}

void setPadButton(Player& p, int pad, std::uint16_t mask, bool down) {
  PadRecord& record = p.host.input().pad(pad);
  record.buttons =
      static_cast<std::uint16_t>(down ? record.buttons | mask : record.buttons & ~mask);
}

bool padPress(Arguments& a, Step& step) {
  std::uint16_t mask = 0;
  int pad = 0;
  if (!a.pick(0, padButtons, mask) || !padIndex(a, 1, pad)) return false;
  step = [pad, mask](Player& p) {
    setPadButton(p, pad, mask, true);
    p.host.runFrame();
    setPadButton(p, pad, mask, false);
  };
  return true;
}

bool padHold(Arguments& a, Step& step) {
  std::uint16_t mask = 0;
  int pad = 0, n = 0;
  if (!a.pick(0, padButtons, mask) || !a.count(1, n) || !padIndex(a, 2, pad)) return false;
  step = [pad, n, mask](Player& p) {
    setPadButton(p, pad, mask, true);
    p.host.runFrames(n);
    setPadButton(p, pad, mask, false);
  };
  return true;
}

template <bool down>
bool padButton(Arguments& a, Step& step) {
  std::uint16_t mask = 0;
  int pad = 0;
  if (!a.pick(0, padButtons, mask) || !padIndex(a, 1, pad)) return false;
  step = [pad, mask](Player& p) { setPadButton(p, pad, mask, down); };
  return true;
}

// A decimal number from `low` to `high`, whole numbers both.
bool within(Arguments& a, std::size_t i, int low, int high, float& out) {
  if (!a.decimal(i, out)) return false;
  if (out < static_cast<float>(low) || out > static_cast<float>(high)) {
    return a.fail(quoted(a.text(i)) + " is not from " + std::to_string(low) + " to " +
                  std::to_string(high));
  }
  return true;
}

// −1 to 1 as the device reports it: −32768 to 32767, up and right positive.
std::int16_t stickValue(float v) {
  return static_cast<std::int16_t>(std::lround(v < 0 ? v * 32768.0f : v * 32767.0f));
}

bool padStick(Arguments& a, Step& step) {
  bool right = false;
  float x = 0, y = 0;
  int pad = 0;
  if (!a.pick(0, sides, right) || !within(a, 1, -1, 1, x) || !within(a, 2, -1, 1, y) ||
      !padIndex(a, 3, pad)) {
    return false;
  }
  step = [pad, right, x = stickValue(x), y = stickValue(y)](Player& p) {
    PadRecord& record = p.host.input().pad(pad);
    (right ? record.rightX : record.leftX) = x;
    (right ? record.rightY : record.leftY) = y;
  };
  return true;
}

bool padTrigger(Arguments& a, Step& step) {
  bool right = false;
  float v = 0;
  int pad = 0;
  if (!a.pick(0, sides, right) || !within(a, 1, 0, 1, v) || !padIndex(a, 2, pad)) return false;
  auto value = static_cast<std::uint8_t>(std::lround(v * 255.0f));
  step = [pad, right, value](Player& p) {
    PadRecord& record = p.host.input().pad(pad);
    (right ? record.rightTrigger : record.leftTrigger) = value;
  };
  return true;
}

// --- the host's lines -------------------------------------------------------------------------

// Matching is by substring: the host's lines carry the editor's "[QOR] " and "QOR Map Editor: "
// prefixes, and a script names the part it cares about.
struct Stream {
  const std::vector<std::string>& (Host::*lines)() const;
  const char* one;
  const char* many;
};
constexpr Stream logStream{&Host::logLines, "log line", "log lines"};
constexpr Stream notifyStream{&Host::notifications, "notification", "notifications"};

std::vector<const std::string*> matching(Player& p, const Stream& stream, const std::string& text) {
  std::vector<const std::string*> out;
  for (const std::string& line : (p.host.*stream.lines)()) {
    if (line.find(text) != std::string::npos) out.push_back(&line);
  }
  return out;
}

template <const Stream& stream>
bool expectSome(Arguments& a, Step& step) {
  step = [text = a.text(0)](Player& p) {
    if (!matching(p, stream, text).empty()) return;
    std::size_t total = (p.host.*stream.lines)().size();
    p.fail(std::string("expected a ") + stream.one + " containing " + quoted(text) +
           ", found none in " + std::to_string(total) + " " +
           (total == 1 ? stream.one : stream.many));
  };
  return true;
}

template <const Stream& stream>
bool expectNone(Arguments& a, Step& step) {
  step = [text = a.text(0)](Player& p) {
    auto found = matching(p, stream, text);
    if (found.empty()) return;
    p.fail(std::string("expected no ") + stream.one + " containing " + quoted(text) + ", found " +
           std::to_string(found.size()) + ", the first " + quoted(*found.front()));
  };
  return true;
}

template <const Stream& stream>
bool expectCount(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(1, n)) return false;
  step = [text = a.text(0), n](Player& p) {
    std::size_t found = matching(p, stream, text).size();
    if (found == static_cast<std::size_t>(n)) return;
    p.fail("expected " + std::to_string(n) + " " + (n == 1 ? stream.one : stream.many) +
           " containing " + quoted(text) + ", found " + std::to_string(found));
  };
  return true;
}

// --- the world's entities ---------------------------------------------------------------------

std::vector<const Entity*> entitiesOf(Player& p, ModelKey key) {
  std::vector<const Entity*> out;
  for (const Entity* entity : p.host.world().entities()) {
    if (entity->model == key) out.push_back(entity);
  }
  return out;
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string metres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f m", value);
  return text;
}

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
    for (const Entity& entity : p.host.world().deleted()) found += entity.model == key;
    if (found == static_cast<std::size_t>(n)) return;
    p.fail("expected " + plural(static_cast<std::size_t>(n), "deleted entity", "deleted entities") +
           " of model " + word + ", found " + std::to_string(found));
  };
  return true;
}

bool expectEntityNear(Arguments& a, Step& step) {
  ModelKey key = 0;
  Vec4 at;
  float within = 0;
  if (!a.model(0, key) || !a.decimal(1, at.x) || !a.decimal(2, at.y) || !a.decimal(3, at.z) ||
      !a.decimal(4, within)) {
    return false;
  }
  if (within < 0) return a.fail("the distance " + quoted(a.text(4)) + " is negative");
  std::string where = "(" + a.text(1) + ", " + a.text(2) + ", " + a.text(3) + ")";
  step = [key, at, within, word = a.text(0), where](Player& p) {
    auto found = entitiesOf(p, key);
    double nearest = std::numeric_limits<double>::infinity();
    for (const Entity* entity : found) {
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

// A state every entity of the model must be in; the words name both sides of each switch.
using EntityState = bool (*)(const Entity&);
constexpr auto entityStates = choices<EntityState>({
    {"frozen", [](const Entity& e) { return e.frozen; }},
    {"unfrozen", [](const Entity& e) { return !e.frozen; }},
    {"visible", [](const Entity& e) { return e.visible; }},
    {"invisible", [](const Entity& e) { return !e.visible; }},
    {"collision", [](const Entity& e) { return e.collision; }},
    {"no-collision", [](const Entity& e) { return !e.collision; }},
    {"invincible", [](const Entity& e) { return e.invincible; }},
    {"vulnerable", [](const Entity& e) { return !e.invincible; }},
    {"kept", [](const Entity& e) { return e.kept; }},
    {"translucent", [](const Entity& e) { return e.alpha < 255; }},
    {"opaque", [](const Entity& e) { return e.alpha >= 255; }},
});

bool expectEntity(Arguments& a, Step& step) {
  ModelKey key = 0;
  EntityState holds = nullptr;
  if (!a.model(0, key) || !a.pick(1, entityStates, holds)) return false;
  step = [key, holds, word = a.text(0), state = a.text(1)](Player& p) {
    auto found = entitiesOf(p, key);
    std::size_t off = 0;
    for (const Entity* entity : found) off += !holds(*entity);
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

// --- the cameras, the game's input and the player ---------------------------------------------

bool point(Arguments& a, std::size_t i, Vec4& at, float& distance) {
  if (!a.decimal(i, at.x) || !a.decimal(i + 1, at.y) || !a.decimal(i + 2, at.z) ||
      !a.decimal(i + 3, distance)) {
    return false;
  }
  if (distance < 0) return a.fail("the distance " + quoted(a.text(i + 3)) + " is negative");
  return true;
}

std::string placeOf(Vec4 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return text;
}

double apart(Vec4 a, Vec4 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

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

std::string typeText(std::uint32_t type) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", type);
  return text;
}

bool expectCameraType(Arguments& a, Step& step) {
  bool none = a.text(0) == "none";
  std::uint32_t type = 0;
  if (!none && !a.cameraType(0, type)) return false;
  step = [none, type](Player& p) {
    const Cameras::ScriptCamera* shown = p.host.world().cameras().renderedScript();
    if (none ? !shown : shown && shown->type == type) return;
    p.fail(std::string("expected the screen to show ") +
           (none ? "the gameplay camera" : "a script camera of type " + typeText(type)) +
           ", it shows " +
           (shown ? "a script camera of type " + typeText(shown->type) : "the gameplay camera"));
  };
  return true;
}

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
  bool Entity::*flag = nullptr;
  bool wanted = false;
};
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
  std::string word = a.text(0);
  // What the player is instead: the word's other side.
  std::string instead = state.wanted ? "not " + word : word.substr(word.find('-') + 1);
  step = [state, word, instead](Player& p) {
    const Entity* player = p.host.world().find(p.host.world().player());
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
    if (player && apart(player->position, at) <= distance) return;
    p.fail("expected the player within " + metres(distance) + " of " + placeOf(at) +
           (player ? ", found it at " + placeOf(player->position) + ", " +
                         metres(apart(player->position, at)) + " away"
                   : ", there is no player"));
  };
  return true;
}

// Each entry's usage lists its arguments: placeholders its parser reads, and the word lists above.
constexpr Command table[] = {
    {"frames", {"N"}, frames},
    {"stall", {"SECONDS"}, stall},
    {"key", {"NAME"}, key},
    {"down", {"NAME"}, down},
    {"up", {"NAME"}, up},
    {"hold", {"NAME", "N"}, hold},
    {"stop", {}, stop},
    {"option build", {"N"}, optionBuild},
    {"option focus", {focuses}, optionFocus},
    {"option key-repeat", {switches}, optionKeyRepeat},
    {"option rotation-unit", {rotationUnits}, optionRotationUnit},
    {"option load-frames", {"MODEL", "N"}, optionLoadFrames},
    {"option default-load-frames", {"N"}, optionDefaultLoadFrames},
    {"option never-loads", {"MODEL", switches}, optionNeverLoads},
    {"option spawn-fails", {spawnKinds, switches}, optionSpawnFails},
    {"option refuse-delete", {"MODEL", switches}, optionRefuseDelete},
    {"option player", {switches}, optionPlayer},
    {"option tls-slot", {"N"}, optionTlsSlot},
    {"option task-frames", {"N"}, optionTaskFrames},
    {"option task-outcome", {outcomes}, optionTaskOutcome},
    {"option task-type", {taskKinds, placements}, optionTaskType},
    {"option break-link", {links, faults}, optionBreakLink},
    {"option mend-links", {}, optionMendLinks},
    {"option window", {"W", "H"}, optionWindow},
    {"option raw-mouse-taken", {switches}, optionRawMouseTaken},
    {"option raw-mouse-refused", {switches}, optionRawMouseRefused},
    {"option camera-refuses", {"TYPE", switches}, optionCameraRefuses},
    {"option camera-degrees", {switches}, optionCameraDegrees},
    {"file", {"PATH", "TEXT"}, file},
    {"mouse move", {"DX", "DY"}, mouseMove},
    {"mouse press", {mouseButtons}, mouseButton<true>},
    {"mouse release", {mouseButtons}, mouseButton<false>},
    {"mouse click", {mouseButtons}, mouseClick},
    {"mouse wheel", {"DELTA"}, mouseWheel},
    {"pad press", {padButtons, optional("PAD")}, padPress},
    {"pad hold", {padButtons, "N", optional("PAD")}, padHold},
    {"pad down", {padButtons, optional("PAD")}, padButton<true>},
    {"pad up", {padButtons, optional("PAD")}, padButton<false>},
    {"pad stick", {sides, "X", "Y", optional("PAD")}, padStick},
    {"pad trigger", {sides, "V", optional("PAD")}, padTrigger},
    {"expect log", {"TEXT"}, expectSome<logStream>},
    {"expect no-log", {"TEXT"}, expectNone<logStream>},
    {"expect log-count", {"TEXT", "N"}, expectCount<logStream>},
    {"expect notify", {"TEXT"}, expectSome<notifyStream>},
    {"expect no-notify", {"TEXT"}, expectNone<notifyStream>},
    {"expect notify-count", {"TEXT", "N"}, expectCount<notifyStream>},
    {"expect entities", {"MODEL", "N"}, expectEntities},
    {"expect entity", {"MODEL", entityStates}, expectEntity},
    {"expect entity-near", {"MODEL", "X", "Y", "Z", "METRES"}, expectEntityNear},
    {"expect deleted", {"MODEL", "N"}, expectDeleted},
    {"expect camera", {"X", "Y", "Z", "METRES"}, expectCamera},
    {"expect camera-type", {"TYPE"}, expectCameraType},
    {"expect input-blocked", {yesNo}, expectInputBlocked},
    {"expect player", {playerStates}, expectPlayer},
    {"expect player-near", {"X", "Y", "Z", "METRES"}, expectPlayerNear},
};

}  // namespace

std::span<const Command> commands() { return table; }

}  // namespace sim::scenario
