/*
 * The Linux side of the host's machine services: the virtual clock, the process id, the
 * executable's folder, loading the plug-in and the hook table it reads the simulated machine
 * through. Loading opens the library, finds DllMain and calls it with attach; detach calls it
 * again and then closes the library. The clock hooks lead back to the current host's own clock, so
 * the plug-in and the host share one time.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "host/host.h"
#include "host/input_posix.h"
#include "host/platform.h"
#include "host/plugin_loader.h"
#include "platform/posix/sim_hooks.h"

namespace sim {

HostClock::HostClock() = default;

// Nothing sleeps here. Ordinary frames last 166,666, 166,667 and 166,667 ticks in turn, so three
// make exactly 500,000; a stall of 0 leaves the clock where it was.
void HostClock::advance(std::int64_t stallTicks) { ticks_ = nextVirtual(stallTicks); }

// There is no real-time pacing here: the clock stays virtual.
void setRealTimePacing(bool) {}
bool realTimePacing() { return false; }

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(getpid()); }

void showGameWindow(Host::Focus) {}

std::string executableFolder() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable link the working directory stands in, still with its trailing separator.
  if (error) return "./";
  return path.parent_path().string() + "/";
}

namespace {

using EntryFunction = int (*)(void* module, unsigned reason, void* reserved);

class PosixPluginLoader final : public PluginLoader {
 public:
  PosixPluginLoader(void* library, EntryFunction entry) : library_(library), entry_(entry) {}
  void* module() const override { return library_; }
  void detach() override {
    if (!library_) return;
    // The entry's code is gone after dlclose, so it has to run first; the null handle then makes a
    // second detach do nothing.
    entry_(library_, 0, nullptr);
    dlclose(library_);
    library_ = nullptr;
  }

 private:
  void* library_;
  EntryFunction entry_;
};

// host() is asked anew on each call, so a host replaced by resetHost is picked up without a new
// table.
std::int64_t simPerformanceCounter() { return host().clockTicks(); }
std::uint32_t simTickCount() { return host().tickCount(); }
std::uint32_t simForegroundWindowProcess() { return host().foregroundWindowProcess(); }

// The game thread's TLS array lives in the simulated game; other threads have none.
thread_local void** simTlsArray = nullptr;
void** simThreadTlsArray() { return simTlsArray; }

// Filled by position: the order must follow the fields of QorSimHooks.
const QorSimHooks hooks = {
    sizeof(QorSimHooks), simPerformanceCounter, clockFrequency, simTickCount,
    simForegroundWindowProcess, simThreadTlsArray, simMouseButtons, simForegroundClientSize,
    simScreenSize, simRegisteredRawInputDevices, simRegisterRawInputDevice, simSetRawInputPort,
    simXInputGetState,
};

}  // namespace

void setThreadTlsArray(void** array) { simTlsArray = array; }

std::unique_ptr<PluginLoader> PluginLoader::load(const std::string& file, std::string& error) {
  // RTLD_NOW makes an unresolved function fail here, with a reason, instead of at its first call
  // in the middle of a run.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror clears the message as it returns it, so it is read once and kept.
    const char* reason = dlerror();
    error = reason ? reason : "dlopen failed";
    return nullptr;
  }
  auto entry = reinterpret_cast<EntryFunction>(dlsym(library, "DllMain"));
  if (!entry) {
    error = file + " has no DllMain";
    dlclose(library);
    return nullptr;
  }
  auto loader = std::make_unique<PosixPluginLoader>(library, entry);
  // dlopen knows nothing of DllMain, so attach (1) is called by hand.
  entry(library, 1, nullptr);
  return loader;
}

}  // namespace sim

// The posix build of the plug-in finds the simulated machine through this.
extern "C" __attribute__((visibility("default"))) const QorSimHooks* qorSimHooks() {
  return &sim::hooks;
}
