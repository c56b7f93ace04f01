#pragma once
// The simulated machine's mouse, window and controllers: what the plug-in reads of them through
// the posix hook table and the host's getPadState, and what scenarios and tests drive.

#include <cstdint>

#include "platform/host.h"

namespace sim {

// One raw mouse record as the window system hands it to the registered window.
struct RawMouseRecord {
  std::uint16_t flags = 0;        // bit 0 absolute coordinates, bit 1 the virtual desktop
  std::uint16_t buttonFlags = 0;  // 0x0001 left down, 0x0002 left up, 0x0004 right down, ...
  std::int16_t buttonData = 0;    // the wheel delta with 0x0400, 120 a notch
  std::int32_t x = 0, y = 0;
};

class HostInput {
 public:
  // --- the mouse: raw records to the window registered for the mouse, and the asynchronous
  // button state the system keeps whoever is registered.
  // A move that misses the plug-in's window turns the game's own camera while the game is in
  // front, by gameDegreesPerCount a count (right turns right, down looks down).
  void mouseMove(int dx, int dy);
  static constexpr float gameDegreesPerCount = 0.05f;
  // An absolute device's position, 0 to 65535 across the primary screen or the virtual desktop.
  void mouseAbsolute(int x, int y, bool virtualDesktop);
  void mouseButton(int button, bool down);  // 0 left, 1 right
  void mouseWheel(int delta);               // 120ths of a notch, positive away from the user
  std::uint32_t mouseButtons() const;       // bit 0 left, bit 1 right

  // --- the window ------------------------------------------------------------------------------
  void setClientSize(int width, int height);
  int clientWidth() const { return clientWidth_; }
  int clientHeight() const { return clientHeight_; }
  void screenSize(bool virtualDesktop, int& width, int& height) const;

  // --- controllers: two pads. The host's getPadState serves the connected ones as one record;
  // with the XInput source it serves none and the pads are XInput users 0 and 1.
  enum class PadSource { host, xinput };
  void setPadSource(PadSource source) { padSource_ = source; }
  PadSource padSource() const { return padSource_; }
  static constexpr int padCount = 2;
  // A pad counts as connected from the first time a scenario or test touches it.
  PadRecord& pad(int index);
  bool padConnected(int index) const;
  // What getPadState fills; false with no connected pad or the XInput source.
  bool hostPadState(PadRecord& out) const;
  // XInput's answer for `user`: 0 and the state when connected, else 1167.
  std::uint32_t xinputState(std::uint32_t user, PadRecord& out) const;

 private:
  std::uint32_t buttons_ = 0;
  int clientWidth_ = 1920, clientHeight_ = 1080;
  PadSource padSource_ = PadSource::host;
  PadRecord pads_[padCount] = {};
  bool connected_[padCount] = {};
};

// --- raw input as the window system keeps it, per process (input_posix.cpp, input_win32.cpp) --

// The game's own raw mouse registration (its window, flags 0x30), made or removed.
void setGameRawMouse(bool on);
// The window system refuses every raw input registration but the game's own (Linux; Windows
// answers for itself).
void setRawInputRefused(bool refused);
// Hands `record` to the window the process registered for the mouse: the plug-in's, or the
// game's, which counts it. True when the plug-in's window got it. Windows: real raw input can't
// be injected; nothing happens.
bool sendRawMouse(const RawMouseRecord& record);
// The mouse's records go to a window of the plug-in's, not the game's: it holds the raw mouse
// (Linux; Windows keeps its registrations to itself and this answers false).
bool rawMouseTakenByPlugin();
// How many records reached the game's own window.
std::uint64_t gameRawMouseRecords();
// Whether the mouse records and button state sent here can reach a plug-in at all. Windows: no.
// Its WM_INPUT carries a handle only the window system makes, read back with GetRawInputData;
// SendInput makes one, but late on the plug-in's own thread, with no way to know it was handled,
// and it moves the pointer of the real desktop. The plug-in reads the buttons from the system too.
bool mouseReachesPlugin();
// Returns once the plug-in's raw input threads have handled all they were sent (Linux).
void settleRawInput();
// A fresh machine's raw input for a new host (Linux): no registration, nothing counted, nothing
// refused. The plug-in's port stays: only its own threads' end takes it back.
void resetRawInput();
// The game window's client size, where the window system has one (Windows).
void resizeGameWindow(int width, int height);

}  // namespace sim
