#pragma once
// The operating-system services the editor uses, one small function each. win32/ implements them
// with the Windows API; posix/ with POSIX calls and, where Windows has no POSIX twin, through the
// hook table the simulated host fills.

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// The high-resolution counter and its ticks per second.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

// Milliseconds since an arbitrary start, wrapping at 2^32.
std::uint32_t tickCount();

// Process id of the window that has the focus, 0 when no window has it.
std::uint32_t foregroundWindowProcess();
std::uint32_t currentProcessId();

// Stops thread attach and detach notifications to the library entry of `module`.
void disableThreadNotifications(void* module);

// The full path of the loaded module `module` (the plug-in itself), empty when it can't be had.
std::u16string modulePath(void* module);

// The export `name` of the already loaded module `moduleName` (a Windows file name such as
// u"Trovanel.dll"), or null when that module isn't loaded or lacks the export. Never loads it.
void* findExport(const char16_t* moduleName, const char* name);

// Whether every byte of [address, address + length) can be read: false below 0x10000, on
// overflow, and for any page that is not committed, carries no access or a guard, or is not
// readable. Asked before every read of the game's memory.
bool readable(std::uintptr_t address, std::size_t length);

// The calling thread's thread-local-storage pointer array, null when there is none.
void** threadTlsArray();

// Calls the function at `address` with the platform's own calling convention.
std::uintptr_t callFunction(std::uintptr_t address, std::uintptr_t first);
std::uintptr_t callFunction(std::uintptr_t address, std::uintptr_t first, std::uintptr_t second);

}  // namespace os
