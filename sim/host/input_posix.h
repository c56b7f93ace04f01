#pragma once
// The input hooks of the posix hook table (platform_posix.cpp lists them).

#include <cstdint>

#include "platform/posix/sim_hooks.h"

namespace sim {

std::uint32_t simMouseButtons();
int simForegroundClientSize(int* width, int* height);
void simScreenSize(int virtualDesktop, int* width, int* height);
int simRegisteredRawInputDevices(QorRawInputDevice* devices, std::uint32_t* count);
int simRegisterRawInputDevice(const QorRawInputDevice* device, std::uint32_t* error);
void simSetRawInputPort(const QorRawInputPort* port);
std::uint32_t simXInputGetState(std::uint32_t user, void* state);

}  // namespace sim
