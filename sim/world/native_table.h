#pragma once
// The game's natives as the simulated world answers them: every hash the editor may call, with the
// number of 64-bit words it takes and what it does.

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/game_types.h"

namespace sim {

class World;

// One call as the host collected it. Reading a word past the count is a fault of the table.
struct NativeCall {
  std::uint64_t hash = 0;
  const std::uint64_t* words = nullptr;
  int count = 0;
  std::uint64_t* result = nullptr;  // 32 bytes, zeroed before the call

  std::uint64_t word(int i) const { return words[i]; }
  std::int32_t integer(int i) const { return static_cast<std::int32_t>(words[i]); }
  bool flag(int i) const { return static_cast<std::uint32_t>(words[i]) != 0; }
  float real(int i) const { return std::bit_cast<float>(static_cast<std::uint32_t>(words[i])); }
  EntityHandle entity(int i) const { return EntityHandle{words[i], words[i + 1]}; }
  Vec4 vector(int i) const {
    Vec4 v;
    std::memcpy(static_cast<void*>(&v.x), &words[i], 8);
    std::memcpy(static_cast<void*>(&v.z), &words[i + 1], 8);
    return v;
  }
  template <typename T>
  T* address(int i) const {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(words[i]));
  }
  template <typename T>
  void answer(const T& value) {
    static_assert(sizeof(T) <= 32);
    std::memcpy(result, static_cast<const void*>(&value), sizeof value);
  }
};

using NativeHandler = void (*)(World& world, NativeCall& call);

struct NativeInfo {
  std::uint64_t hash;
  const char* name;
  int words;
  NativeHandler handler;  // null: the simulated game doesn't do this one yet
};

// The entry for `hash`, or null for a hash the game doesn't have.
const NativeInfo* findNative(std::uint64_t hash);
int nativeTableSize();
const NativeInfo& nativeAt(int index);

}  // namespace sim
