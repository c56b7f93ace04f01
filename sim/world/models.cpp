/*
 * Turns model names into 64-bit keys and holds the built-in models that those keys identify. Both
 * sampleModels and the model list reader get keys through gameModelKey, so a name in the table and
 * the same name in a list meet on one key. The table is built once and shared by reference, and
 * nothing here changes it afterwards.
 */
#include "world/models.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace sim {

namespace {

// r has to stay within 1 to 63: at 0 the right shift would be by 64, which C++ leaves undefined.
// The hash passes 27, 31 and 33.
std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Every step can be undone, so different inputs give different outputs and only 0 gives 0. That is
// how the empty name ends with key 0.
std::uint64_t finalMix(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

}  // namespace

ModelKey gameModelKey(std::string_view name) {
  std::string bytes(name);
  // Folds ASCII letters only and ignores the locale, so the bytes of other UTF-8 letters are
  // hashed as they stand.
  for (char& c : bytes) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t length = bytes.size();
  constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL;
  constexpr std::uint64_t c2 = 0x4cf5ad432745937fULL;
  std::uint64_t h1 = 0, h2 = 0;

  const std::size_t blocks = length / 16;
  for (std::size_t i = 0; i < blocks; ++i) {
    std::uint64_t k1, k2;
    std::memcpy(&k1, data + i * 16, 8);
    std::memcpy(&k2, data + i * 16 + 8, 8);
    k1 *= c1;
    k1 = rotl(k1, 31);
    k1 *= c2;
    h1 ^= k1;
    h1 = rotl(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= c2;
    k2 = rotl(k2, 33);
    k2 *= c1;
    h2 ^= k2;
    h2 = rotl(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
  }

  const unsigned char* tail = data + blocks * 16;
  const std::size_t rest = length & 15;
  std::uint64_t k1 = 0, k2 = 0;
  // Gathers the last 0 to 15 bytes, low byte first. prop_crate_01 has 13 bytes and no full block:
  // bytes 8 to 12 go into k2 at shifts 0 to 32, bytes 0 to 7 into k1 at shifts 0 to 56.
  for (std::size_t i = rest; i > 8; --i) k2 ^= std::uint64_t{tail[i - 1]} << ((i - 9) * 8);
  for (std::size_t i = rest < 8 ? rest : 8; i > 0; --i) {
    k1 ^= std::uint64_t{tail[i - 1]} << ((i - 1) * 8);
  }
  if (rest > 8) {
    k2 *= c2;
    k2 = rotl(k2, 33);
    k2 *= c1;
    h2 ^= k2;
  }
  if (rest > 0) {
    k1 *= c1;
    k1 = rotl(k1, 31);
    k1 *= c2;
    h1 ^= k1;
  }

  h1 ^= length;
  h2 ^= length;
  h1 += h2;
  h2 += h1;
  h1 = finalMix(h1);
  h2 = finalMix(h2);
  h1 += h2;
  return h1;
}

// Built on the first call and kept until the program ends, so the reference stays valid.
const std::vector<ModelInfo>& sampleModels() {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  using T = EntityType;
  // name, type, min, max, passenger seats, load frames (-1: the default), never loads
  static const std::vector<ModelInfo> models = [] {
    std::vector<ModelInfo> list = {
        {0, T::object, "prop_crate_01", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1.0f}, 0, -1, false},
        {0, T::object, "prop_bench_01", {-0.9f, -0.3f, 0}, {0.9f, 0.3f, 0.9f}, 0, -1, false},
        {0, T::object, "prop_cone_01", {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.7f}, 0, -1, false},
        {0, T::object, "prop_barrier_01", {-1.5f, -0.3f, 0}, {1.5f, 0.3f, 1.1f}, 0, -1, false},
        {0, T::object, "prop_wall_long", {-39.9f, -0.2f, 0}, {39.9f, 0.2f, 3.0f}, 0, -1, false},
        // Three seconds: inside the four the editor waits for a model.
        {0, T::object, "prop_crate_slow", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1.0f}, 0, 180, false},
        // Five seconds: the editor has given up and tried to create it unloaded.
        {0, T::object, "prop_crate_late", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1.0f}, 0, 300, false},
        {0, T::object, "prop_never_loads", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1.0f}, 0, -1, true},
        {0, T::object, "prop_dims_80m", {-40.0f, -1.0f, 0}, {40.0f, 1.0f, 2.0f}, 0, -1, false},
        {0, T::object, "prop_dims_inf", {-inf, -1.0f, 0}, {1.0f, 1.0f, 2.0f}, 0, -1, false},
        {0, T::object, "prop_dims_nan", {-1.0f, -1.0f, 0}, {nan, 1.0f, 2.0f}, 0, -1, false},
        {0, T::vehicle, "veh_hatch", {-0.9f, -2.0f, 0}, {0.9f, 2.0f, 1.5f}, 3, -1, false},
        {0, T::vehicle, "veh_van", {-1.0f, -2.6f, 0}, {1.0f, 2.6f, 2.2f}, 1, -1, false},
        {0, T::vehicle, "veh_bus", {-1.3f, -6.0f, 0}, {1.3f, 6.0f, 3.2f}, 16, -1, false},
        {0, T::vehicle, "veh_bike", {-0.4f, -1.0f, 0}, {0.4f, 1.0f, 1.2f}, 0, -1, false},
        {0, T::ped, "ped_player", {-0.3f, -0.2f, -1.0f}, {0.3f, 0.2f, 0.9f}, 0, -1, false},
        {0, T::ped, "ped_worker", {-0.3f, -0.2f, -1.0f}, {0.3f, 0.2f, 0.9f}, 0, -1, false},
        {0, T::ped, "ped_jogger", {-0.3f, -0.2f, -1.0f}, {0.3f, 0.2f, 0.9f}, 0, -1, false},
    };
    // The rows above hold 0 for the key; deriving it here means a renamed row can't keep an old
    // key.
    for (ModelInfo& model : list) model.key = gameModelKey(model.name);
    return list;
  }();
  return models;
}

}  // namespace sim
