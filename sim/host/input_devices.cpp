/*
 * Turns a scenario's mouse, window and controller actions into state and records a plug-in can
 * read. Mouse calls build a raw record and hand it to sendRawMouse; only a relative move that the
 * plug-in did not take goes on to the game's camera. Button state is kept apart from the records,
 * for readers that poll it. The two pads are served either merged, through getPadState, or one by
 * one as XInput users, depending on the pad source.
 */
#include "host/input_devices.h"

#include <cstdlib>

#include "host/host.h"
#include "host/platform.h"
#include "world/cameras.h"
#include "world/world.h"

namespace sim {
namespace {

constexpr std::uint32_t deviceNotConnected = 1167;

// A host serving several controllers as one merges them as the editor merges XInput users.
void merge(PadRecord& into, const PadRecord& pad) {
  into.buttons = static_cast<std::uint16_t>(into.buttons | pad.buttons);
  if (pad.leftTrigger > into.leftTrigger) into.leftTrigger = pad.leftTrigger;
  if (pad.rightTrigger > into.rightTrigger) into.rightTrigger = pad.rightTrigger;
  // Both axes come from one pad, the one pushed further by |x| + |y|, so two sticks never mix into
  // a direction nobody pushed. With (100, -200) held, a second pad at (250, 0) loses, 250 against
  // 300; a tie keeps the earlier pad.
  if (std::abs(pad.leftX) + std::abs(pad.leftY) > std::abs(into.leftX) + std::abs(into.leftY)) {
    into.leftX = pad.leftX;
    into.leftY = pad.leftY;
  }
  if (std::abs(pad.rightX) + std::abs(pad.rightY) >
      std::abs(into.rightX) + std::abs(into.rightY)) {
    into.rightX = pad.rightX;
    into.rightY = pad.rightY;
  }
}

}  // namespace

void HostInput::mouseMove(int dx, int dy) {
  RawMouseRecord record;
  record.x = dx;
  record.y = dy;
  // A record the plug-in's window took must not turn the game's camera as well.
  if (sendRawMouse(record)) return;
  Host& h = host();
  if (h.foregroundWindowProcess() != currentProcessId()) return;
  // Positive yaw turns left and positive pitch looks up, so both go against the counts.
  h.world().cameras().turnGameplay(-static_cast<float>(dx) * gameDegreesPerCount,
                                   -static_cast<float>(dy) * gameDegreesPerCount);
}

void HostInput::mouseAbsolute(int x, int y, bool virtualDesktop) {
  RawMouseRecord record;
  record.flags = static_cast<std::uint16_t>(virtualDesktop ? 0x0003 : 0x0001);
  record.x = x;
  record.y = y;
  sendRawMouse(record);
}

void HostInput::mouseButton(int button, bool down) {
  std::uint32_t bit = 1u << (button & 1);
  // Updated before the record goes out, so code that handles the record and polls the buttons sees
  // the new state, and kept even if no window takes the record.
  buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
  RawMouseRecord record;
  static constexpr std::uint16_t flags[2][2] = {{0x0002, 0x0001}, {0x0008, 0x0004}};
  // Indexed by button, then by down: right pressed is flags[1][1], 0x0004.
  record.buttonFlags = flags[button & 1][down ? 1 : 0];
  sendRawMouse(record);
}

void HostInput::mouseWheel(int delta) {
  RawMouseRecord record;
  record.buttonFlags = 0x0400;
  record.buttonData = static_cast<std::int16_t>(delta);
  sendRawMouse(record);
}

std::uint32_t HostInput::mouseButtons() const { return buttons_; }

void HostInput::setClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  resizeGameWindow(width, height);
}

// The primary screen is the window's size; a second one of the same size stands to its right.
void HostInput::screenSize(bool virtualDesktop, int& width, int& height) const {
  width = virtualDesktop ? 2 * 1920 : 1920;
  height = 1080;
}

PadRecord& HostInput::pad(int index) {
  // Any index but 1 means pad 0. Use padConnected to ask about a pad, since calling this connects
  // it.
  int i = index == 1 ? 1 : 0;
  connected_[i] = true;
  return pads_[i];
}

bool HostInput::padConnected(int index) const {
  return index >= 0 && index < padCount && connected_[index];
}

bool HostInput::hostPadState(PadRecord& out) const {
  // Cleared first: merge only raises values, and a caller that gets false is left with a neutral
  // record.
  out = PadRecord{};
  if (padSource_ != PadSource::host) return false;
  bool any = false;
  for (int i = 0; i < padCount; ++i) {
    if (!connected_[i]) continue;
    merge(out, pads_[i]);
    any = true;
  }
  return any;
}

std::uint32_t HostInput::xinputState(std::uint32_t user, PadRecord& out) const {
  out = PadRecord{};
  // The range test stands before connected_[user], so a user of 2 or more never indexes the array.
  if (padSource_ != PadSource::xinput || user >= padCount || !connected_[user]) {
    return deviceNotConnected;
  }
  out = pads_[user];
  return 0;
}

}  // namespace sim

extern "C" int getPadState(PadRecord* out) {
  sim::Host& host = sim::hostCalledBy("getPadState");
  // fatal does not return, so the dereference below only sees a real pointer.
  if (!out) host.fatal("getPadState given a null pointer");
  return host.input().hostPadState(*out) ? 1 : 0;
}
