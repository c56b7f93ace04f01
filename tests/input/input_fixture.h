#pragma once
// Frames as the main loop runs them, without the editor: the host's frame, then the poll.

#include <gtest/gtest.h>

#include "host/host.h"
#include "host/input_devices.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "platform/host.h"

namespace qor {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::resetHost();
    resetInput();
    keyboardHandlerRegister(onKeyboardMessage);
  }
  void TearDown() override {
    stopRawMouse();
    keyboardHandlerUnregister(onKeyboardMessage);
  }
  void frame() {
    sim::host().runFrame();
    pollInput();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  sim::HostInput& devices() { return sim::host().input(); }
};

}  // namespace qor
