#include <windows.h>
#include <intrin.h>

#include <cstring>

#include "platform/os.h"

namespace os {

bool readable(std::uintptr_t address, std::size_t length) {
  if (address < 0x10000) return false;
  std::uintptr_t end = address + length;
  if (end < address) return false;
  constexpr std::uintptr_t page = 4096;
  constexpr DWORD readableProtections = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                        PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                        PAGE_EXECUTE_WRITECOPY;
  std::uintptr_t last = length == 0 ? address : end - 1;
  for (std::uintptr_t at = address & ~(page - 1); at <= last; at += page) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) == 0) return false;
    if (info.State != MEM_COMMIT) return false;
    if (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) return false;
    if (!(info.Protect & readableProtections)) return false;
    if (at + page < at) break;  // the last page of the address space
  }
  return true;
}

void copyGameMemory(void* to, std::uintptr_t address, std::size_t length) {
  std::memcpy(to, reinterpret_cast<const void*>(address), length);
}

// The thread environment block keeps the TLS pointer array at 0x58.
// GCC 12 takes the gs-relative read for an access past a zero-length array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void** threadTlsArray() { return reinterpret_cast<void**>(__readgsqword(0x58)); }
#pragma GCC diagnostic pop

}  // namespace os
