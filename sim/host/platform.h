#pragma once
// The few machine services the simulated host itself needs.

#include <cstdint>
#include <string>

namespace sim {

std::uint32_t currentProcessId();
// The folder of the running executable, with a trailing separator.
std::string executableFolder();

}  // namespace sim
