#pragma once
// The one call the platform's library entry (DllMain) makes into the plug-in. It is defined by the
// top of the stack, the app layer; the platform only declares it, as a C runtime declares main.

#include <cstdint>

namespace qor {

inline constexpr std::uint32_t processDetach = 0;
inline constexpr std::uint32_t processAttach = 1;

// Called with the loader's reason code; always succeeds.
bool libraryEntry(void* module, std::uint32_t reason);

}  // namespace qor
