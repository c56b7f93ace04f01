#pragma once
// The window's keys as the game's window gets them: Windows virtual-key codes.

#include <SDL.h>

#include <cstdint>

namespace qor::sandbox {

// The virtual-key code Windows gives the key in a key message, or 0 for a key it has no code
// for. Letters and digits go by the layout's character, as Windows' codes do; the rest by the
// key's place. Either Shift, Ctrl or Alt gives the one code of its kind, as key messages do.
std::uint32_t virtualKeyOf(const SDL_Keysym& key);

// A key of the keyboard that gives `vk`; SDL_SCANCODE_UNKNOWN when none does.
SDL_Scancode scancodeOf(std::uint32_t vk);

}  // namespace qor::sandbox
