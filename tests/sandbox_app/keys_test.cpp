/*
 * Pins the two-way mapping between SDL keys and Windows virtual-key codes, and the command line
 * that schedules key presses by frame. virtualKeyOf is checked against a table; scancodeOf is then
 * checked by feeding its result back through virtualKeyOf, so the pair has to agree. The option
 * cases share one helper that builds an argv, and compare either the filled Options or the exact
 * error text.
 */
#include "keys.h"

#include <gtest/gtest.h>

#include <string>

#include "options.h"

namespace qor::sandbox {
namespace {

SDL_Keysym keyAt(SDL_Scancode scancode, SDL_Keycode sym) {
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  return key;
}

// The codes the editor's keys are tested by; a wrong entry is a key that does nothing in the
// window.
TEST(SandboxKeys, GivesTheCodesOfKeyMessages) {
  // A Latin character wins over the key's place: the key at Q's place giving SDLK_a is 'A'. With
  // 0x0446, which isn't Latin, the place decides, so the key at W's place is 'W'. F13 has its own
  // case because SDL numbers F12 69 and F13 104, while the codes run straight on from 0x7B to
  // 0x7C.
  struct Case {
    const char* name;
    SDL_Keysym key;
    std::uint32_t vk;
  } cases[] = {
      {"letter by its character", keyAt(SDL_SCANCODE_Q, SDLK_a), 'A'},  // AZERTY's A
      {"digit", keyAt(SDL_SCANCODE_7, SDLK_7), '7'},
      {"letter of a non-Latin layout by place", keyAt(SDL_SCANCODE_W, 0x0446), 'W'},
      {"F1", keyAt(SDL_SCANCODE_F1, SDLK_F1), 0x70},
      {"F12", keyAt(SDL_SCANCODE_F12, SDLK_F12), 0x7B},
      {"F13 after the gap in scancodes", keyAt(SDL_SCANCODE_F13, SDLK_F13), 0x7C},
      {"right Shift is Shift", keyAt(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT), 0x10},
      {"left Ctrl is Ctrl", keyAt(SDL_SCANCODE_LCTRL, SDLK_LCTRL), 0x11},
      {"keypad Enter is Enter", keyAt(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), 0x0D},
      {"arrow", keyAt(SDL_SCANCODE_DOWN, SDLK_DOWN), 0x28},
      {"keypad digit", keyAt(SDL_SCANCODE_KP_4, SDLK_KP_4), 0x64},
      {"a key Windows has no code for", keyAt(SDL_SCANCODE_MUTE, SDLK_MUTE), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(virtualKeyOf(c.key), c.vk) << c.name;
}

// A synthesized press must come back as the code it was asked for.
TEST(SandboxKeys, EveryCodeOfAKeyHasAKeyGivingIt) {
  // Takes both ends of the digits (0x30, 0x39), the letters (0x41, 0x5A) and the function keys,
  // where F24 is 0x70 + 23 = 0x87.
  for (std::uint32_t vk : {0x08u, 0x0Du, 0x10u, 0x11u, 0x25u, 0x2Eu, 0x30u, 0x39u, 0x41u, 0x5Au,
                           0x64u, 0x70u, 0x7Bu, 0x87u, 0xBAu, 0xDEu}) {
    SDL_Scancode scancode = scancodeOf(vk);
    ASSERT_NE(scancode, SDL_SCANCODE_UNKNOWN) << std::hex << vk;
    EXPECT_EQ(virtualKeyOf(keyAt(scancode, SDL_GetKeyFromScancode(scancode))), vk)
        << std::hex << vk;
  }
  EXPECT_EQ(scancodeOf(0), SDL_SCANCODE_UNKNOWN);
  EXPECT_EQ(scancodeOf(0x07), SDL_SCANCODE_UNKNOWN);
}

// argv[0] is the program's name, so the arguments start at index 1. No null pointer ends the
// vector: parseOptions has to stop by argc.
bool parse(std::initializer_list<const char*> args, Options& options, std::string& error) {
  std::vector<char*> argv{const_cast<char*>("qor-sandbox")};
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  bool help = false;
  return parseOptions(static_cast<int>(argv.size()), argv.data(), options, help, error);
}

TEST(SandboxOptions, ReadsPressesByKeyNameAndFrame) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse({"--press", "F1@3", "--press", "shift@10", "--frames", "12", "--close", "9"},
                    options, error))
      << error;
  ASSERT_EQ(options.presses.size(), 2u);
  EXPECT_EQ(options.presses[0].vk, 0x70u);
  EXPECT_EQ(options.presses[0].frame, 3);
  EXPECT_EQ(options.presses[1].vk, 0x10u);
  EXPECT_EQ(options.presses[1].frame, 10);
  EXPECT_EQ(options.frames, 12);
  EXPECT_EQ(options.closeFrame, 9);
}

TEST(SandboxOptions, RefusesWhatItCannotDo) {
  // The braces initialize cases in place, so the arrays behind each args live as long as cases
  // does; a Case copied out wouldn't keep them alive.
  struct Case {
    std::initializer_list<const char*> args;
    const char* error;
  } cases[] = {
      {{"--press", "F1"}, "--press wants KEY@FRAME with a frame from 1, not F1"},
      {{"--press", "F1@0"}, "--press wants KEY@FRAME with a frame from 1, not F1@0"},
      {{"--press", "NOKEY@2"}, "--press: no key named NOKEY"},
      {{"--press", "0x07@2"}, "--press: no key of the keyboard gives 0x07"},
      {{"--frames", "-1"}, "--frames wants a count from 1, not -1"},
      {{"--close", "0"}, "--close wants a frame from 1, not 0"},
      {{"--close", "3x"}, "--close wants a frame from 1, not 3x"},
      {{"--build", "x"}, "--build wants a number (decimal or 0x hex), not x"},
      {{"--game"}, "--game needs a value"},
      {{"--world", "moon"}, "--world takes empty or yard, not moon"},
      {{"--fullscreen"}, "unknown argument --fullscreen"},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(parse(c.args, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace qor::sandbox
