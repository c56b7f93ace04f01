#pragma once
// The data folder beside the plug-in, and the file and text helpers all of storage shares. Text is
// UTF-8 inside the editor; paths are UTF-16.

#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The plug-in's folder + "QORMapEditor\", its "Maps\" and that folder's "Autoload\". Each is
// computed once, on first use, and created right then (a failure is ignored).
const std::u16string& dataFolder();
const std::u16string& mapsFolder();
const std::u16string& autoloadFolder();

// The data folder for a plug-in file at `modulePath`: its folder (cut after the last backslash
// or slash) + "QORMapEditor\"; just "QORMapEditor\" when the path holds no separator.
std::u16string dataFolderFor(std::u16string_view modulePath);

// The path can be read and is not a folder.
bool fileExists(const std::u16string& path);

// Names (UTF-8, with extension) of the files in `folder` matching `pattern`, sorted by lessNoCase.
std::vector<std::string> listFiles(const std::u16string& folder, const std::u16string& pattern);

// The file's lines: a leading byte order mark skipped, one carriage return before each line feed
// dropped, empty lines kept, a last line without its line feed kept. Missing file: no lines.
std::vector<std::string> readLines(const std::u16string& path);

// Writes path + ".tmp" and moves it over `path`, so the target is either the old file or the
// whole new one. False when the temporary file can't be written or moved.
bool safeWrite(const std::u16string& path, std::string_view bytes);

std::vector<std::string> splitText(std::string_view text, char separator);
std::string trimText(std::string_view text);
std::string toLowerAscii(std::string_view text);
bool lessNoCase(std::string_view a, std::string_view b);

std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

}  // namespace qor
