#pragma once
// The maps the kill trials save, one per generation, each told apart from every other by its name
// and its items. The saving child and the checking parent make them from the generation alone.

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/map_document.h"

namespace qor::trials {

// The file every generation is saved to and loaded from, in the Maps folder.
inline constexpr char mapFileName[] = "trial.xml";

// From none to a few thousand items, in an order that mixes short saves with long ones.
std::size_t trialItemCount(std::uint64_t generation);

// The map of a generation: named "trial <generation>", its items placed after the generation and
// their own place in the map.
MapDocument trialMap(std::uint64_t generation);

}  // namespace qor::trials
