#pragma once
// qor-sim's pictures on Linux: the sandbox's renderer behind the scenario's picture hooks.

#include <string>

namespace sim {

// Installs the hooks; `folder` is where `screenshot` writes (empty: the game folder). The font is
// loaded at the first picture, so a script without pictures never needs it.
void installSandboxPictures(const std::string& folder);

}  // namespace sim
