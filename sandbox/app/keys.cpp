/*
 * Translates between SDL's keys and Windows key codes, both ways. The way forward tries the
 * layout's character first, then the function keys, then a table by place, and last the places of
 * letters and digits. The way back holds no table of its own: it runs the forward way over the
 * scancodes until one gives the code, so the two can't disagree.
 */
#include "keys.h"

namespace qor::sandbox {
namespace {

// Scancodes are unique in the table but codes are not: both Enter keys give 0x0D.
struct KeyCode {
  SDL_Scancode scancode;
  std::uint32_t vk;
};

// By place on the keyboard. Letters and digits are here too, for the way back from a code.
constexpr KeyCode placedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08},    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_RETURN, 0x0D},       {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_LSHIFT, 0x10},       {SDL_SCANCODE_RSHIFT, 0x10},
    {SDL_SCANCODE_LCTRL, 0x11},        {SDL_SCANCODE_RCTRL, 0x11},
    {SDL_SCANCODE_LALT, 0x12},         {SDL_SCANCODE_RALT, 0x12},
    {SDL_SCANCODE_PAUSE, 0x13},        {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_ESCAPE, 0x1B},       {SDL_SCANCODE_SPACE, 0x20},
    {SDL_SCANCODE_PAGEUP, 0x21},       {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_END, 0x23},          {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25},         {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_RIGHT, 0x27},        {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},  {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E},       {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},         {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_KP_0, 0x60},         {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_2, 0x62},         {SDL_SCANCODE_KP_3, 0x63},
    {SDL_SCANCODE_KP_4, 0x64},         {SDL_SCANCODE_KP_5, 0x65},
    {SDL_SCANCODE_KP_6, 0x66},         {SDL_SCANCODE_KP_7, 0x67},
    {SDL_SCANCODE_KP_8, 0x68},         {SDL_SCANCODE_KP_9, 0x69},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},  {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_MINUS, 0x6D},     {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},   {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB},       {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},        {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},        {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},  {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},
};

// F1 to F12 and F13 to F24 are two runs of scancodes; the codes run on unbroken.
std::uint32_t functionKey(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    // F5 is 4 past F1, so it gives 0x74.
    return 0x70 + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_F1);
  }
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
    return 0x7C + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_F13);
  }
  // 0 tells virtualKeyOf to go on to the table.
  return 0;
}

}  // namespace

std::uint32_t virtualKeyOf(const SDL_Keysym& key) {
  // SDL's letter keys are lower-case characters and Windows' codes upper-case ones. On a French
  // layout the key at Q's place types "a", so it gives 'A' here before its place is looked at.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return 'A' + static_cast<std::uint32_t>(key.sym - SDLK_a);
  }
  // Keypad digits have key values of their own, so they pass by this and get 0x60 to 0x69 from the
  // table.
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) {
    return '0' + static_cast<std::uint32_t>(key.sym - SDLK_0);
  }
  if (std::uint32_t vk = functionKey(key.scancode)) return vk;
  for (const KeyCode& k : placedKeys) {
    if (k.scancode == key.scancode) return k.vk;
  }
  // Letters and digits of a layout whose characters aren't Latin still have a code by place.
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
    return 'A' + static_cast<std::uint32_t>(key.scancode - SDL_SCANCODE_A);
  }
  // SDL's digit scancodes run 1 to 9 and then 0, so 0 needs its own test below.
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9) {
    return '1' + static_cast<std::uint32_t>(key.scancode - SDL_SCANCODE_1);
  }
  if (key.scancode == SDL_SCANCODE_0) return '0';
  return 0;
}

// The lowest matching scancode wins: 0x10 gives the left Shift, 0x0D the main Enter. Letters
// follow the layout in use at the time of the call.
SDL_Scancode scancodeOf(std::uint32_t vk) {
  for (int code = SDL_SCANCODE_A; code < SDL_NUM_SCANCODES; ++code) {
    SDL_Keysym key{};
    key.scancode = static_cast<SDL_Scancode>(code);
    key.sym = SDL_GetKeyFromScancode(key.scancode);
    // Without the test for 0, a `vk` of 0 would match the first key that has no code.
    if (vk != 0 && virtualKeyOf(key) == vk) return key.scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}

}  // namespace qor::sandbox
