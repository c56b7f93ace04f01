/*
 * Turns a model name into its 64-bit key, the same for any ASCII letter case. The name is folded
 * eight bytes at a time as it is hashed, so no lower-case copy is built. Two running halves take
 * in 16-byte blocks, then the tail, then the length.
 */
#include "storage/model_key.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "storage/files.h"

namespace qor {
namespace {

static_assert(std::endian::native == std::endian::little,
              "keys hash the name's bytes as little-endian words");

constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL;
constexpr std::uint64_t c2 = 0x4cf5ad432745937fULL;

// r must stay within 1 to 63, since a shift by 64 is undefined.
constexpr std::uint64_t rotateLeft(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

constexpr std::uint64_t mix(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

// The first `count` bytes (at most 8) folded, as a little-endian word.
std::uint64_t folded(const char* bytes, std::size_t count) {
  if (count == 8) {
    std::uint64_t whole;
    std::memcpy(&whole, bytes, 8);  // both targets are little-endian
    return foldAsciiWord(whole);
  }
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Unsigned first, or a UTF-8 byte from 0x80 up would sign-extend over the higher bytes.
    auto c = static_cast<unsigned char>(foldAscii(bytes[i]));
    word |= std::uint64_t{c} << (8 * i);
  }
  return word;
}

}  // namespace

ModelKey modelKeyOf(std::string_view name) {
  if (name.empty()) return 0;
  const std::size_t length = name.size();
  std::uint64_t h1 = 0, h2 = 0;
  std::size_t at = 0;
  for (; at + 16 <= length; at += 16) {
    std::uint64_t k1 = folded(name.data() + at, 8);
    std::uint64_t k2 = folded(name.data() + at + 8, 8);
    h1 ^= rotateLeft(k1 * c1, 31) * c2;
    h1 = rotateLeft(h1, 27) + h2;
    h1 = h1 * 5 + 0x52dce729;
    h2 ^= rotateLeft(k2 * c2, 33) * c1;
    h2 = rotateLeft(h2, 31) + h1;
    h2 = h2 * 5 + 0x38495ab5;
  }
  std::size_t rest = length - at;
  // A 13-byte tail puts bytes 8 to 12 into k2 and the first eight into k1.
  if (rest > 8) {
    std::uint64_t k2 = folded(name.data() + at + 8, rest - 8);
    h2 ^= rotateLeft(k2 * c2, 33) * c1;
  }
  if (rest > 0) {
    std::uint64_t k1 = folded(name.data() + at, rest < 8 ? rest : 8);
    h1 ^= rotateLeft(k1 * c1, 31) * c2;
  }
  // Short words are zero-padded, so the length tells apart names differing only in trailing zero
  // bytes.
  h1 ^= length;
  h2 ^= length;
  h1 += h2;
  h2 += h1;
  h1 = mix(h1);
  h2 = mix(h2);
  h1 += h2;
  return h1;
}

}  // namespace qor
