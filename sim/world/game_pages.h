#pragma once
// The machine services behind the game's memory, one implementation per system
// (game_pages_posix.cpp, game_pages_win32.cpp): address space reserved without access and pages
// given access one range at a time, the code that jumps into the simulated game's functions, and
// the calling thread's TLS pointer array.

#include <cstddef>
#include <cstdint>

namespace sim::pages {

constexpr std::size_t pageSize = 4096;

enum class Access { none, read, readWrite, readExecute };

// Reserves `bytes` (a multiple of 64 KiB) with no access, or 0 when the system refuses.
std::uintptr_t reserve(std::size_t bytes);
// Gives the whole pages of [at, at + bytes), inside a reservation, this access. `none` keeps them
// mapped (committed on Windows) but unreadable, which a reader must tell apart from readable.
void protect(std::uintptr_t at, std::size_t bytes, Access access);
void release(std::uintptr_t at, std::size_t bytes);

// Bytes writeThunk needs.
constexpr std::size_t thunkBytes = 32;
// Writes at `at` code that passes the caller's first two arguments on unchanged, adds `context`
// as the third by this system's calling convention and jumps to `target`: so the game's function
// at that place is `target(first, second, context)`. The page must be writable while it is written.
void writeThunk(std::uint8_t* at, const void* target, const void* context);

// The game's crash handler: a fault nobody handles (a read of a page without access, a call into
// trap bytes) ends the process at once, non-zero, with a line on stderr. POSIX signals do that
// already; Windows would otherwise wait for a debugger.
void catchFaults();

// The calling thread's TLS array as the game's code finds it, at least `slots` long, or null when
// none can be had. POSIX threads have no such array: `own` (the world's, `slots` long) is handed
// to the host, which gives it to the plug-in as this thread's. Windows keeps the thread's real one
// (thread environment block, 0x58), grown to `slots` when shorter with every entry kept.
void** adoptTlsArray(void** own, int slots);
// The world no longer keeps anything in `array` (POSIX: the host forgets it).
void releaseTlsArray(void** array);

}  // namespace sim::pages
