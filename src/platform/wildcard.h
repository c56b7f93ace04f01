#pragma once

#include <string_view>

namespace os {

// The file-name wildcard rule both platforms' folder searches keep: '*' any run, '?' one unit,
// ASCII letters without regard to case.
bool wildcardMatch(std::u16string_view name, std::u16string_view pattern);

}  // namespace os
