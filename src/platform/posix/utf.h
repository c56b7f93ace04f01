#pragma once
// UTF-8 and UTF-16 conversion for the posix layer, giving what Windows gives: ill-formed input
// becomes U+FFFD, one per maximal ill-formed subsequence.

#include <string>
#include <string_view>

namespace os {

std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

}  // namespace os
