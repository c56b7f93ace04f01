#include <dlfcn.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/os.h"
#include "platform/posix/sim_hooks.h"

namespace os {

const QorSimHooks* findSimHooks() {
  auto get = reinterpret_cast<QorSimHooksFunction>(dlsym(RTLD_DEFAULT, "qorSimHooks"));
  const QorSimHooks* found = get ? get() : nullptr;
  return found && found->size >= sizeof(QorSimHooks) ? found : nullptr;
}

namespace {

const QorSimHooks* hooks() {
  static const QorSimHooks* table = findSimHooks();
  return table;
}

std::int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A Windows module name "Name.dll" is the shared object "libName.so" here.
std::string sharedObjectName(const char16_t* moduleName) {
  std::string name = toUtf8(moduleName);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) {
    name = "lib" + name.substr(0, name.size() - 4) + ".so";
  }
  return name;
}

}  // namespace

std::int64_t performanceCounter() {
  if (const QorSimHooks* h = hooks()) return h->performanceCounter();
  return monotonicNanoseconds();
}

std::int64_t performanceFrequency() {
  if (const QorSimHooks* h = hooks()) return h->performanceFrequency;
  return 1000000000;
}

std::uint32_t tickCount() {
  if (const QorSimHooks* h = hooks()) return h->tickCount();
  return static_cast<std::uint32_t>(monotonicNanoseconds() / 1000000);
}

std::uint32_t foregroundWindowProcess() {
  if (const QorSimHooks* h = hooks()) return h->foregroundWindowProcess();
  return currentProcessId();
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(getpid()); }

// POSIX loaders send no thread notifications to begin with.
void disableThreadNotifications(void*) {}

std::u16string modulePath(void* module) {
  // glibc's handles are link maps, but dlinfo reads through any pointer: look the handle up among
  // the loaded objects first, so a handle no loader gave yields nothing, as on Windows.
  link_map* map = nullptr;
  void* self = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
  if (!module || !self || dlinfo(self, RTLD_DI_LINKMAP, &map) != 0) map = nullptr;
  if (self) dlclose(self);
  while (map && map->l_prev) map = map->l_prev;
  while (map && static_cast<void*>(map) != module) map = map->l_next;
  if (!map || !map->l_name) return {};
  return toUtf16(map->l_name);
}

void* findExport(const char16_t* moduleName, const char* name) {
  void* module = dlopen(sharedObjectName(moduleName).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!module) return nullptr;
  void* symbol = dlsym(module, name);
  dlclose(module);  // only drops the reference RTLD_NOLOAD added
  return symbol;
}

}  // namespace os
