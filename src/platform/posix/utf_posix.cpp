/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Each direction decodes a value from
 * its input, puts U+FFFD in place of what it can't decode, and has an append helper encode the
 * result. The helpers check nothing, so the decoding loops must pass them only valid code points.
 * Neither direction reports an error or stops early.
 */
#include "platform/os.h"

#include <cstdint>

namespace os {
namespace {

constexpr char32_t replacement = 0xFFFD;

// A surrogate given here would be encoded as three bytes like any other value, so toUtf8 replaces
// lone ones first. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // Taking off 0x10000 leaves 20 bits, ten for each half: U+1F600 leaves 0xF600, which gives
    // 0xD83D and 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        // Only the high half is replaced; the unit after it is read afresh in the next round.
        c = replacement;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = replacement;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  while (i < text.size()) {
    std::uint8_t lead = byte(i);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // Sequence length and the allowed range of the second byte (excludes overlongs, surrogates
    // and code points above U+10FFFF).
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // A stray continuation byte, C0, C1 or anything from F5 up can't start a sequence.
      appendUtf16(out, replacement);
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j < static_cast<std::size_t>(length); ++j) {
      if (i + j >= text.size()) break;
      std::uint8_t next = byte(i + j);
      std::uint8_t lo = j == 1 ? low : 0x80, hi = j == 1 ? high : 0xBF;
      if (next < lo || next > hi) break;
      c = (c << 6) | (next & 0x3F);
    }
    if (j == static_cast<std::size_t>(length)) {
      appendUtf16(out, c);
    } else {
      appendUtf16(out, replacement);
    }
    // The byte that broke the sequence isn't counted in j, so it is read again as a lead: E2 82 41
    // gives U+FFFD, then "A". As j starts at 1, the loop always advances.
    i += j;
  }
  return out;
}

}  // namespace os
