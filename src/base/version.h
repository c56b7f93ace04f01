#pragma once

#include <cstdint>

namespace qor {

// The build reads these two lines too (the root CMakeLists.txt): the package's name and the
// Windows version resource come from them, so they keep this form.
inline constexpr char editorVersion[] = "1.0.2";
inline constexpr char knownGameBuildName[] = "1.0.2.1";

// What getGameVersion returns for game build 1.0.2.1, the one build whose memory layout is known.
inline constexpr std::uint32_t knownGameBuild = 0x6af783d4;

}  // namespace qor
