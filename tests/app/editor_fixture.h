#pragma once
// A simulated game with the editor's frames running: the main loop's own frame (measure, poll,
// tick) once a frame on a script of its own, beside the job script and a data folder of the
// test's own. The main script's start-up is left out: each test sets up what it reads itself.

#include <cmath>
#include <string>

#include "../storage/map_fixture.h"
#include "app/editor_mode.h"
#include "app/entry.h"
#include "base/log.h"
#include "camera/camera.h"
#include "host/host.h"
#include "input/bindings.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "platform/host.h"
#include "world/cameras.h"

namespace qor::testing {

inline int frameModule;

inline void frameScript() {
  FrameClock clock{clockSeconds(), 0};
  for (;;) {
    runFrame(clock);
    scriptWait(0);
  }
}

class EditorTest : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    scriptRegister(&frameModule, frameScript);
    keyboardHandlerRegister(onKeyboardMessage);
  }
  void TearDown() override {
    keyboardHandlerUnregister(onKeyboardMessage);
    scriptUnregister(&frameModule);
    MapFolderTest::TearDown();
  }

  static sim::Host& host() { return sim::host(); }
  static sim::Cameras& cameras() { return world().cameras(); }
  static const sim::Entity& player() { return *world().find(world().player()); }

  // A key down for one frame.
  static void press(std::uint32_t vk) {
    host().keyDown(vk);
    host().runFrame();
    host().keyUp(vk);
  }
  // Keys down together for `frames` frames, then up.
  static void holdKeys(std::initializer_list<std::uint32_t> keys, int frames) {
    for (std::uint32_t vk : keys) host().keyDown(vk);
    host().runFrames(frames);
    for (std::uint32_t vk : keys) host().keyUp(vk);
  }
  static void openEditor() {
    press(keyF1);
    ASSERT_TRUE(editorOpen());
  }
  static float distance(Vec4 a, Vec4 b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
  }
  static std::size_t logged(const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : logLines()) n += line.find(text) != std::string::npos;
    return n;
  }
};

}  // namespace qor::testing
