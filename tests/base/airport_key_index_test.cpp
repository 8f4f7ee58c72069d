#include "base/airport_key_index.h"

#include <gtest/gtest.h>

#include <vector>

namespace hangarscan {
namespace {

using Keys = std::array<std::uint32_t, AirportKeyIndex::kLines>;

// Static: the index and the keys are too large for the stack.
AirportKeyIndex gIndex;
Keys gKeys;

std::vector<int> LinesOf(std::uint32_t key) {
  std::vector<int> lines;
  for (int i = gIndex.First(key); i >= 0; i = gIndex.Next(i))
    lines.push_back(i);
  return lines;
}

class AirportKeyIndexTest : public ::testing::Test {
 protected:
  AirportKeyIndexTest() {
    gIndex.Clear();
    gKeys = {};
  }
};

// Keys as encoded idents: the airport in the upper 27 bits, what a compiler adds in the low 5.
constexpr std::uint32_t Key(std::uint32_t airport, std::uint32_t low = 0) {
  return airport << 5 | low;
}

TEST_F(AirportKeyIndexTest, GivesEveryLineOfAnAirportInTableOrderWhateverItsLowBits) {
  const std::vector<std::uint32_t> keys = {Key(7), Key(9), Key(7, 1), Key(7, 31), Key(11), Key(9)};
  std::copy(keys.begin(), keys.end(), gKeys.begin());
  gIndex.CatchUp(gKeys, static_cast<int>(keys.size()));
  for (const std::uint32_t low : {0u, 1u, 17u})
    EXPECT_EQ(LinesOf(Key(7, low)), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(LinesOf(Key(9)), (std::vector<int>{1, 5}));
  EXPECT_EQ(LinesOf(Key(11)), (std::vector<int>{4}));
  EXPECT_EQ(LinesOf(Key(8)), std::vector<int>{});
  EXPECT_EQ(LinesOf(Key(6, 31)), std::vector<int>{}) << "the low bits never reach the airport";
}

// What a replacement leaves: the first line of the airport kept, the others gone; lines stored
// after it follow the first.
TEST_F(AirportKeyIndexTest, ForgetsAllButTheFirstLineOfAnAirportAndLinksLaterLinesToIt) {
  const std::vector<std::uint32_t> keys = {Key(7), Key(9), Key(7, 1), Key(7), Key(9)};
  std::copy(keys.begin(), keys.end(), gKeys.begin());
  gIndex.CatchUp(gKeys, 5);
  gIndex.ForgetAllButFirst(Key(7, 3));
  gIndex.ForgetAllButFirst(Key(12));  // no such airport: nothing changes
  EXPECT_EQ(LinesOf(Key(7)), (std::vector<int>{0}));
  EXPECT_EQ(LinesOf(Key(9)), (std::vector<int>{1, 4}));
  gKeys[5] = Key(7, 2);
  gIndex.CatchUp(gKeys, 6);
  EXPECT_EQ(LinesOf(Key(7)), (std::vector<int>{0, 5}));
  gIndex.ForgetAllButFirst(Key(9));
  EXPECT_EQ(LinesOf(Key(9)), (std::vector<int>{1}));
  EXPECT_EQ(LinesOf(Key(7)), (std::vector<int>{0, 5}));
}

TEST_F(AirportKeyIndexTest, TakesInLinesStoredAfterItWasLastAsked) {
  gKeys[0] = Key(5);
  gIndex.CatchUp(gKeys, 1);
  gKeys[1] = Key(5);
  gKeys[2] = Key(6);
  EXPECT_EQ(LinesOf(Key(5)), (std::vector<int>{0}));
  gIndex.CatchUp(gKeys, 3);
  EXPECT_EQ(LinesOf(Key(5)), (std::vector<int>{0, 1}));
  EXPECT_EQ(LinesOf(Key(6)), (std::vector<int>{2}));
}

// Keys that share their home bucket, zero among them, in a full table; then a new run forgets
// them all without clearing anything.
TEST_F(AirportKeyIndexTest, KeepsCollidingKeysApartInAFullTableAndForgetsThemInTheNextRun) {
  for (int i = 0; i < AirportKeyIndex::kLines; ++i)
    gKeys[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i % 1000) << 17;
  gIndex.CatchUp(gKeys, AirportKeyIndex::kLines);
  for (const std::uint32_t k : {0u, 1u, 999u}) {
    const std::vector<int> lines = LinesOf(k << 17);
    ASSERT_EQ(lines.size(), (AirportKeyIndex::kLines - 1 - k) / 1000 + 1);
    for (std::size_t j = 0; j < lines.size(); ++j)
      EXPECT_EQ(lines[j], static_cast<int>(k + 1000 * j));
  }
  gIndex.Clear();
  EXPECT_EQ(LinesOf(0), std::vector<int>{});
  EXPECT_EQ(LinesOf(999u << 17), std::vector<int>{});
}

}  // namespace
}  // namespace hangarscan
