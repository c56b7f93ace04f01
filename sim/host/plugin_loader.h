#pragma once
// Loads the plug-in the way the host does: opens the library, and its entry runs with attach; on
// unload the entry runs with detach and the library is closed. On Windows the system loader calls
// DllMain itself; on Linux this calls the plug-in's DllMain export the same way.

#include <memory>
#include <string>

namespace sim {

class PluginLoader {
 public:
  static std::unique_ptr<PluginLoader> load(const std::string& file, std::string& error);
  virtual ~PluginLoader() = default;
  // The module handle the plug-in registers its scripts with.
  virtual void* module() const = 0;
  // Runs the entry with detach and closes the library; the loader is spent afterwards.
  virtual void detach() = 0;
};

}  // namespace sim
