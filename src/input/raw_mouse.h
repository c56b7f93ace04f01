#pragma once
// The raw mouse thread's side of the input state: what the thread adds up between two polls, the
// flags it and the poll share, and the log lines it leaves for the script to write. The poll takes
// the sums by atomic exchange, so nothing the thread adds meanwhile is lost or counted twice.

#include <cstdint>

#include "platform/os.h"

namespace qor {

// What the window procedure does with one raw mouse record (runs on the raw mouse thread).
void handleRawMouse(const os::RawMouse& record);

// --- for the poll (script fiber) ----------------------------------------------------------------

struct RawMotion {
  std::int32_t dx = 0, dy = 0;  // mouse counts, x to the right, y downward
  std::int32_t wheel = 0;       // whole notches, positive away from the user
};
// The sums since the last call, which starts them again from zero.
RawMotion takeRawMotion();
bool rawButtonDown(int button);           // 0 left, 1 right, by the raw events
std::uint32_t rawButtonPresses(int button);  // raw button-down events; never reset
bool rawMouseWanted();      // the editor is open (setRawMouse)
bool rawMouseRegistered();  // the editor's registration is in force (the thread's)
// Whether the game had the focus at the last poll; the thread drops records while it hadn't, all
// but their button releases. Without the focus both raw buttons are let go.
void setRawMouseFocus(bool focused);
// The tick count of the last record counted, 0 before the first; keeps the controller quiet.
std::uint32_t lastRawMouseTick();
// Writes the lines the thread queued to the host log; the thread itself never calls the host.
void writeRawMouseLog();

// The running raw mouse thread's id, 0 when none runs (tests).
std::uint32_t rawMouseThreadId();

// Back to the load-time state. The thread must already be stopped.
void resetRawMouse();

// Tests that stand in for the thread and setRawMouse set the two flags themselves.
void setRawMouseFlagsForTest(bool wanted, bool registered);

}  // namespace qor
