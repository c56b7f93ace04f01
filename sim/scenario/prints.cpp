// Prints: what the game holds now, on stdout for whoever writes or mends a script. Every line
// starts with "print: ", so the runner's stdout patterns and a reader can tell them from the
// host's own lines.

#include <cinttypes>
#include <cstdio>
#include <string>

#include "host/host.h"
#include "scenario/commands_internal.h"
#include "world/cameras.h"
#include "world/world.h"

namespace sim::scenario {
namespace {

// A value too long for the buffer is cut off by snprintf, not written past the end. For example,
// triple("at", 1, 2.5, -3) gives "at (1.00, 2.50, -3.00)".
std::string triple(const char* what, double a, double b, double c) {
  char text[128];
  std::snprintf(text, sizeof text, "%s (%.2f, %.2f, %.2f)", what, a, b, c);
  return text;
}

bool printCamera(Arguments&, Step& step) {
  // Nothing is read while parsing; the camera is looked up when the step runs, so the line tells
  // the state at that point of the script.
  step = [](Player& p) {
    const Cameras& cameras = p.host.world().cameras();
    Vec4 at = cameras.renderedPosition();
    Vec4 turn = cameras.renderedRotation();
    // Null when no script camera is rendered, which is what picks the wording below.
    const Cameras::ScriptCamera* script = cameras.renderedScript();
    char shows[64];
    if (script) {
      std::snprintf(shows, sizeof shows, "a script camera of type 0x%08X", script->type);
    } else {
      std::snprintf(shows, sizeof shows, "the gameplay camera");
    }
    char fov[32];
    std::snprintf(fov, sizeof fov, " fov %.1f", static_cast<double>(cameras.renderedFov()));
    p.print(std::string("camera: ") + shows + " " + triple("at", at.x, at.y, at.z) + " " +
            triple("turned", turn.x, turn.y, turn.z) + fov);
  };
  return true;
}

const char* typeWord(EntityType type) {
  switch (type) {
    case EntityType::object:
      return "prop";
    case EntityType::vehicle:
      return "vehicle";
    case EntityType::ped:
      return "ped";
  }
  // Reached only by a value outside the three cases, so an odd entity still gets its line.
  return "?";
}

// Falls back to the key in hex when the world has no such model or the model has no name. The text
// takes 2 + 16 characters and the ending zero, 19 of the 24.
std::string modelName(const World& world, ModelKey key) {
  const ModelInfo* model = world.model(key);
  if (model && !model->name.empty()) return model->name;
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIX64, key);
  return text;
}

// One entity on one line: what it is, where, how it is turned in degrees, and every state that
// differs from a freshly made entity's.
std::string entityLine(const World& world, const Entity& e) {
  // Entities hold their rotation in the world's current unit. The factor is 1 when that is degrees
  // and about 57.3 when it is radians.
  const double toDegrees =
      radiansPerUnit(world.rotationUnit()) / radiansPerUnit(RotationUnit::degrees);
  std::string line = "entity #" + std::to_string(e.handle.lo) + " " + modelName(world, e.model) +
                     " " + typeWord(e.type) + " " +
                     triple("at", e.position.x, e.position.y, e.position.z) + " " +
                     triple("turned", e.rotation.x * toDegrees, e.rotation.y * toDegrees,
                            e.rotation.z * toDegrees);
  // The world's own player is tested first, so it isn't also called another player.
  if (e.handle == world.player()) {
    line += " the player";
  } else if (e.player) {
    line += " another player";
  }
  if (e.placedByGame) line += " the game's";
  if (e.kept) line += " kept";
  if (e.frozen) line += " frozen";
  if (!e.collision) line += " no-collision";
  if (!e.visible) line += " invisible";
  if (e.invincible) line += " invincible";
  // Full opacity, 255, is the usual state and goes unsaid.
  if (e.alpha < 255) line += " alpha " + std::to_string(e.alpha);
  if (world.hiddenByModelHide(e)) line += " hidden";
  // The handle is checked against the world first, so an entity whose vehicle is gone prints no
  // seat. "getting out" can therefore only follow a vehicle.
  if (world.exists(e.vehicle)) {
    line += " in #" + std::to_string(e.vehicle.lo) + " seat " + std::to_string(e.seat);
    if (e.leavingFrames > 0) line += " getting out";
  }
  return line;
}

bool printEntities(Arguments& a, Step& step) {
  // 0 stands for no filter. That leaves no clash with a key written in hex, because
  // Arguments::model refuses 0 there.
  ModelKey key = 0;
  if (a.size() > 0 && !a.model(0, key)) return false;
  step = [key](Player& p) {
    const World& world = p.host.world();
    std::size_t shown = 0;
    for (const Entity* entity : world.entities()) {
      if (key != 0 && entity->model != key) continue;
      p.print(entityLine(world, *entity));
      ++shown;
    }
    // The count comes last and is printed even when nothing matched, so "entities: 0" tells an
    // empty result from a step that didn't run.
    p.print("entities: " + std::to_string(shown) +
            (key != 0 ? " of model " + modelName(world, key) : ""));
  };
  return true;
}

bool printLog(Arguments&, Step& step) {
  step = [](Player& p) {
    // Player::print puts its own prefix before this one, so a log line comes out as "print: log: "
    // and its text.
    for (const std::string& line : p.host.logLines()) p.print("log: " + line);
  };
  return true;
}

// The words listed here are what parseLine checks a line against before it calls the parser in the
// same row.
constexpr Command table[] = {
    {"print camera", {}, printCamera},
    {"print entities", {optional("MODEL")}, printEntities},
    {"print log", {}, printLog},
};

}  // namespace

std::span<const Command> printCommands() { return table; }

}  // namespace sim::scenario
