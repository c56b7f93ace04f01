#pragma once
// The raw mouse thread's side of the input state: what the thread adds up between two polls, and
// the two flags it reads. The poll takes the sums by atomic exchange, so nothing the thread adds
// meanwhile is lost or counted twice.

#include <atomic>
#include <cstdint>

#include "platform/os.h"

namespace qor {

struct RawMouseShared {
  std::atomic<std::int32_t> dx{0}, dy{0};  // mouse counts, x to the right, y downward
  std::atomic<std::int32_t> wheel{0};      // whole notches, positive away from the user
  std::atomic<std::uint32_t> down[2] = {0, 0};     // left, right, by the raw events
  std::atomic<std::uint32_t> presses[2] = {0, 0};  // raw button-down events; never reset
  std::atomic<bool> wanted{false};      // the editor is open; written by setRawMouse
  std::atomic<bool> registered{false};  // the editor's registration is in force; the thread's
  std::atomic<bool> focused{false};     // gameWindowFocused at the last poll
};

// Lives as long as the plug-in is loaded.
RawMouseShared& rawMouseShared();

// What the window procedure does with one raw mouse record (runs on the raw mouse thread).
void handleRawMouse(const os::RawMouse& record);

// The running raw mouse thread's id, 0 when none runs (tests).
std::uint32_t rawMouseThreadId();

}  // namespace qor
