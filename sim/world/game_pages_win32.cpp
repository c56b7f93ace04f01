#include <windows.h>

#include <cstdio>
#include <cstring>

#include "world/game_pages.h"

namespace sim::pages {
namespace {

DWORD protection(Access access) {
  switch (access) {
    case Access::none:
      return PAGE_NOACCESS;
    case Access::read:
      return PAGE_READONLY;
    case Access::readWrite:
      return PAGE_READWRITE;
    case Access::readExecute:
      return PAGE_EXECUTE_READ;
  }
  return PAGE_NOACCESS;
}

// The loader writes into every thread's TLS array when a module with TLS data loads; holding its
// lock keeps it from writing into the array being replaced.
class LoaderLock {
 public:
  LoaderLock() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    lock_ =
        reinterpret_cast<Lock>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrLockLoaderLock")));
    unlock_ = reinterpret_cast<Unlock>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrUnlockLoaderLock")));
    if (lock_ && unlock_) locked_ = lock_(0, nullptr, &cookie_) >= 0;
  }
  ~LoaderLock() {
    if (locked_) unlock_(0, cookie_);
  }
  LoaderLock(const LoaderLock&) = delete;
  LoaderLock& operator=(const LoaderLock&) = delete;

 private:
  using Lock = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
  using Unlock = LONG(NTAPI*)(ULONG, ULONG_PTR);
  Lock lock_ = nullptr;
  Unlock unlock_ = nullptr;
  ULONG_PTR cookie_ = 0;
  bool locked_ = false;
};

// The thread environment block points at itself at gs:0x30 and keeps the TLS array at 0x58.
// Read by hand: the compiler's intrinsic trips its own bounds warning on a fixed offset.
LONG WINAPI crashed(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  std::fprintf(stderr, "simulated game: exception 0x%08lx at %p", record->ExceptionCode,
               record->ExceptionAddress);
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    std::fprintf(stderr, " %s 0x%llx", record->ExceptionInformation[0] ? "writing" : "reading",
                 static_cast<unsigned long long>(record->ExceptionInformation[1]));
  }
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

void*** tebTlsArray() {
  std::uint8_t* teb = nullptr;
  asm("movq %%gs:0x30, %0" : "=r"(teb));
  return reinterpret_cast<void***>(teb + 0x58);
}

}  // namespace

std::uintptr_t reserve(std::size_t bytes) {
  return reinterpret_cast<std::uintptr_t>(VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS));
}

void protect(std::uintptr_t at, std::size_t bytes, Access access) {
  void* address = reinterpret_cast<void*>(at);
  VirtualAlloc(address, bytes, MEM_COMMIT, PAGE_READWRITE);
  DWORD old = 0;
  VirtualProtect(address, bytes, protection(access), &old);
}

void release(std::uintptr_t at, std::size_t) {
  VirtualFree(reinterpret_cast<void*>(at), 0, MEM_RELEASE);
}

// Microsoft x64: the third argument travels in r8.
void writeThunk(std::uint8_t* at, const void* target, const void* context) {
  std::memset(at, 0xcc, thunkBytes);
  const std::uint8_t code[] = {0x49, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0,  // movabs r8, context
                               0x48, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0,  // movabs rax, target
                               0xff, 0xe0};                         // jmp rax
  std::memcpy(at, code, sizeof code);
  std::memcpy(at + 2, &context, 8);
  std::memcpy(at + 12, &target, 8);
  FlushInstructionCache(GetCurrentProcess(), at, thunkBytes);
}

void catchFaults() { SetUnhandledExceptionFilter(crashed); }

// The array comes from the process heap (the loader's own allocation), so its length is the heap
// block's. A shorter one is replaced by a longer copy from the same heap, which the loader frees
// at thread exit as it would its own. The old one is left alone: the loader, too, never frees an
// array another reader may still hold.
void** adoptTlsArray(void**, int slots) {
  LoaderLock lock;
  void*** teb = tebTlsArray();
  void** array = *teb;
  if (!array) return nullptr;
  HANDLE heap = GetProcessHeap();
  SIZE_T bytes = HeapSize(heap, 0, array);
  if (bytes == static_cast<SIZE_T>(-1)) return nullptr;
  SIZE_T wanted = static_cast<SIZE_T>(slots) * sizeof(void*);
  if (bytes >= wanted) return array;
  auto* grown = static_cast<void**>(HeapAlloc(heap, HEAP_ZERO_MEMORY, wanted));
  if (!grown) return nullptr;
  std::memcpy(grown, array, bytes);
  *teb = grown;
  return grown;
}

void releaseTlsArray(void**) {}

}  // namespace sim::pages
