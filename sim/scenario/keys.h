#pragma once
// Key names of scenario scripts, as Windows virtual-key codes.

#include <cstdint>
#include <string>
#include <string_view>

namespace sim::scenario {

// A name (A-Z, 0-9, F1-F24, SHIFT, ENTER, NUMPAD4, ..., any case) or a hex code 0x01-0xFFFF.
bool keyCode(std::string_view name, std::uint32_t& code);
// The name a script gives the code, in capitals, or its hex form 0xNN where it has none.
std::string keyName(std::uint32_t code);

}  // namespace sim::scenario
