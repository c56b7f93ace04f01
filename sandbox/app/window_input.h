#pragma once
// What a person does at the window, handed to the simulated host as the game's window would get
// it: key messages with the keyboard's own repeats, the mouse as raw records (captured while the
// plug-in holds the raw mouse), controllers through the host's pad state, the window's focus and
// its client size.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>

#include "host/input_devices.h"

namespace sim {
class Host;
}

namespace qor::sandbox {

class WindowInput {
 public:
  WindowInput(SDL_Window* window, sim::Host& host);
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // One event of the window's queue.
  void handle(const SDL_Event& event);
  // Before the host's frame: the window's size and focus, the controllers' state.
  void beforeFrame();
  // The window's client size as the game window's (also before a script, which keeps the host's
  // focus: the window gets its own only once its events run).
  void followSize();
  // After it: the cursor is captured exactly while the plug-in holds the raw mouse.
  void afterFrame();
  // Every key and button held let go, as when the window goes away.
  void letGo();

 private:
  void key(const SDL_KeyboardEvent& event);
  void openController(int deviceIndex);
  void closeController(SDL_JoystickID id);

  SDL_Window* window_;
  sim::Host& host_;
  // Keys held, by scancode: either Shift (Ctrl, Alt) gives one code, let go when both are.
  std::array<std::uint32_t, SDL_NUM_SCANCODES> heldVk_{};
  std::array<SDL_GameController*, sim::HostInput::padCount> pads_{};
  std::optional<bool> focused_;  // what the host was last told
  bool captured_ = false;
};

}  // namespace qor::sandbox
