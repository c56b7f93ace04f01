// The mouse buttons, the window and the controller, which Linux has no twin of here: the simulated
// host answers through the hook table. Without one there is no mouse, a full-HD window and no
// controller.

#include "platform/os.h"
#include "platform/posix/sim_hooks.h"

namespace os {
namespace {

const QorSimHooks* hooks() {
  static const QorSimHooks* table = findSimHooks();
  return table;
}

}  // namespace

bool mouseButtonDown(int button) {
  const QorSimHooks* h = hooks();
  return h && (h->mouseButtons() >> (button & 1) & 1) != 0;
}

bool keyText(int, bool, bool, std::string& text) {
  text.clear();
  return false;
}

bool foregroundClientSize(int& width, int& height) {
  const QorSimHooks* h = hooks();
  if (!h) {
    width = 1920;
    height = 1080;
    return true;
  }
  return h->foregroundClientSize(&width, &height) != 0;
}

void screenSize(bool virtualDesktop, int& width, int& height) {
  if (const QorSimHooks* h = hooks()) {
    h->screenSize(virtualDesktop ? 1 : 0, &width, &height);
    return;
  }
  width = 1920;
  height = 1080;
}

XInputGetStateFunction findXInputGetState() {
  const QorSimHooks* h = hooks();
  return h ? h->xinputGetState : nullptr;
}

}  // namespace os
