#pragma once
// The hook table through which the posix build reaches what Windows gives and POSIX lacks: the
// simulated host fills it and exports it as qorSimHooks. Without a host that exports it, the posix
// layer falls back to the machine's own clock and counts itself in the foreground.

#include <cstdint>

extern "C" {

struct QorSimHooks {
  std::uint32_t size;  // sizeof(QorSimHooks) as the host was built; fields grow at the end
  std::int64_t (*performanceCounter)();
  std::int64_t performanceFrequency;
  std::uint32_t (*tickCount)();
  std::uint32_t (*foregroundWindowProcess)();
  // The calling thread's TLS pointer array, as Windows keeps it at offset 0x58 of the thread
  // environment block; null when the simulated game has none.
  void** (*threadTlsArray)();
};

using QorSimHooksFunction = const QorSimHooks* (*)();

}  // extern "C"

namespace os {
// The table the simulated host exports, or null without one.
const QorSimHooks* findSimHooks();
}  // namespace os
