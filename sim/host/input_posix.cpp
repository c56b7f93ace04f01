// Raw input as Windows keeps it for a process, on Linux: one registration per usage page and
// usage, the last registration winning, the records of a usage going to its target window only.

#include <cstring>
#include <mutex>
#include <vector>

#include "host/host.h"
#include "host/input_devices.h"
#include "host/input_posix.h"
#include "host/platform.h"

namespace sim {
namespace {

constexpr std::uint32_t removeFlag = 0x00000001;
constexpr std::uint32_t sinkFlag = 0x00000100;
constexpr std::uint32_t gameFlags = 0x00000030;  // what a game asks for: no legacy messages
constexpr std::uint32_t invalidParameter = 87;
constexpr std::uint32_t accessDenied = 5;
constexpr int otherProgramWidth = 800, otherProgramHeight = 600;

// Process-wide, as the window system's own records are; the plug-in's raw mouse thread and the
// host's thread both reach it.
struct RawInput {
  std::mutex lock;
  std::vector<QorRawInputDevice> devices;
  const QorRawInputPort* port = nullptr;
  std::uint64_t gameRecords = 0;
  bool refuseOthers = false;  // registrations for any window but the game's fail
};
RawInput& rawInput() {
  static RawInput shared;
  return shared;
}

// The game's own window; only its address is used.
char gameWindow;

bool registerLocked(RawInput& r, const QorRawInputDevice& device, std::uint32_t& error) {
  bool remove = (device.flags & removeFlag) != 0;
  // The system's rules: a removal names no window, an input sink must name one.
  if ((remove && device.target) || ((device.flags & sinkFlag) && !device.target)) {
    error = invalidParameter;
    return false;
  }
  if (r.refuseOthers && !remove && device.target != &gameWindow) {
    error = accessDenied;
    return false;
  }
  std::erase_if(r.devices, [&device](const QorRawInputDevice& d) {
    return d.usagePage == device.usagePage && d.usage == device.usage;
  });
  if (!remove) r.devices.push_back(device);
  return true;
}

}  // namespace

void setGameRawMouse(bool on) {
  RawInput& r = rawInput();
  std::lock_guard guard(r.lock);
  std::uint32_t error = 0;
  registerLocked(r, on ? QorRawInputDevice{1, 2, gameFlags, &gameWindow}
                       : QorRawInputDevice{1, 2, removeFlag, nullptr},
                 error);
}

void setRawInputRefused(bool refused) {
  RawInput& r = rawInput();
  std::lock_guard guard(r.lock);
  r.refuseOthers = refused;
}

bool mouseReachesPlugin() { return true; }

bool sendRawMouse(const RawMouseRecord& record) {
  settleRawInput();  // a registration the plug-in asked for is in force first
  RawInput& r = rawInput();
  void* target = nullptr;
  const QorRawInputPort* port = nullptr;
  {
    std::lock_guard guard(r.lock);
    for (const QorRawInputDevice& d : r.devices) {
      if (d.usagePage == 1 && d.usage == 2) target = d.target;
    }
    if (target == &gameWindow) {
      ++r.gameRecords;
      return false;
    }
    port = r.port;
  }
  if (!target || !port) return false;
  QorRawMouse mouse{record.flags, record.buttonFlags, record.buttonData, record.x, record.y};
  port->deliver(target, &mouse);
  return true;
}

bool rawMouseTakenByPlugin() {
  settleRawInput();
  RawInput& r = rawInput();
  std::lock_guard guard(r.lock);
  void* target = nullptr;
  for (const QorRawInputDevice& d : r.devices) {
    if (d.usagePage == 1 && d.usage == 2) target = d.target;
  }
  return target && target != &gameWindow;
}

std::uint64_t gameRawMouseRecords() {
  RawInput& r = rawInput();
  std::lock_guard guard(r.lock);
  return r.gameRecords;
}

void settleRawInput() {
  const QorRawInputPort* port = nullptr;
  {
    RawInput& r = rawInput();
    std::lock_guard guard(r.lock);
    port = r.port;
  }
  if (port) port->settle();
}

void resetRawInput() {
  RawInput& r = rawInput();
  std::lock_guard guard(r.lock);
  r.devices.clear();
  r.gameRecords = 0;
  r.refuseOthers = false;
}

void resizeGameWindow(int, int) {}

std::uint32_t simMouseButtons() { return host().input().mouseButtons(); }

int simForegroundClientSize(int* width, int* height) {
  std::uint32_t owner = host().foregroundWindowProcess();
  if (owner == 0) return 0;
  if (owner == currentProcessId()) {
    *width = host().input().clientWidth();
    *height = host().input().clientHeight();
  } else {
    *width = otherProgramWidth;
    *height = otherProgramHeight;
  }
  return 1;
}

void simScreenSize(int virtualDesktop, int* width, int* height) {
  host().input().screenSize(virtualDesktop != 0, *width, *height);
}

int simRegisteredRawInputDevices(QorRawInputDevice* devices, std::uint32_t* count) {
  RawInput& r = rawInput();
  std::lock_guard guard(r.lock);
  auto have = static_cast<std::uint32_t>(r.devices.size());
  if (!devices) {
    *count = have;
    return 0;
  }
  if (*count < have) {
    *count = have;
    return -1;
  }
  std::memcpy(devices, r.devices.data(), have * sizeof(QorRawInputDevice));
  return static_cast<int>(have);
}

int simRegisterRawInputDevice(const QorRawInputDevice* device, std::uint32_t* error) {
  RawInput& r = rawInput();
  std::lock_guard guard(r.lock);
  return registerLocked(r, *device, *error) ? 1 : 0;
}

void simSetRawInputPort(const QorRawInputPort* port) {
  RawInput& r = rawInput();
  std::lock_guard guard(r.lock);
  r.port = port;
}

std::uint32_t simXInputGetState(std::uint32_t user, void* state) {
  PadRecord pad{};
  std::uint32_t result = host().input().xinputState(user, pad);
  std::uint32_t packet = 0;
  std::memcpy(state, &packet, sizeof packet);
  std::memcpy(static_cast<char*>(state) + sizeof packet, &pad, sizeof pad);
  return result;
}

}  // namespace sim
