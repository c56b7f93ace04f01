#pragma once
// The two calls that carry every message, and the small runtime helpers many subsystems share.

#include <string>

// gnu_printf: the mingw-w64 runtime formats as C99 does (%zu, %llX), though GCC assumes the
// Microsoft forms there by default.
#define QOR_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))

namespace qor {

// Writes "[QOR] " and the message (cut to 2047 bytes) to the host log.
void log(const char* format, ...) QOR_PRINTF(1, 2);

// Writes "[QOR] " and the message (cut to 1023 bytes) to the host log, then shows
// "QOR Map Editor: " and the same message on screen.
void notify(const char* format, ...) QOR_PRINTF(1, 2);

// printf-style formatting, cut to 2047 bytes.
std::string formatText(const char* format, ...) QOR_PRINTF(1, 2);

// Seconds from the performance counter; only differences mean anything.
double clockSeconds();

// Whether the window that has the focus belongs to this process.
bool gameIsForeground();

}  // namespace qor
