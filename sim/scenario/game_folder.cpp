#include "scenario/game_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/platform.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr char dataFolderName[] = "QORMapEditor";

// UTF-8 both ways, so names outside the system's narrow code page survive on Windows too.
fs::path pathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string textOf(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

// The build names the file (QOR_PLUGIN_FILE_NAME) and its folder (QOR_PLUGIN_FOLDER), so these
// never drift from the target.
const char* pluginFileName() { return QOR_PLUGIN_FILE_NAME; }

std::string builtPluginFile() {
  fs::path file = pathOf(executableFolder()) / pathOf(QOR_PLUGIN_FOLDER) / pluginFileName();
  return textOf(file.lexically_normal());
}

std::string prepareGameFolder(const std::string& folder, std::string& error) {
  fs::path build = pathOf(executableFolder());
  fs::path game = pathOf(folder);
  fs::path source = pathOf(builtPluginFile());
  fs::path plugin = game / pluginFileName();
  std::error_code fault;

  if (!fs::is_regular_file(source, fault)) {
    error = "no plug-in in the build's plug-in folder: " + textOf(source);
    return "";
  }
  fs::create_directories(game, fault);
  if (fault) {
    error = "cannot make the game folder " + textOf(game) + ": " + fault.message();
    return "";
  }

  auto built = fs::last_write_time(source, fault);
  bool fresh = false;
  if (!fault && fs::exists(plugin, fault)) {
    auto have = fs::last_write_time(plugin, fault);
    fresh = !fault && have >= built;
  }
  if (!fresh) {
    // The old copy goes first: mingw's copy_file refuses to replace a file, even when told to.
    fs::remove(plugin, fault);
    if (!fault) fs::copy_file(source, plugin, fault);
    // The copy keeps the build's time, so a later build is the newer one and a copy put in place
    // by hand after it is left alone.
    if (!fault) fs::last_write_time(plugin, built, fault);
    if (fault) {
      error = "cannot copy the plug-in to " + textOf(plugin) + ": " + fault.message();
      return "";
    }
  }

  fs::path data = game / dataFolderName;
  if (!fs::exists(data, fault)) {
    fs::copy(build / dataFolderName, data, fs::copy_options::recursive, fault);
    if (fault) {
      error = "cannot copy the data folder to " + textOf(data) + ": " + fault.message();
      return "";
    }
  }
  return textOf(plugin);
}

std::string installedPlugin(const std::string& folder, std::string& error) {
  fs::path plugin = pathOf(folder) / pluginFileName();
  std::error_code fault;
  if (!fs::is_regular_file(plugin, fault)) {
    error = std::string("no ") + pluginFileName() + " installed in the game folder " + folder;
    return "";
  }
  return textOf(plugin);
}

bool writeGameFile(const std::string& folder, const std::string& path, const std::string& text) {
  fs::path where = pathOf(folder) / pathOf(path);
  std::error_code fault;
  fs::create_directories(where.parent_path(), fault);
  if (fault) return false;
  std::ofstream out(where, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

bool readGameFile(const std::string& folder, const std::string& path, std::string& text) {
  fs::path where = pathOf(folder) / pathOf(path);
  std::error_code fault;
  if (!fs::is_regular_file(where, fault)) return false;
  std::ifstream in(where, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

bool gameFileExists(const std::string& folder, const std::string& path) {
  std::error_code fault;
  return fs::exists(pathOf(folder) / pathOf(path), fault);
}

}  // namespace sim
