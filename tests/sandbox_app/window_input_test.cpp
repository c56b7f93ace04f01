#include "window_input.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/host.h"
#include "host/platform.h"

namespace qor::sandbox {
namespace {

// A window on SDL's dummy video driver and a fresh host, nothing of the plug-in loaded: what the
// window hands the host is read back from the host.
class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy window is never in front, and SDL keeps controllers quiet for windows behind.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, 640, 360, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    input_ = std::make_unique<WindowInput>(window_, sim::host());
  }
  void TearDown() override {
    input_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    sim::resetHost();
  }

  void key(SDL_Scancode scancode, SDL_Keycode sym, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.repeat = repeat ? 1 : 0;
    input_->handle(event);
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<WindowInput> input_;
};

// Key messages name Shift, not a side: letting one Shift go while the other is held must not let
// the editor see Shift up (a Shift+drag would end halfway).
TEST_F(WindowInputTest, BothShiftsAreOneShiftLetGoWhenBothAre) {
  key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
  key(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true);
  key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
  EXPECT_TRUE(sim::host().keyIsDown(0x10));
  key(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false);
  EXPECT_FALSE(sim::host().keyIsDown(0x10));
}

// A key goes up as the code it went down as, even if the layout changed in between.
TEST_F(WindowInputTest, AKeyIsLetGoAsTheCodeItWasPressedAs) {
  key(SDL_SCANCODE_Q, SDLK_a, true);
  key(SDL_SCANCODE_Q, SDLK_a, true, true);
  EXPECT_TRUE(sim::host().keyIsDown('A'));
  key(SDL_SCANCODE_Q, SDLK_q, false);
  EXPECT_FALSE(sim::host().keyIsDown('A'));
  EXPECT_FALSE(sim::host().keyIsDown('Q'));
}

TEST_F(WindowInputTest, TheWindowsSizeIsTheGamesWindowSize) {
  input_->beforeFrame();
  EXPECT_EQ(sim::host().input().clientWidth(), 640);
  EXPECT_EQ(sim::host().input().clientHeight(), 360);
  SDL_SetWindowSize(window_, 800, 450);
  input_->beforeFrame();
  EXPECT_EQ(sim::host().input().clientWidth(), 800);
  EXPECT_EQ(sim::host().input().clientHeight(), 450);
}

// The dummy window never has the keyboard: the game's window is then behind another program's,
// where the editor reads no mouse and lets held keys go.
TEST_F(WindowInputTest, AWindowWithoutTheKeyboardIsBehindAnotherProgram) {
  ASSERT_EQ(sim::host().foregroundWindowProcess(), sim::currentProcessId());
  ASSERT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS, 0u);
  input_->beforeFrame();
  EXPECT_NE(sim::host().foregroundWindowProcess(), sim::currentProcessId());
  EXPECT_NE(sim::host().foregroundWindowProcess(), 0u);
}

// SDL's sticks point down for positive y and its triggers run to 32767; the pad record's y points
// up and its triggers run to 255. A flipped axis flies the camera the wrong way.
TEST_F(WindowInputTest, AControllerIsTheHostsPadInItsOwnUnits) {
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Event event{};
  event.type = SDL_CONTROLLERDEVICEADDED;
  event.cdevice.which = device;
  input_->handle(event);
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, 16000);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickUpdate();
  input_->beforeFrame();

  PadRecord pad{};
  ASSERT_TRUE(sim::host().input().hostPadState(pad));
  EXPECT_EQ(pad.buttons, 0x1000 | 0x0100 | 0x0002);
  EXPECT_EQ(pad.leftY, 32767);
  EXPECT_EQ(pad.leftX, 0);
  EXPECT_EQ(pad.rightX, 16000);
  EXPECT_EQ(pad.rightTrigger, 255);
  EXPECT_EQ(pad.leftTrigger, 0);

  // Unplugged, it reads as a pad let go.
  event.type = SDL_CONTROLLERDEVICEREMOVED;
  event.cdevice.which = SDL_JoystickInstanceID(stick);
  input_->handle(event);
  SDL_JoystickDetachVirtual(device);
  input_->beforeFrame();
  sim::host().input().hostPadState(pad);
  EXPECT_EQ(pad.buttons, 0);
  EXPECT_EQ(pad.leftY, 0);
}

}  // namespace
}  // namespace qor::sandbox
