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

// Copies `length` bytes of the game's memory at `address`, found readable first, to `to`. The
// game's pages are not the editor's: a sanitizer that vets the editor's own reads must not vet
// these, which may land anywhere the process has pages.
void copyGameMemory(void* to, std::uintptr_t address, std::size_t length);

// The calling thread's thread-local-storage pointer array, null when there is none.
void** threadTlsArray();

// Calls the function at `address` with the platform's own calling convention.
std::uintptr_t callFunction(std::uintptr_t address, std::uintptr_t first);
std::uintptr_t callFunction(std::uintptr_t address, std::uintptr_t first, std::uintptr_t second);

// --- the game window and the mouse ------------------------------------------------------------

// The asynchronous state of mouse button `button` (0 left, 1 right): its top bit is set.
bool mouseButtonDown(int button);

// The client size of the foreground window in pixels; false when there is no foreground window or
// its client rectangle can't be read.
bool foregroundClientSize(int& width, int& height);

// The size in pixels of the virtual desktop (all screens) or of the primary screen.
void screenSize(bool virtualDesktop, int& width, int& height);

// What key `vk` types in the calling thread's keyboard layout, as UTF-8, with Shift and with AltGr
// (Ctrl+Alt) as told; empty for a key that types nothing there, a dead key included. False when
// there is no layout to ask, as under the simulated host: the caller has its own table.
bool keyText(int vk, bool shift, bool altGr, std::string& text);

// --- the raw mouse thread ---------------------------------------------------------------------
// One thread of the editor's own with a message queue and a message-only window that receives raw
// mouse input. Handles are opaque: a thread, a window.

// The 16-byte raw input device record: usage page, usage, flags, target window.
struct RawInputDevice {
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
  std::uint32_t flags = 0;
  void* target = nullptr;
};
inline constexpr std::uint32_t rawInputRemove = 0x00000001;
inline constexpr std::uint32_t rawInputSink = 0x00000100;

// What the window procedure hands on of one raw mouse record.
struct RawMouse {
  std::uint16_t flags = 0;        // bit 0 absolute coordinates, bit 1 the virtual desktop
  std::uint16_t buttonFlags = 0;  // 0x0001 left down, 0x0002 left up, 0x0004 right down, ...
  std::int16_t wheelDelta = 0;    // signed, 120 a notch; meaningful with button flag 0x0400
  std::int32_t x = 0;
  std::int32_t y = 0;
};
using RawMouseHandler = void (*)(const RawMouse& record);

// Thread messages: posted with the thread id, no window.
inline constexpr std::uint32_t quitMessage = 0x0012;

using ThreadBody = void (*)();
// Starts `body` on a new thread (default stack, no flags); null when it can't be made.
void* startThread(ThreadBody body, std::uint32_t& threadId);
// Waits at most `milliseconds` until the thread has left the library's code for good, its body
// returned; true when it has. On Windows that is before the thread's exit, which the loader lock
// holds back while a library entry runs: the wait never needs the loader lock, so the library
// entry may wait here and the library may be unmapped once it returned true.
bool waitThread(void* thread, std::uint32_t milliseconds);
// Gives the handle up, whether the thread has ended or not.
void closeThread(void* thread);
// Creates the calling thread's message queue, so messages posted to it from now on are kept.
void createMessageQueue();
// False when the thread has no message queue (not started yet, or ended).
bool postThreadMessage(std::uint32_t threadId, std::uint32_t message);
// Waits for the calling thread's next message. Above 0: a message came; a window's message has
// been dispatched to its window and `threadMessage` is 0, a thread message's id is in
// `threadMessage`. 0: the quit message. Below 0: an error.
int nextMessage(std::uint32_t& threadMessage);

// Registers the window class "QORMapEditorRawMouse" (a class left from an earlier load is fine)
// with the main module and creates a message-only window of the calling thread whose raw mouse
// records go to `handler`. Null and the system's error code when it can't be made.
void* createRawMouseWindow(RawMouseHandler handler, std::uint32_t& error);
// Destroys the window and unregisters the window class.
void destroyRawMouseWindow(void* window);
// The process's raw input registrations; false when they can't be fetched.
bool registeredRawInputDevices(std::vector<RawInputDevice>& devices);
// Registers (or, with rawInputRemove and no target, removes) one device for the process.
bool registerRawInputDevice(const RawInputDevice& device, std::uint32_t& error);

// --- the controller ---------------------------------------------------------------------------

// XInputGetState of xinput1_4.dll (taken if loaded, else loaded), or null. `state` is the 16-byte
// XInput state: a packet number, then the 12-byte gamepad record. 0 when the user is connected.
using XInputGetStateFunction = std::uint32_t (*)(std::uint32_t user, void* state);
XInputGetStateFunction findXInputGetState();

// --- files and folders ----------------------------------------------------------------------
// Paths are UTF-16 with Windows separators; the posix layer turns them into UTF-8 with slashes at
// the system call, so the storage code is the same on both systems.

// Creates one folder level. False when it could not be made, also when it already exists.
bool createFolder(const std::u16string& path);

enum class PathKind { missing, file, folder };
PathKind pathKind(const std::u16string& path);
// The size in bytes of the file at `path` as it is now; 0 when it can't be asked.
std::uint64_t fileSize(const std::u16string& path);

// The names (not paths) of the entries of `folder` that match the wildcard `pattern` ("*", "?",
// letters compared without regard to ASCII case, as Windows does), folders left out, unsorted.
// Empty when the folder can't be searched.
std::vector<std::u16string> findFiles(const std::u16string& folder, const std::u16string& pattern);

// The editor reads only regular files up to this size: its biggest files, maps of a million
// items (about 200 MiB), stay below it, and a file past it is a mistake, never a map to read in
// part. The writers of maps refuse a text past it, so what the editor writes it reads again.
inline constexpr std::uint64_t readLimitBytes = std::uint64_t{256} << 20;  // 256 MiB
// The limit readFile applies: readLimitBytes unless a test set another.
std::uint64_t readLimit();

enum class ReadResult { ok, cannotOpen, notAFile, tooBig, failed };

// The whole file into `bytes`, links followed. Only a regular file of at most readLimit() is
// read: a pipe, a device or a folder is refused without waiting for a writer, and so is a file
// larger than the limit, also one that grows past it while it is read. On anything but ok,
// `bytes` is empty.
ReadResult readFile(const std::u16string& path, std::string& bytes);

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
// For tests of a file the system won't let go (open in another program on Windows): the next
// deleteFile fails and leaves the file where it is.
void failNextDelete();
// For tests of files past the limit without hundreds of megabytes of them: readLimit() is
// `bytes` from now on; readLimitBytes sets it back.
void setReadLimit(std::uint64_t bytes);
// For tests of a file that changes while it is read: the next readFile takes the file to be
// `bytes` long, as when it grew or shrank after its size was asked.
void misjudgeNextFileSize(std::size_t bytes);

}  // namespace os
