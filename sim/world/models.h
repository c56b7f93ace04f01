#pragma once
// The models the simulated game knows: what each one is, how big the game says it is (right or
// wrong: a few boxes are broken on purpose, as some of the real game's are), how long it takes to
// stream in after a request, and whether it ever does.

#include <string>
#include <string_view>
#include <vector>

#include "platform/game_types.h"

namespace sim {

enum class EntityType { object, vehicle, ped };

struct ModelInfo {
  ModelKey key = 0;
  EntityType type = EntityType::object;
  std::string name;     // empty for a model known by its key only
  Vec4 min, max;        // the dimensions the game reports, fourth lanes 0
  int seats = 0;        // vehicles: passenger seats; the driver's seat is not counted
  int loadFrames = -1;  // frames from the first request to loaded; -1: the world's default
  bool neverLoads = false;
};

// The game's hash of a model name: the first half of MurmurHash3 x64 128, seed 0, over the name
// with A to Z folded to lower case. The empty name gives 0.
ModelKey gameModelKey(std::string_view name);

// The models every new world starts with, keys filled in: a handful of props, vehicles and peds,
// the player's model, models that load slowly or never, and the models with broken dimensions.
const std::vector<ModelInfo>& sampleModels();

// Names of the sample models that tests and scenarios refer to.
namespace sampleModel {
inline constexpr std::string_view player = "ped_player";
inline constexpr std::string_view crate = "prop_crate_01";
inline constexpr std::string_view slowCrate = "prop_crate_slow";  // loads within the editor's wait
inline constexpr std::string_view lateCrate = "prop_crate_late";  // loads after it gave up
inline constexpr std::string_view neverLoads = "prop_never_loads";
inline constexpr std::string_view longWall = "prop_wall_long";    // 79.8 m: just valid
inline constexpr std::string_view box80m = "prop_dims_80m";       // an extent of exactly 80 m
inline constexpr std::string_view boxInfinite = "prop_dims_inf";  // min.x is −infinity
inline constexpr std::string_view boxNaN = "prop_dims_nan";       // max.x is NaN
inline constexpr std::string_view hatch = "veh_hatch";
inline constexpr std::string_view bus = "veh_bus";  // more than 15 passenger seats
inline constexpr std::string_view worker = "ped_worker";
}  // namespace sampleModel

}  // namespace sim
