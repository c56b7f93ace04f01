// The mouse and the controllers.

#include <cmath>
#include <cstdint>
#include <string>

#include "host/host.h"
#include "host/input_devices.h"
#include "scenario/commands_internal.h"

namespace sim::scenario {
namespace {

// --- the mouse --------------------------------------------------------------------------------

constexpr auto mouseButtons = choices<int>({{"left", 0}, {"right", 1}});

// Where the host can't hand the mouse to the plug-in, the line still plays as it would (a move
// may turn the game's camera), and the run says so once, at its first mouse line.
void mouseLine(Player& p) {
  // The flag lives in the Player, so the message is given once for each Player and not once for
  // each command.
  if (mouseReachesPlugin() || p.mouseUnreachedSaid) return;
  p.mouseUnreachedSaid = true;
  p.errors << "qor-sim: mouse commands don't reach the plug-in on Wine's null driver; " << p.file
           << ':' << p.line << " and later mouse lines are played without the plug-in seeing them\n"
           << std::flush;
}

// Both distances are checked before the step is made; the step then plays the move in one call and
// runs no frame itself.
bool mouseMove(Arguments& a, Step& step) {
  int dx = 0, dy = 0;
  constexpr int limit = 1'000'000;
  if (!a.whole(0, -limit, limit, dx) || !a.whole(1, -limit, limit, dy)) return false;
  step = [dx, dy](Player& p) {
    mouseLine(p);
    p.host.input().mouseMove(dx, dy);
  };
  return true;
}

// One body serves press and release. `down` is a template argument, so each instance is a plain
// function with the signature the command table needs.
template <bool down>
bool mouseButton(Arguments& a, Step& step) {
  int button = 0;
  if (!a.pick(0, mouseButtons, button)) return false;
  step = [button](Player& p) {
    mouseLine(p);
    p.host.input().mouseButton(button, down);
  };
  return true;
}

bool mouseClick(Arguments& a, Step& step) {
  int button = 0;
  if (!a.pick(0, mouseButtons, button)) return false;
  step = [button](Player& p) {
    mouseLine(p);
    p.host.input().mouseButton(button, true);
    // The frame between press and release lets the button be seen down. Without it both changes
    // would fall between the same two frames. No frame runs after the release, so it shows in
    // whichever frame comes next.
    p.host.runFrame();
    p.host.input().mouseButton(button, false);
  };
  return true;
}

bool mouseWheel(Arguments& a, Step& step) {
  int delta = 0;
  // The limits are those of a signed 16-bit number.
  if (!a.whole(0, -32768, 32767, delta)) return false;
  step = [delta](Player& p) {
    mouseLine(p);
    p.host.input().mouseWheel(delta);
  };
  return true;
}

// --- the controllers --------------------------------------------------------------------------

// Each button's bit in the pad record.
constexpr auto padButtons = choices<std::uint16_t>({
    {"a", 0x1000},    {"b", 0x2000},     {"x", 0x4000},    {"y", 0x8000},    {"lb", 0x0100},
    {"rb", 0x0200},   {"start", 0x0010}, {"back", 0x0020}, {"l3", 0x0040},   {"r3", 0x0080},
    {"up", 0x0001},   {"down", 0x0002},  {"left", 0x0004}, {"right", 0x0008},
});

// Which stick or trigger.
constexpr auto sides = choices<bool>({{"left", false}, {"right", true}});

// The optional pad number at `i`: 1 (the default) or 2, as index 0 or 1.
bool padIndex(Arguments& a, std::size_t i, int& out) {
  // The default is set before the size test, so a line without a pad number means the first pad.
  // The argument is compared as text, so "01" is refused like any other word.
  out = 0;
  if (a.size() <= i) return true;
  if (a.text(i) != "1" && a.text(i) != "2") return a.fail("the pad is 1 or 2");
  out = a.text(i) == "2" ? 1 : 0;
  return true;
}

// Changes one button's bit in the pad's live record and leaves the others, so buttons can be held
// together: with 0x1100 set, releasing "a" (0x1000) leaves 0x0100. The record keeps its state
// until something writes to it again.
void setPadButton(Player& p, int pad, std::uint16_t mask, bool down) {
  PadRecord& record = p.host.input().pad(pad);
  record.buttons =
      static_cast<std::uint16_t>(down ? record.buttons | mask : record.buttons & ~mask);
}

bool padPress(Arguments& a, Step& step) {
  std::uint16_t mask = 0;
  int pad = 0;
  if (!a.pick(0, padButtons, mask) || !padIndex(a, 1, pad)) return false;
  step = [pad, mask](Player& p) {
    setPadButton(p, pad, mask, true);
    p.host.runFrame();
    // The release clears the bit whatever it was before, so a button already held by "pad down" is
    // up after a press.
    setPadButton(p, pad, mask, false);
  };
  return true;
}

bool padHold(Arguments& a, Step& step) {
  std::uint16_t mask = 0;
  int pad = 0, n = 0;
  if (!a.pick(0, padButtons, mask) || !a.count(1, n) || !padIndex(a, 2, pad)) return false;
  step = [pad, n, mask](Player& p) {
    setPadButton(p, pad, mask, true);
    // The button stays down for all `n` frames and is released after the last one, with no frame
    // run after that.
    p.host.runFrames(n);
    setPadButton(p, pad, mask, false);
  };
  return true;
}

template <bool down>
bool padButton(Arguments& a, Step& step) {
  std::uint16_t mask = 0;
  int pad = 0;
  if (!a.pick(0, padButtons, mask) || !padIndex(a, 1, pad)) return false;
  // Only the record changes here, so the button stays as set through the frames that later steps
  // run.
  step = [pad, mask](Player& p) { setPadButton(p, pad, mask, down); };
  return true;
}

// A decimal number from `low` to `high`, whole numbers both.
bool within(Arguments& a, std::size_t i, int low, int high, float& out) {
  // Reads the number first and then tests the limits, both of which are allowed values. The
  // message quotes the word as the script wrote it.
  if (!a.decimal(i, out)) return false;
  if (out < static_cast<float>(low) || out > static_cast<float>(high)) {
    return a.fail(quoted(a.text(i)) + " is not from " + std::to_string(low) + " to " +
                  std::to_string(high));
  }
  return true;
}

// −1 to 1 as the device reports it: −32768 to 32767, up and right positive.
std::int16_t stickValue(float v) {
  // The negative side of 16 bits reaches one further than the positive, hence two scales: 1 times
  // 32768 would not fit. -1 gives -32768, 1 gives 32767, and 0.5 gives 16383.5, which rounds to
  // 16384.
  return static_cast<std::int16_t>(std::lround(v < 0 ? v * 32768.0f : v * 32767.0f));
}

bool padStick(Arguments& a, Step& step) {
  bool right = false;
  float x = 0, y = 0;
  int pad = 0;
  if (!a.pick(0, sides, right) || !within(a, 1, -1, 1, x) || !within(a, 2, -1, 1, y) ||
      !padIndex(a, 3, pad)) {
    return false;
  }
  // The captures `x` and `y` hold the converted device values, not the floats of the same name.
  // Both axes of the chosen stick are replaced together, the other stick is left as it is, and the
  // position stays until it is written again.
  step = [pad, right, x = stickValue(x), y = stickValue(y)](Player& p) {
    PadRecord& record = p.host.input().pad(pad);
    (right ? record.rightX : record.leftX) = x;
    (right ? record.rightY : record.leftY) = y;
  };
  return true;
}

bool padTrigger(Arguments& a, Step& step) {
  bool right = false;
  float v = 0;
  int pad = 0;
  if (!a.pick(0, sides, right) || !within(a, 1, 0, 1, v) || !padIndex(a, 2, pad)) return false;
  // Scales 0 to 1 onto the full byte: 0.5 gives 127.5, which rounds to 128. `within` has already
  // kept the value in range, so the cast loses nothing.
  auto value = static_cast<std::uint8_t>(std::lround(v * 255.0f));
  step = [pad, right, value](Player& p) {
    PadRecord& record = p.host.input().pad(pad);
    (right ? record.rightTrigger : record.leftTrigger) = value;
  };
  return true;
}

// The functions read their arguments by position, so each parameter list here must keep the order
// its function uses: the optional pad is argument 2 for "pad hold" but argument 1 for "pad press".
// The choice lists are the same objects the functions pick from.
constexpr Command table[] = {
    {"mouse move", {"DX", "DY"}, mouseMove},
    {"mouse press", {mouseButtons}, mouseButton<true>},
    {"mouse release", {mouseButtons}, mouseButton<false>},
    {"mouse click", {mouseButtons}, mouseClick},
    {"mouse wheel", {"DELTA"}, mouseWheel},
    {"pad press", {padButtons, optional("PAD")}, padPress},
    {"pad hold", {padButtons, "N", optional("PAD")}, padHold},
    {"pad down", {padButtons, optional("PAD")}, padButton<true>},
    {"pad up", {padButtons, optional("PAD")}, padButton<false>},
    {"pad stick", {sides, "X", "Y", optional("PAD")}, padStick},
    {"pad trigger", {sides, "V", optional("PAD")}, padTrigger},
};

}  // namespace

std::span<const Command> mouseAndPadCommands() { return table; }

}  // namespace sim::scenario
