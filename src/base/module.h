#pragma once
// The plug-in's own module, as the loader named it at attach: the host knows the plug-in's scripts
// by it, and the data folder lies beside its file.

namespace qor {

// Null before attach and after detach.
void* pluginModule();
void setPluginModule(void* module);
// Back to null, as before attach.
void resetModule();

}  // namespace qor
