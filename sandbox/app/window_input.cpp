/*
 * Passes the window's SDL events and state on to the host. handle takes events as they come, while
 * size, focus and controller state are polled in beforeFrame, and afterFrame settles the mouse
 * capture from the focus that beforeFrame stored. heldVk_ remembers which code each physical key
 * sent, so that its release matches its press. A controller's place in pads_ is also its pad
 * number in the host.
 */
#include "window_input.h"

#include <algorithm>

#include "host/host.h"
#include "keys.h"

namespace qor::sandbox {
namespace {

constexpr int wheelNotch = 120;

// The pad record's buttons mask, by SDL's controller buttons.
struct PadButton {
  SDL_GameControllerButton button;
  std::uint16_t mask;
};
constexpr PadButton padButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
    {SDL_CONTROLLER_BUTTON_START, 0x0010},         {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},     {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},  {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
    {SDL_CONTROLLER_BUTTON_A, 0x1000},             {SDL_CONTROLLER_BUTTON_B, 0x2000},
    {SDL_CONTROLLER_BUTTON_X, 0x4000},             {SDL_CONTROLLER_BUTTON_Y, 0x8000},
};

// SDL's triggers run 0 to 32767, the pad record's 0 to 255.
std::uint8_t trigger(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  // Multiplied as int, since the product outgrows 16 bits: 32767 gives 255 and 16384 gives 127.
  int value = std::max<int>(0, SDL_GameControllerGetAxis(pad, axis));
  return static_cast<std::uint8_t>(value * 255 / 32767);
}

// SDL's sticks point down for positive y, the pad record's up.
std::int16_t stickUp(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  // Negating -32768 gives 32768, one more than the record's type holds, so the clamp makes it
  // 32767.
  int up = -SDL_GameControllerGetAxis(pad, axis);
  return static_cast<std::int16_t>(std::clamp(up, -32768, 32767));
}

PadRecord padState(SDL_GameController* pad) {
  PadRecord record{};
  for (const PadButton& b : padButtons) {
    if (SDL_GameControllerGetButton(pad, b.button)) {
      record.buttons = static_cast<std::uint16_t>(record.buttons | b.mask);
    }
  }
  record.leftTrigger = trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  record.rightTrigger = trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  record.leftX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
  record.leftY = stickUp(pad, SDL_CONTROLLER_AXIS_LEFTY);
  record.rightX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
  record.rightY = stickUp(pad, SDL_CONTROLLER_AXIS_RIGHTY);
  return record;
}

}  // namespace

WindowInput::WindowInput(SDL_Window* window, sim::Host& host) : window_(window), host_(host) {}

WindowInput::~WindowInput() {
  // Relative mode belongs to SDL as a whole, not to this object, and would outlast it. The
  // controllers have to be closed before SDL shuts down.
  if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
  for (SDL_GameController* pad : pads_) {
    if (pad) SDL_GameControllerClose(pad);
  }
}

void WindowInput::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(event.key);
      break;
    case SDL_MOUSEMOTION:
      // SDL also makes mouse motion out of touches, marked with this id.
      if (event.motion.which != SDL_TOUCH_MOUSEID) {
        host_.input().mouseMove(event.motion.xrel, event.motion.yrel);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT) {
        // Left is 0 and right is 1, the same numbers letGo uses as bits of mouseButtons.
        host_.input().mouseButton(event.button.button == SDL_BUTTON_LEFT ? 0 : 1,
                                  event.type == SDL_MOUSEBUTTONDOWN);
      }
      break;
    case SDL_MOUSEWHEEL: {
      int notches = event.wheel.y;
      // A flipped wheel reports the opposite sign, so this turns it back. Two notches then reach
      // the host as 240 or -240.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches != 0) host_.input().mouseWheel(notches * wheelNotch);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device SDL gives a device index, for a removed one an instance id; the two
      // aren't interchangeable.
      openController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      closeController(event.cdevice.which);
      break;
    default:
      break;
  }
}

void WindowInput::key(const SDL_KeyboardEvent& event) {
  SDL_Scancode scancode = event.keysym.scancode;
  // The scancode indexes heldVk_ below, so it has to be in range.
  if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return;
  if (event.type == SDL_KEYDOWN) {
    // A repeat sends the code of the first press, even if a modifier has changed since. After
    // letGo the slot is 0, so a key still held down stays silent until it is pressed anew.
    std::uint32_t vk = event.repeat ? heldVk_[scancode] : virtualKeyOf(event.keysym);
    if (vk == 0) return;
    heldVk_[scancode] = vk;
    host_.keyDown(vk);
    return;
  }
  // The code comes from the press, not from this event, or the host could be left with a key that
  // never comes up.
  std::uint32_t vk = heldVk_[scancode];
  if (vk == 0) return;
  // Cleared before the search, which would otherwise find this very key and never send the
  // release.
  heldVk_[scancode] = 0;
  if (std::find(heldVk_.begin(), heldVk_.end(), vk) == heldVk_.end()) host_.keyUp(vk);
}

void WindowInput::letGo() {
  for (std::uint32_t& vk : heldVk_) {
    if (vk == 0) continue;
    // vk refers to the slot itself, so its code is copied before the slot is cleared. A code held
    // by two keys is released once, at the last slot that has it.
    std::uint32_t released = vk;
    vk = 0;
    if (std::find(heldVk_.begin(), heldVk_.end(), released) == heldVk_.end()) {
      host_.keyUp(released);
    }
  }
  for (int button = 0; button < 2; ++button) {
    if (host_.input().mouseButtons() & (1u << button)) host_.input().mouseButton(button, false);
  }
  for (std::size_t i = 0; i < pads_.size(); ++i) {
    // A controller that stays open is read afresh at the next beforeFrame.
    if (pads_[i]) host_.input().pad(static_cast<int>(i)) = PadRecord{};
  }
}

void WindowInput::openController(int deviceIndex) {
  // Compared by instance id, because a device index can shift as devices come and go; a controller
  // already open isn't given a second pad.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* pad : pads_) {
    if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
  }
  // The first gap is filled and the others stay put, so no pad changes its number. If opening
  // fails, the slot stays null and free.
  auto free = std::find(pads_.begin(), pads_.end(), nullptr);
  if (free == pads_.end()) return;  // the host serves as many pads as it has, no more
  *free = SDL_GameControllerOpen(deviceIndex);
}

void WindowInput::closeController(SDL_JoystickID id) {
  for (std::size_t i = 0; i < pads_.size(); ++i) {
    SDL_GameController* pad = pads_[i];
    if (!pad || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != id) continue;
    SDL_GameControllerClose(pad);
    // beforeFrame passes over null slots, so without the reset below the host would keep the last
    // buttons and sticks.
    pads_[i] = nullptr;
    // Unplugged, it reads as a pad let go.
    host_.input().pad(static_cast<int>(i)) = PadRecord{};
  }
}

void WindowInput::followSize() {
  int width = 0, height = 0;
  // Pixels can differ from window units on a high-density display. A size of zero is ignored and
  // the host keeps the one it had.
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  sim::HostInput& input = host_.input();
  if (width > 0 && height > 0 && (width != input.clientWidth() || height != input.clientHeight())) {
    input.setClientSize(width, height);
  }
}

void WindowInput::beforeFrame() {
  followSize();
  sim::HostInput& input = host_.input();
  bool focused = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  // focused_ starts empty, so the first call tells the host either way; later ones only on a
  // change.
  if (focused != focused_) {
    host_.setFocus(focused ? sim::Host::Focus::game : sim::Host::Focus::otherProgram);
    focused_ = focused;
  }
  for (std::size_t i = 0; i < pads_.size(); ++i) {
    if (pads_[i]) input.pad(static_cast<int>(i)) = padState(pads_[i]);
  }
}

void WindowInput::afterFrame() {
  // Before the first beforeFrame the focus is unknown and counts as none.
  bool capture = focused_.value_or(false) && sim::rawMouseTakenByPlugin();
  if (capture == captured_) return;
  // Where relative mode can't be had, the mouse still moves by its motion events.
  SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
  // Stored even if SDL refused, so the call isn't repeated every frame.
  captured_ = capture;
}

}  // namespace qor::sandbox
