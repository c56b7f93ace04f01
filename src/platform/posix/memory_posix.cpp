#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os.h"
#include "platform/posix/sim_hooks.h"

namespace os {
namespace {

// The process's mappings as the kernel lists them: "start-end perms ...", sorted by address.
std::string readMaps() {
  std::string text;
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

const QorSimHooks* simHooks() {
  static const QorSimHooks* table = findSimHooks();
  return table;
}

}  // namespace

bool readable(std::uintptr_t address, std::size_t length) {
  if (address < 0x10000) return false;
  std::uintptr_t end = address + length;
  if (end < address) return false;
  constexpr std::uintptr_t page = 4096;
  std::uintptr_t want = address & ~(page - 1);
  if (length == 0) end = want + 1;
  std::string maps = readMaps();
  const char* cursor = maps.c_str();
  // Walk the sorted mappings; every page from `want` to `end` must lie in a readable one.
  while (*cursor && want < end) {
    char* after = nullptr;
    std::uintptr_t start = std::strtoull(cursor, &after, 16);
    if (*after != '-') return false;
    std::uintptr_t stop = std::strtoull(after + 1, &after, 16);
    bool canRead = after[0] == ' ' && after[1] == 'r';
    if (stop > want) {
      if (start > want || !canRead) return false;
      want = stop;
    }
    while (*cursor && *cursor != '\n') ++cursor;
    if (*cursor) ++cursor;
  }
  return want >= end;
}

void** threadTlsArray() {
  const QorSimHooks* hooks = simHooks();
  return hooks ? hooks->threadTlsArray() : nullptr;
}

}  // namespace os
