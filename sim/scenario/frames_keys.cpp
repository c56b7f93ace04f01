// Frames, time and keys, and stopping the plug-in.

#include "host/host.h"
#include "scenario/commands_internal.h"

namespace sim::scenario {
namespace {

// --- frames and time --------------------------------------------------------------------------

bool frames(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(0, n)) return false;
  // n is captured by value because the step is played after this call has returned.
  step = [n](Player& p) { p.host.runFrames(n); };
  return true;
}

bool stall(Arguments& a, Step& step) {
  double seconds = 0;
  if (!a.seconds(0, seconds)) return false;
  step = [seconds](Player& p) { p.host.stallNextFrame(seconds); };
  return true;
}

// --- keys -------------------------------------------------------------------------------------

bool key(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  if (!a.key(0, vk)) return false;
  // The press comes before the frame and the release after it, so one frame runs with the key
  // held.
  step = [vk](Player& p) {
    p.host.keyDown(vk);
    p.host.runFrame();
    p.host.keyUp(vk);
  };
  return true;
}

bool down(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  if (!a.key(0, vk)) return false;
  // Runs no frame and leaves the key down for a later step to release, so several keys can be held
  // together.
  step = [vk](Player& p) { p.host.keyDown(vk); };
  return true;
}

bool up(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  if (!a.key(0, vk)) return false;
  step = [vk](Player& p) { p.host.keyUp(vk); };
  return true;
}

bool hold(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  int n = 0;
  if (!a.key(0, vk) || !a.count(1, n)) return false;
  step = [vk, n](Player& p) {
    p.host.keyDown(vk);
    p.host.runFrames(n);
    p.host.keyUp(vk);
  };
  return true;
}

// --- the plug-in ------------------------------------------------------------------------------

bool stop(Arguments& a, Step& step) {
  // The flag is tested and set while steps are built, not when they play, so a second stop is
  // refused before its step exists. It sits in the state behind Arguments, not in a local, to last
  // from one line to the next.
  if (a.state().stopped) return a.fail("the plug-in is already stopped");
  a.state().stopped = true;
  step = [](Player& p) { p.host.unloadPlugin(); };
  return true;
}

// An argument's place in its row is the index its function reads: for hold, NAME is 0 and N is 1.
constexpr Command table[] = {
    {"frames", {"N"}, frames},
    {"stall", {"SECONDS"}, stall},
    {"key", {"NAME"}, key},
    {"down", {"NAME"}, down},
    {"up", {"NAME"}, up},
    {"hold", {"NAME", "N"}, hold},
    {"stop", {}, stop},
};

}  // namespace

std::span<const Command> frameAndKeyCommands() { return table; }

}  // namespace sim::scenario
