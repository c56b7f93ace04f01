#include "platform/os.h"

namespace os {

// The same on every platform: the compiler calls through the pointer with the system's own
// convention, which is the one the game's functions use.
std::uintptr_t callFunction(std::uintptr_t address, std::uintptr_t first) {
  return reinterpret_cast<std::uintptr_t (*)(std::uintptr_t)>(address)(first);
}

std::uintptr_t callFunction(std::uintptr_t address, std::uintptr_t first, std::uintptr_t second) {
  return reinterpret_cast<std::uintptr_t (*)(std::uintptr_t, std::uintptr_t)>(address)(first,
                                                                                        second);
}

}  // namespace os
