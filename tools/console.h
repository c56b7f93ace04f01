#pragma once
// What qor-tool needs of the system around it, one file per system: console_posix.cpp and
// console_win32.cpp.

#include <string>

namespace qortool {

// Makes stdout and stderr write bytes as they are (Windows would turn each line feed into a
// carriage return and line feed) and, on Windows, replaces argv by the wide command line in UTF-8,
// so a file name in any script reaches the tool whole. Call first thing in main.
void startConsole(int& argc, char**& argv);

// The system's words for why the file call just made failed, such as "No such file or
// directory": asked right after the os:: call that failed, before anything else can change them.
std::string lastSystemError();

}  // namespace qortool
