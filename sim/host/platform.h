#pragma once
// The few machine services the simulated host itself needs.

#include <atomic>
#include <cstdint>
#include <string>

#include "host/host.h"

namespace sim {

// The host's frame clock in ticks of 1/10,000,000 s. Virtual by default, and the only kind on
// Linux: deterministic, 1/60 s a frame unless a stall gives the frame's length, and no frame
// waits. Paced (Windows, setRealTimePacing): the real performance counter, frames paced to 60 a
// second, a stall slept through.
class HostClock {
 public:
  HostClock();
  // Also read from the plug-in's raw mouse thread, through its tick count.
  std::int64_t now() const { return ticks_.load(std::memory_order_relaxed); }
  // Starts a new frame; stallTicks < 0 means an ordinary frame.
  void advance(std::int64_t stallTicks);

 private:
  // Exact sixtieths: no rounding error piles up over long runs.
  std::int64_t nextVirtual(std::int64_t stallTicks) {
    if (stallTicks >= 0) {
      stalled_ += stallTicks;
    } else {
      ++normalFrames_;
    }
    return origin_ + stalled_ + normalFrames_ * clockFrequency / 60;
  }

  bool paced_ = false;
  // The virtual clock starts an hour in, so nothing can lean on a zero origin.
  std::int64_t origin_ = 3600 * clockFrequency;
  std::int64_t normalFrames_ = 0;
  std::int64_t stalled_ = 0;
  std::atomic<std::int64_t> ticks_{origin_};
};

// Whether hosts made from now on pace their frames in real time, as the game does, instead of
// running them on the virtual clock. Windows only: Linux keeps the virtual clock whatever is
// asked. The plug-in reads the virtual clock through the host (qorSimClock on Windows) and the
// machine's own counter while frames are paced; it looks once, so choose before it first reads.
void setRealTimePacing(bool on);
bool realTimePacing();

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
