#pragma once
// The simulated host: what Trovanel.dll does for the plug-in, with the game behind it. It runs
// the registered scripts on fibers once per frame, dispatches native calls to the simulated world
// (strictly: an unknown hash or a wrong number of words stops the run), captures drawing, log lines
// and notifications, and loads the plug-in as the host would.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

namespace sim {

class World;
class HostInput;
struct NativeCall;

// `order` is the call's place among the frame's drawing calls, rects and texts counted together,
// so the frame can be read back in the order it was drawn.
struct DrawRect {
  float x, y, width, height;
  std::uint32_t colour;
  std::size_t order = 0;
};

struct DrawText {
  std::string text;
  float x, y, scale;
  std::uint32_t colour;
  int alignment;
  std::size_t order = 0;
};

// One frame is 1/60 s of virtual time unless a stall says otherwise.
inline constexpr std::int64_t clockFrequency = 10'000'000;

class Host {
 public:
  Host();
  ~Host();

  // --- the plug-in -------------------------------------------------------------------------
  // Loads the plug-in file and runs its library entry with attach; false and a reason on failure.
  bool loadPlugin(const std::string& file, std::string& error);
  // Runs the entry with detach and unloads it. Stops the run if scripts or keyboard handlers of
  // the plug-in are still registered afterwards.
  void unloadPlugin();
  bool pluginLoaded() const;

  // --- frames ------------------------------------------------------------------------------
  // Advances the clock, sends key repeats, runs every due script in registration order, then
  // lets the world step.
  void runFrame();
  void runFrames(int count);
  // The next frame's measured time, in seconds, instead of 1/60.
  void stallNextFrame(double seconds);
  std::int64_t clockTicks() const;
  double clockSeconds() const;
  std::uint32_t tickCount() const;
  std::uint64_t frameNumber() const;

  // --- keyboard ----------------------------------------------------------------------------
  void keyDown(std::uint32_t vk);
  void keyUp(std::uint32_t vk);
  bool keyIsDown(std::uint32_t vk) const;
  // A keyboard message of the game's window, as the window system made it, to every callback.
  void keyboardMessage(std::uint32_t vk, std::uint32_t repeats, std::uint32_t scanCode,
                       bool extended, bool alt, bool wasDown, bool up);
  // Key auto-repeat while held: first repeat after `delay` seconds, then `rate` per second.
  void setKeyRepeat(bool on, double delay = 0.5, double rate = 30);
  // Called after each frame whose scripts were the first to run since keyboard messages of the
  // game's window came, with the frame's number and those messages in the order they came; a
  // message that comes while the scripts run is the next frame's. One typing on the window
  // system's keyboard knows from it that a later key lands in a later frame.
  struct WindowKey {
    std::uint32_t vk;
    bool up;
  };
  void onWindowKeys(
      std::function<void(std::uint64_t frame, const std::vector<WindowKey>& keys)> listener);

  // --- the window --------------------------------------------------------------------------
  // The process that owns the foreground window: this one, another one, or none.
  enum class Focus { game, otherProgram, none };
  void setFocus(Focus focus);
  std::uint32_t foregroundWindowProcess() const;

  // --- the mouse, the window's size and the controllers (input_devices.h) ------------------
  HostInput& input();

  // --- what the host was told --------------------------------------------------------------
  const std::vector<std::string>& logLines() const;
  const std::vector<std::string>& notifications() const;
  // Called for every log line and notification as it arrives (qor-sim prints them).
  void onLogLine(std::function<void(const std::string&)> listener);
  void onNotification(std::function<void(const std::string&)> listener);
  // The last completed frame's drawing, and whether the game's input was blocked in it.
  const std::vector<DrawRect>& frameRects() const;
  const std::vector<DrawText>& frameTexts() const;
  bool inputBlocked() const;

  // --- the game ----------------------------------------------------------------------------
  void setGameVersion(std::uint32_t build);
  std::uint32_t gameVersion() const;
  World& world();
  // Native calls made so far, by hash.
  std::uint64_t nativeCalls(std::uint64_t hash) const;
  std::uint64_t nativeCallsTotal() const;
  // Sees every native call once its word count has passed the check; when it returns true it has
  // answered the call itself and the world does not (tests of what the plug-in pushes and reads).
  void onNativeCall(std::function<bool(NativeCall& call)> observer);

  // --- scripts -----------------------------------------------------------------------------
  std::size_t scriptCount() const;
  std::size_t keyboardHandlerCount() const;

  // A fault the host can't go on from (an unknown native, a wrong word count, a wait outside a
  // script): reported through the fatal handler, which by default prints it and exits with 3.
  [[noreturn]] void fatal(const std::string& message);
  void onFatal(std::function<void(const std::string&)> handler);

  struct State;
  State& state();

 private:
  std::unique_ptr<State> state_;
};

// The one host of this process: the exported C calls have no other way to find it.
Host& host();
// The host, for the exported call `call`: stops the run, naming the call, unless it comes from the
// host's own thread (its scripts' fibers, the library entry, the keyboard handler it calls).
Host& hostCalledBy(const char* call);
// Throws the host away and makes a new one (tests). Nothing of the plug-in may be registered.
void resetHost();

inline constexpr int fatalExitCode = 3;

}  // namespace sim
