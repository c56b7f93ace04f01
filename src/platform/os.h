#pragma once
// The operating-system services the editor uses, one small function each. win32/ implements them
// with the Windows API; posix/ with POSIX calls and, where Windows has no POSIX twin, through the
// hook table the simulated host fills.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// --- files and folders ----------------------------------------------------------------------
// Paths are UTF-16 with Windows separators; the posix layer turns them into UTF-8 with slashes at
// the system call, so the storage code is the same on both systems.

// Creates one folder level. False when it could not be made, also when it already exists.
bool createFolder(const std::u16string& path);

enum class PathKind { missing, file, folder };
PathKind pathKind(const std::u16string& path);

// The names (not paths) of the entries of `folder` that match the wildcard `pattern` ("*", "?",
// letters compared without regard to ASCII case, as Windows does), folders left out, unsorted.
// Empty when the folder can't be searched.
std::vector<std::u16string> findFiles(const std::u16string& folder, const std::u16string& pattern);

// The whole file. False when it can't be opened or read.
bool readFile(const std::u16string& path, std::string& bytes);

// Creates or truncates the file, writes all bytes in one call, flushes them to the disk and closes
// it. False when any step fails; a file that failed part-way may be left behind for the caller.
bool writeFile(const std::u16string& path, std::string_view bytes);

// Moves `from` onto `to` in one step, replacing an existing `to`.
bool replaceFile(const std::u16string& from, const std::u16string& to);

bool deleteFile(const std::u16string& path);

// The system's UTF-8 conversions: ill-formed input becomes U+FFFD, never an error.
std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

// For tests of what a failing disk does: the next writeFile writes only `bytes` bytes and then
// fails, as a full disk does part-way through a write.
void failNextWriteAfter(std::size_t bytes);

}  // namespace os
