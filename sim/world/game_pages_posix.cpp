/*
 * Maps game memory with mmap, where a range from reserve starts without access and must be made
 * writable through protect before writeThunk can fill it, then readExecute before it can run.
 */
#include <sys/mman.h>

#include <cstring>

#include "host/platform.h"
#include "world/game_pages.h"

namespace sim::pages {

std::uintptr_t reserve(std::size_t bytes) {
  void* at = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return at == MAP_FAILED ? 0 : reinterpret_cast<std::uintptr_t>(at);
}

void protect(std::uintptr_t at, std::size_t bytes, Access access) {
  // Indexed by the numeric value of Access, so the order here must follow the enum's.
  static constexpr int modes[] = {PROT_NONE, PROT_READ, PROT_READ | PROT_WRITE,
                                  PROT_READ | PROT_EXEC};
  mprotect(reinterpret_cast<void*>(at), bytes, modes[static_cast<int>(access)]);
}

void release(std::uintptr_t at, std::size_t bytes) { munmap(reinterpret_cast<void*>(at), bytes); }

// System V: the third argument travels in rdx.
void writeThunk(std::uint8_t* at, const void* target, const void* context) {
  // The code takes 22 of the 32 bytes; the rest stay 0xcc, a trap if execution ever strays there.
  std::memset(at, 0xcc, thunkBytes);
  const std::uint8_t code[] = {0x48, 0xba, 0, 0, 0, 0, 0, 0, 0, 0,  // movabs rdx, context
                               0x48, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0,  // movabs rax, target
                               0xff, 0xe0};                         // jmp rax
  std::memcpy(at, code, sizeof code);
  // Each movabs has a two-byte opcode, so the operands start at 2 and 10 + 2 = 12.
  std::memcpy(at + 2, &context, 8);
  std::memcpy(at + 12, &target, 8);
  __builtin___clear_cache(reinterpret_cast<char*>(at), reinterpret_cast<char*>(at + thunkBytes));
}

void catchFaults() {}

void** adoptTlsArray(void** own, int) {
  setThreadTlsArray(own);
  return own;
}

void releaseTlsArray(void**) { setThreadTlsArray(nullptr); }

}  // namespace sim::pages
