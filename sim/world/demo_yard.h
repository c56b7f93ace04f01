#pragma once
// The demo yard: a fenced yard of the game's own world objects around the player, to try the
// editor on: crates, barrels and fences, a cone line, a bench and a barrier, parked vehicles, a bus
// with people on board, peds standing about, and buildings of the map. Everything is the game's
// own and kept by no script, so the editor takes it over, copies or hides it as it would in the
// game.
//
// The player stands at the origin facing +y. Straight ahead, 6 m out, a barrel stands on a crate,
// its middle at the height the camera first looks at.

#include <string>
#include <string_view>

#include "platform/game_types.h"

namespace sim {

class World;

namespace demoYard {
inline constexpr std::string_view barrel = "prop_barrel_low_01";  // the one on the crate ahead
inline constexpr Vec4 barrelPosition = {0, 6, 1, 0};
inline constexpr std::string_view bus = "veh_bus";
}  // namespace demoYard

// Builds the yard into `world`, yaws read in the world's rotation unit as it is now. The yard uses
// models of the sample lists, so the world must have learned them (loadModelLists) first. False,
// with `error` saying why and nothing built, when a model is missing or the yard already stands.
bool buildDemoYard(World& world, std::string& error);

// The worlds a run can start in, by the names `--world` and `option world` take: "empty" (the
// ground and the player, as every world starts) and "yard".
inline constexpr std::string_view worldNames[] = {"empty", "yard"};
// Builds the world of that name into `world`; false with `error` for an unknown name or a world
// that can't be built.
bool buildWorld(World& world, std::string_view name, std::string& error);

}  // namespace sim
