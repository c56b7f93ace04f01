#include "storage/model_key.h"

#include <gtest/gtest.h>

#include <string>

#include "world/models.h"

namespace qor {
namespace {

TEST(ModelKey, FoldsCaseAndMatchesTheGamesKey) {
  EXPECT_EQ(modelKeyOf("abc"), 0xB4963F3F3FAD7867ULL);
  EXPECT_EQ(modelKeyOf("ABC"), 0xB4963F3F3FAD7867ULL);
  EXPECT_EQ(modelKeyOf(""), 0u);
  // Every tail length and a few blocks, against the simulated game's own implementation.
  std::string name;
  for (int length = 1; length <= 40; ++length) {
    name += static_cast<char>(length % 2 ? 'A' + length % 26 : '0' + length % 10);
    EXPECT_EQ(modelKeyOf(name), sim::gameModelKey(name)) << name;
  }
  // Every byte, as a whole name and in the folded 8-byte word: the game folds A to Z only.
  for (int i = 0; i < 256; ++i) {
    for (std::string_view around : {"", "prop_x_"}) {
      std::string named = std::string(around) + static_cast<char>(i);
      EXPECT_EQ(modelKeyOf(named), sim::gameModelKey(named)) << i;
    }
  }
}

}  // namespace
}  // namespace qor
