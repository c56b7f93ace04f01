#include "base/log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/host.h"
#include "platform/os.h"

namespace qor {
namespace {

constexpr char logPrefix[] = "[QOR] ";
constexpr char screenPrefix[] = "QOR Map Editor: ";

// vsnprintf always terminates, so a longer message is cut to size - 1 bytes.
template <std::size_t size>
void formatInto(char (&buffer)[size], const char* format, std::va_list args) {
  std::vsnprintf(buffer, size, format, args);
}

void deliver(const char* message, bool onScreen) {
  std::string line = logPrefix;
  line += message;
  logLine(line.c_str());
  if (onScreen) {
    std::string shown = screenPrefix;
    shown += message;
    showNotification(shown.c_str());
  }
}

}  // namespace

void log(const char* format, ...) {
  char buffer[2048];
  std::va_list args;
  va_start(args, format);
  formatInto(buffer, format, args);
  va_end(args);
  deliver(buffer, false);
}

void notify(const char* format, ...) {
  char buffer[1024];
  std::va_list args;
  va_start(args, format);
  formatInto(buffer, format, args);
  va_end(args);
  deliver(buffer, true);
}

std::string formatText(const char* format, ...) {
  char buffer[2048];
  std::va_list args;
  va_start(args, format);
  formatInto(buffer, format, args);
  va_end(args);
  return buffer;
}

double clockSeconds() {
  // The frequency is asked each time, not kept: one cheap read, and no state to reset.
  double reciprocal = 1.0 / static_cast<double>(os::performanceFrequency());
  return static_cast<double>(os::performanceCounter()) * reciprocal;
}

bool gameIsForeground() {
  std::uint32_t owner = os::foregroundWindowProcess();
  return owner != 0 && owner == os::currentProcessId();
}

}  // namespace qor
