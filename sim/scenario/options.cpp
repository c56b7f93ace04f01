// Options: the game, the machine and its window, raw input, the game's cameras, the world, and the
// game's memory that build 1.0.2.1's task path reads.

#include <string>
#include <vector>

#include "host/host.h"
#include "host/input_devices.h"
#include "scenario/commands_internal.h"
#include "scenario/keys.h"
#include "world/cameras.h"
#include "world/demo_yard.h"
#include "world/game_memory.h"
#include "world/world.h"

namespace sim::scenario {
namespace {

// Shared by the on/off options below, so that they all accept the same two words.
constexpr auto switches = choices<bool>({{"on", true}, {"off", false}});

// --- the game and the machine -----------------------------------------------------------------

bool optionBuild(Arguments& a, Step& step) {
  std::uint32_t build = 0;
  if (!a.word32(0, build)) return false;
  // The arguments are checked when the line is parsed, and the host changes only when the step
  // runs. The other options here are built the same way, so an option affects what is played after
  // it and not what came before.
  step = [build](Player& p) { p.host.setGameVersion(build); };
  return true;
}

constexpr auto focuses = choices<Host::Focus>({{"game", Host::Focus::game},
                                               {"other", Host::Focus::otherProgram},
                                               {"none", Host::Focus::none}});

// The words are turned into the host's own enumeration while parsing, so the step has nothing left
// to check.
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

// For one typing on the window system's keyboard (the Windows host's window): the key messages
// of each frame, once its scripts have run, so that a key typed after the line lands later.
bool optionPrintWindowKeys(Arguments& a, Step& step) {
  bool on = false;
  if (!a.pick(0, switches, on)) return false;
  step = [on](Player& p) {
    // Turning the option off hands the host a null callback in place of the one that prints.
    if (!on) {
      p.host.onWindowKeys(nullptr);
      return;
    }
    // This callback outlives the step that installs it and holds the Player by reference, so the
    // Player has to exist for as long as the host may call it.
    p.host.onWindowKeys([&p](std::uint64_t frame, const std::vector<Host::WindowKey>& keys) {
      std::string line = "window keys in frame " + std::to_string(frame) + ":";
      // The separator is a space before the first key and a comma after that, which gives lines
      // like "window keys in frame 12: down W, up W".
      const char* between = " ";
      for (const Host::WindowKey& key : keys) {
        line += between;
        line += (key.up ? "up " : "down ") + keyName(key.vk);
        between = ", ";
      }
      p.print(line);
    });
  };
  return true;
}

bool optionWindow(Arguments& a, Step& step) {
  int width = 0, height = 0;
  // Zero is accepted for either side, so a script can give the window an empty client area.
  if (!a.whole(0, 0, 100'000, width) || !a.whole(1, 0, 100'000, height)) return false;
  step = [width, height](Player& p) { p.host.input().setClientSize(width, height); };
  return true;
}

bool optionRawMouseTaken(Arguments& a, Step& step) {
  bool on = false;
  if (!a.pick(0, switches, on)) return false;
  // The setting is made through a free function and not through the Player's host, which is why
  // the step's parameter has no name. The same holds for the refusal option below.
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
  // The switch, the second argument, is read first because both branches below need it.
  if (!a.pick(1, switches, on)) return false;
  // "all" is handled before the word is read as a camera type, and it sets its own flag through a
  // call that takes no type.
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
  // Asked when the step runs, because the world is reached through the Player. Parsing gives only
  // a key, which the world may not know. On false the failure is already reported, so callers just
  // skip their change.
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
  // The order of lines matters here: "option world-object" converts its yaw with the unit in force
  // when its own step runs.
  step = [unit](Player& p) { p.host.world().setRotationUnit(unit); };
  return true;
}

bool optionLoadFrames(Arguments& a, Step& step) {
  ModelKey key = 0;
  int n = 0;
  if (!a.model(0, key) || !a.count(1, n)) return false;
  // The word is captured beside the key because the key alone could not tell the reader of a
  // failure which name was written.
  step = [key, n, word = a.text(0)](Player& p) {
    if (knownModel(p, key, word)) p.host.world().setModelLoadDelay(key, n);
  };
  return true;
}

bool optionDefaultLoadFrames(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(0, n)) return false;
  // No model is named here, so there is nothing to look up in the world, unlike the option for one
  // model.
  step = [n](Player& p) { p.host.world().setDefaultModelLoadDelay(n); };
  return true;
}

bool optionNeverLoads(Arguments& a, Step& step) {
  ModelKey key = 0;
  bool on = false;
  if (!a.model(0, key) || !a.pick(1, switches, on)) return false;
  step = [key, on, word = a.text(0)](Player& p) {
    // The model is looked up first, so a misspelt name fails the line and leaves the world's
    // settings as they were.
    if (knownModel(p, key, word)) p.host.world().setNeverLoads(key, on);
  };
  return true;
}

// What scripts call a "prop" here is EntityType::object; the task options further down call the
// same type "object".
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
    // As with the loading options, an unknown model is reported and nothing is set.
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

// --- the game's own world objects ------------------------------------------------------------

constexpr auto worlds = choices<std::string_view>({{"empty", "empty"}, {"yard", "yard"}});
// Compares the option's words with `worldNames` at compile time, both the number of them and their
// order. A world added to one list but not to the other stops the build.
static_assert(
    [] {
      if (worlds.words.size() != std::size(worldNames)) return false;
      for (std::size_t i = 0; i < worlds.words.size(); ++i) {
        if (worlds.words[i] != worldNames[i]) return false;
      }
      return true;
    }(),
    "the option names every world a run can start in");

bool optionWorld(Arguments& a, Step& step) {
  std::string_view name;
  if (!a.pick(0, worlds, name)) return false;
  // The captured view refers to a string literal in `worlds`, which lives as long as the program,
  // so the step needs no copy of the name.
  step = [name](Player& p) {
    std::string error;
    // A world that can't be built becomes a failure of this line, with the text that `buildWorld`
    // gave.
    if (!buildWorld(p.host.world(), name, error)) p.fail(error);
  };
  return true;
}


// A yaw in degrees as the world holds it, so the object faces the same way whatever the unit.
float yawInWorldUnit(const World& world, float degrees) {
  // Goes through radians: degrees times radians per degree, divided by radians per world unit. A
  // yaw of 90 stays 90 in a world of degrees, becomes about 1.5708 in radians and 0.5 in
  // half-turns.
  return static_cast<float>(degrees * radiansPerUnit(RotationUnit::degrees) /
                            radiansPerUnit(world.rotationUnit()));
}

bool optionWorldObject(Arguments& a, Step& step) {
  ModelKey key = 0;
  Vec4 at;
  float yaw = 0;
  if (!a.model(0, key) || !a.decimal(1, at.x) || !a.decimal(2, at.y) || !a.decimal(3, at.z) ||
      !a.decimal(4, yaw)) {
    return false;
  }
  step = [key, at, yaw, word = a.text(0)](Player& p) {
    // This check must come first, because the model's entry is dereferenced below to get the
    // entity type.
    if (!knownModel(p, key, word)) return;
    World& world = p.host.world();
    // The yaw is converted here and not while parsing, because an earlier step may have changed
    // the world's rotation unit. The type comes from the model, so one command places props,
    // vehicles and peds.
    world.addGameEntity(world.model(key)->type, key, at, Vec4{0, 0, yawInWorldUnit(world, yaw), 0});
  };
  return true;
}

// The vehicle the game placed last: where a scenario's occupants sit.
Entity* lastWorldVehicle(World& world) {
  // Searches from the back of the entity list and skips vehicles the game did not place itself.
  // The match is looked up again by its handle, and the result is null when there is no such
  // vehicle.
  auto all = world.entities();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->type == EntityType::vehicle && (*it)->placedByGame) return world.find((*it)->handle);
  }
  return nullptr;
}

// Seats the player, another player or a new ped of a named model in the vehicle that
// `lastWorldVehicle` finds. The words and the seat's outer limits are checked while parsing; the
// vehicle, its free seats and the model are checked in the step, where the world is at hand. Each
// failed check returns before anyone is seated.
bool optionOccupant(Arguments& a, Step& step) {
  const std::string& who = a.text(0);
  ModelKey key = 0;
  int seat = 0;
  // Any word but the two special ones has to be a model. For those two the key stays 0 and the
  // step does not use it.
  if (who != "player" && who != "other-player" && !a.model(0, key)) return false;
  if (!a.whole(1, -1, 15, seat)) return false;
  // `who` is a reference in the function, but the capture copies the string, so the step does not
  // depend on the arguments still being there.
  step = [who, key, seat](Player& p) {
    World& world = p.host.world();
    Entity* vehicle = lastWorldVehicle(world);
    if (!vehicle) {
      p.fail("no vehicle of the game's own to seat " + who + " in");
      return;
    }
    // The seat is checked before any ped is made, so a refused line leaves no stray ped in the
    // world. With 3 passenger seats, seat 2 passes if it is empty and seat 3 fails.
    if (seat >= world.seatCount(*vehicle) || world.exists(world.pedInSeat(*vehicle, seat))) {
      p.fail("seat " + std::to_string(seat) + " of the vehicle is taken or missing (" +
             std::to_string(world.seatCount(*vehicle)) + " passenger seats)");
      return;
    }
    EntityHandle ped;
    if (who == "player") {
      ped = world.player();
      // A zero handle means the world has no player at the moment, so there is nobody to seat.
      if (ped.isZero()) {
        p.fail("there is no player to seat");
        return;
      }
    } else if (who == "other-player") {
      // The newcomer is created at the vehicle's own position and seated at the end, like a ped
      // made from a model.
      ped = world.addOtherPlayer(vehicle->position);
    } else {
      const ModelInfo* model = world.model(key);
      // Knowing the model is not enough: the name of a vehicle or a prop is refused here too,
      // since it could not be seated as a ped.
      if (!model || model->type != EntityType::ped) {
        p.fail("the game knows no ped model " + quoted(who));
        return;
      }
      ped = world.addGameEntity(EntityType::ped, key, vehicle->position);
    }
    world.seatPed(vehicle->handle, ped, seat);
  };
  return true;
}

bool optionOtherPlayer(Arguments& a, Step& step) {
  Vec4 at;
  if (!a.decimal(0, at.x) || !a.decimal(1, at.y) || !a.decimal(2, at.z)) return false;
  // Each run of this step asks the world for another player; the handle is not kept, so later
  // lines cannot refer to this one through it.
  step = [at](Player& p) { p.host.world().addOtherPlayer(at); };
  return true;
}

bool optionLeaveFrames(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(0, n)) return false;
  step = [n](Player& p) { p.host.world().setLeaveFrames(n); };
  return true;
}

bool optionWorldPropReturn(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(0, n)) return false;
  step = [n](Player& p) { p.host.world().setWorldPropReturn(n); };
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
  // The range is checked while parsing, but whether the slot is free is known only in the step.
  // The message spells out its numbers, so it has to change together with `GameMemory::tlsSlots`.
  if (slot >= GameMemory::tlsSlots) return a.fail("the TLS slot is one of 0 to 127");
  step = [slot](Player& p) {
    // A refusal means the slot already holds other data, and it is reported as a failure of the
    // line.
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
  // One outcome is set for the task memory as a whole; the option takes no entity type, unlike
  // "option task-type".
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
  // The placement is set for one entity type at a time, so a script can leave one type in range
  // and make another missing.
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
// Requires the entry at position i to be the enumerator with value i, which proves at compile time
// that no link is missing, repeated or out of order. The count relies on `taskRecord` being the
// last enumerator, so a link added after it must take its place in the return line.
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
  // The link and the kind of fault are chosen separately, so each of the links can be broken in
  // each of the listed ways.
  step = [link, fault](Player& p) { p.host.world().memory().breakLink(link, fault); };
  return true;
}

// Takes no arguments, so there is nothing to check and parsing cannot fail. The step names no link
// either; it asks the memory as a whole to restore itself.
bool optionMendLinks(Arguments&, Step& step) {
  step = [](Player& p) { p.host.world().memory().restore(); };
  return true;
}

// Ties each command's words to the function that parses it. The functions fetch arguments by
// index, so a parameter list must stay in its function's order: "option break-link" has the link
// at 0 and the fault at 1. A new option needs an entry here to be among the commands returned
// below.
constexpr Command table[] = {
    {"option build", {"N"}, optionBuild},
    {"option focus", {focuses}, optionFocus},
    {"option key-repeat", {switches}, optionKeyRepeat},
    {"option print-window-keys", {switches}, optionPrintWindowKeys},
    {"option rotation-unit", {rotationUnits}, optionRotationUnit},
    {"option load-frames", {"MODEL", "N"}, optionLoadFrames},
    {"option default-load-frames", {"N"}, optionDefaultLoadFrames},
    {"option never-loads", {"MODEL", switches}, optionNeverLoads},
    {"option spawn-fails", {spawnKinds, switches}, optionSpawnFails},
    {"option refuse-delete", {"MODEL", switches}, optionRefuseDelete},
    {"option player", {switches}, optionPlayer},
    {"option world", {worlds}, optionWorld},
    {"option world-object", {"MODEL", "X", "Y", "Z", "YAW"}, optionWorldObject},
    {"option occupant", {"PED", "SEAT"}, optionOccupant},
    {"option other-player", {"X", "Y", "Z"}, optionOtherPlayer},
    {"option leave-frames", {"N"}, optionLeaveFrames},
    {"option world-prop-return", {"N"}, optionWorldPropReturn},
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
};

}  // namespace

// The span refers to the static table above, so it stays valid for the whole run and callers need
// not copy it.
std::span<const Command> optionCommands() { return table; }

}  // namespace sim::scenario
