#pragma once

#include <string>
#include <string_view>

namespace qortool {

// The whole of `file` as the editor reads files. When it can't be had, one line on stderr,
// "qor-tool: couldn't read FILE: REASON", with the system's reason, and false. An empty file is
// read (as no bytes): whether that is an error is the command's to say.
bool readInputFile(std::string_view file, std::string& bytes);

// The line above for a reason the command found itself.
void cannotRead(std::string_view what, const std::string& reason);

}  // namespace qortool
