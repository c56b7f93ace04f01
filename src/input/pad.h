#pragma once
// The controller: one merged state a frame from the host's getPadState or XInput, turned into
// per-button held, pressed and repeat tests and dead-zoned axes.

#include "platform/host.h"

namespace qor {

// The per-frame update, called by pollInput with gameWindowFocused. True when the controller was
// used this frame: a new press, or a stick or trigger past its dead zone.
bool pollPad(bool focused);

// Fills `out` from the host's getPadState, or else from every connected XInput user merged; false
// when no source delivered a state. The sources are looked up on the first call and logged.
bool readPadState(PadRecord& out);

// Merges one user's gamepad into `into`: buttons OR-ed, each trigger the larger, each stick the
// one pushed further (|x| + |y| strictly larger).
void mergePad(PadRecord& into, const PadRecord& user);

// A stick value in -1..1 past the dead zone of 0.2, and a trigger in 0..1 past 30 of 255.
float stickAxis(std::int16_t value);
float triggerAxis(std::uint8_t value);

// Back to the load-time state: the sources looked up again on the next read, nothing held.
void resetPad();

}  // namespace qor
