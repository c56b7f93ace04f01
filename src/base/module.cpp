#include "base/module.h"

namespace qor {
namespace {

// Set at attach, cleared at detach.
struct ModuleState {
  void* module = nullptr;
};
ModuleState state;

}  // namespace

void* pluginModule() { return state.module; }
void setPluginModule(void* module) { state.module = module; }
void resetModule() { state = ModuleState{}; }

}  // namespace qor
