#pragma once
// The few machine services the simulated host itself needs.

#include <cstdint>
#include <string>

#include "host/host.h"

namespace sim {

// The host's frame clock in ticks of 1/10,000,000 s. Linux: virtual and deterministic, 1/60 s a
// frame unless a stall gives the frame's length. Windows: the real performance counter, frames
// paced to 60 a second, a stall slept through.
class HostClock {
 public:
  HostClock();
  std::int64_t now() const { return ticks_; }
  // Starts a new frame; stallTicks < 0 means an ordinary frame.
  void advance(std::int64_t stallTicks);

 private:
  std::int64_t origin_ = 0;
  std::int64_t normalFrames_ = 0;
  std::int64_t stalled_ = 0;
  std::int64_t ticks_ = 0;
};

// How far a frame's length, as the plug-in measures it, may stray from the length the host gave
// it: 0 on the virtual clock, which is also the only clock that can read the same twice; on the
// real one, how late a woken thread may run on a busy machine.
double frameJitterSeconds();

std::uint32_t currentProcessId();

// The game's window as the window system sees it, for a plug-in that asks the system itself.
// Windows: a real window of this process, in front for `game`, behind the desktop (another
// process's window) for `otherProgram`, hidden so that nothing is in front for `none`; nothing
// happens where the system gives no windows. Linux: nothing, the plug-in asks the host.
void showGameWindow(Host::Focus focus);
// Linux: sets what the posix plug-in reads as the calling thread's TLS array (the hook table).
// Windows has the real one in the thread environment block.
void setThreadTlsArray(void** array);

// The folder of the running executable, with a trailing separator.
std::string executableFolder();

}  // namespace sim
