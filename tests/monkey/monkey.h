#pragma once
// A seeded random player of the whole editor: for a number of frames it presses what a user can
// press (keys, mouse, wheel, both pads, the menu, the entry box) and makes the game misbehave
// (broken task links, refused deletes, failing spawns, models that never load, the player gone),
// all in one process with the simulated host, and after every frame checks what must always hold
// of the editor's state. The same seed plays the same game.

#include <cstdint>
#include <iosfwd>

namespace monkey {

struct Outcome {
  bool ok = true;
  std::uint64_t frames = 0;  // frames played, the failing one included
  std::uint64_t checks = 0;  // invariant checks made
};

// Plays `frames` frames from `seed` in a fresh plug-in and data folder; at the first violated
// invariant stops and writes the seed, the frame, what broke and the last actions to `report`.
Outcome play(std::uint64_t seed, std::uint64_t frames, std::ostream& report);

}  // namespace monkey
