#pragma once

#include <string_view>

#include "platform/game_types.h"

namespace qor {

// The game's key of a model name: the first half of MurmurHash3 x64 128 with seed 0 over the
// name with A to Z folded to lower case. The empty name gives 0.
ModelKey modelKeyOf(std::string_view name);

}  // namespace qor
