#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os.h"
#include "platform/posix/sim_hooks.h"

namespace os {
namespace {

constexpr std::uintptr_t page = 4096;

enum class Answer { yes, no, cannotAsk };

// Reads one byte of each of `count` pages from `first` through the kernel, from this process
// into itself: a page that is unmapped or carries no read access fails the call instead of
// faulting. Asked afresh each time, so no answer outlives a page the game has since unmapped.
Answer kernelReads(std::uintptr_t first, std::uintptr_t count) {
  constexpr std::size_t batch = 64;
  char sink[batch];
  iovec remote[batch];
  const pid_t self = getpid();
  while (count > 0) {
    std::size_t n = count < batch ? static_cast<std::size_t>(count) : batch;
    for (std::size_t i = 0; i < n; ++i) {
      remote[i] = iovec{reinterpret_cast<void*>(first + i * page), 1};
    }
    iovec local{sink, n};
    ssize_t got = process_vm_readv(self, &local, 1, remote, n, 0);
    if (got < 0 && (errno == ENOSYS || errno == EPERM)) return Answer::cannotAsk;
    if (got != static_cast<ssize_t>(n)) return Answer::no;
    first += n * page;
    count -= n;
  }
  return Answer::yes;
}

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

// For a kernel that refuses the read above (a sandbox's system call filter): every page from
// `want` to `end` must lie in a readable mapping. Slow, but as fresh as the other.
bool mapsSayReadable(std::uintptr_t want, std::uintptr_t end) {
  std::string maps = readMaps();
  const char* cursor = maps.c_str();
  // Walk the sorted mappings.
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

const QorSimHooks* simHooks() {
  static const QorSimHooks* table = findSimHooks();
  return table;
}

}  // namespace

bool readable(std::uintptr_t address, std::size_t length) {
  if (address < 0x10000) return false;
  std::uintptr_t end = address + length;
  if (end < address) return false;
  std::uintptr_t first = address & ~(page - 1);
  if (length == 0) end = first + 1;
  std::uintptr_t pages = (end - first - 1) / page + 1;
  switch (kernelReads(first, pages)) {
    case Answer::yes:
      return true;
    case Answer::no:
      return false;
    case Answer::cannotAsk:
      break;
  }
  return mapsSayReadable(first, end);
}

// Through volatile reads, so the copy is neither a call to memcpy (which the address sanitizer
// intercepts) nor loads it instruments: whole aligned words where it can, bytes elsewhere.
__attribute__((no_sanitize("address"))) void copyGameMemory(void* to, std::uintptr_t address,
                                                             std::size_t length) {
  auto* out = static_cast<unsigned char*>(to);
  std::size_t i = 0;
  if (address % alignof(std::uint64_t) == 0) {
    for (; i + sizeof(std::uint64_t) <= length; i += sizeof(std::uint64_t)) {
      std::uint64_t word = *reinterpret_cast<const volatile std::uint64_t*>(address + i);
      std::memcpy(out + i, &word, sizeof word);
    }
  }
  for (; i < length; ++i) out[i] = *reinterpret_cast<const volatile unsigned char*>(address + i);
}

void** threadTlsArray() {
  const QorSimHooks* hooks = simHooks();
  return hooks ? hooks->threadTlsArray() : nullptr;
}

}  // namespace os
