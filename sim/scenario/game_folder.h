#pragma once
// A game folder as players have it: the plug-in and its data folder side by side, filled from the
// build the running executable belongs to: the plug-in from its plugin/ folder, the simulated
// game's sample data folder from beside the executable.

#include <string>

namespace sim {

// The plug-in's file name on this system (QORMapEditor.so, QORMapEditor.asi).
const char* pluginFileName();

// The build's own plug-in file (UTF-8), in the build's plugin/ folder.
std::string builtPluginFile();

// Makes `folder` (UTF-8) a game folder and returns the plug-in's path in it, or "" and `error`.
// The plug-in is copied when missing or when the build's copy is newer; the data folder only when
// missing, because it holds the player's maps.
std::string prepareGameFolder(const std::string& folder, std::string& error);

// The plug-in's path in `folder` (UTF-8), a game folder as a player installed it, which is taken
// as it is: nothing of the build is copied in, whatever the files' times. "" and `error` when the
// plug-in is not there.
std::string installedPlugin(const std::string& folder, std::string& error);

// Writes `text` to `path` (relative, UTF-8) inside `folder`, making the folders on the way.
bool writeGameFile(const std::string& folder, const std::string& path, const std::string& text);

// The whole of the file at `path` inside `folder`; false when it is missing or unreadable.
bool readGameFile(const std::string& folder, const std::string& path, std::string& text);
// Something, a file or a folder, is at `path` inside `folder`.
bool gameFileExists(const std::string& folder, const std::string& path);

}  // namespace sim
