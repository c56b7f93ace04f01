#pragma once

#include <cstdint>

namespace qor {

inline constexpr char editorVersion[] = "1.0.2";

// What getGameVersion returns for game build 1.0.2.1, the one build whose memory layout is known.
inline constexpr std::uint32_t knownGameBuild = 0x6af783d4;

}  // namespace qor
