#include <cerrno>
#include <cstring>

#include "console.h"

namespace qortool {

// Arguments and output are bytes already.
void startConsole(int&, char**&) {}

std::string lastSystemError() { return std::strerror(errno); }

}  // namespace qortool
