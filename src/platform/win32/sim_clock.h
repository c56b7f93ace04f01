#pragma once
// The virtual clock the simulated host exports from its Trovanel.dll as qorSimClock, so that tests
// run on deterministic frames. The game's host has no such export, nor does the simulated one while
// it paces frames in real time: then the win32 layer reads the machine's own counters.

#include <cstdint>

extern "C" {

struct QorSimClock {
  std::uint32_t size;  // sizeof(QorSimClock) as the host was built; fields grow at the end
  // As QueryPerformanceCounter and QueryPerformanceFrequency.
  std::int64_t (*performanceCounter)();
  std::int64_t performanceFrequency;
  // As GetTickCount: milliseconds, wrapping at 2^32.
  std::uint32_t (*tickCount)();
};

using QorSimClockFunction = const QorSimClock* (*)();

}  // extern "C"
