#include "base/line_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hangarscan {
namespace {

// Three lines of up to four characters in an arena of the least size the table allows: every
// few rewrites fill it.
using SmallTable = LineTable<3, 4, 16>;

std::vector<std::string> Lines(const SmallTable& table) {
  std::vector<std::string> lines;
  for (int i = 0; i < table.Size(); ++i)
    lines.emplace_back(table.Line(i));
  return lines;
}

TEST(LineTableTest, KeepsLinesInOrderAndRefusesWhatDoesNotFit) {
  SmallTable table{};
  EXPECT_TRUE(table.Append("ab\n"));
  EXPECT_FALSE(table.Append("abcd\n")) << "longer than a line may be";
  EXPECT_TRUE(table.Append("abc\n"));
  EXPECT_TRUE(table.Append("\n"));
  EXPECT_FALSE(table.Append("x\n")) << "every line taken";
  EXPECT_EQ(Lines(table), (std::vector<std::string>{"ab\n", "abc\n", "\n"}));
  EXPECT_EQ(table.Line(3), "");
  EXPECT_EQ(table.Line(-1), "");

  EXPECT_FALSE(table.Replace(0, "abcde"));
  EXPECT_FALSE(table.Replace(3, "a"));
  EXPECT_EQ(Lines(table), (std::vector<std::string>{"ab\n", "abc\n", "\n"}));

  table.Clear();
  EXPECT_EQ(table.Size(), 0);
  EXPECT_EQ(table.Line(0), "");
  EXPECT_TRUE(table.Append("z\n"));
  EXPECT_EQ(Lines(table), (std::vector<std::string>{"z\n"}));
}

TEST(LineTableTest, RewritesOfAnyLengthLeaveTheOtherLinesAsTheyWere) {
  // Lines rewritten shorter and longer in a fixed pseudo-random order: a longer one moves to the
  // end of the arena, which fills every few rewrites and is packed; now and then a new run.
  SmallTable table{};
  std::vector<std::string> expected;
  std::uint32_t state = 1;
  const auto next = [&state](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 16) % below;
  };
  for (int step = 0; step < 5000; ++step) {
    const std::string text(next(5), static_cast<char>('a' + step % 26));
    if (next(60) == 0) {
      table.Clear();
      expected.clear();
    } else if (expected.size() < 3) {
      ASSERT_TRUE(table.Append(text));
      expected.push_back(text);
    } else {
      const auto line = next(3);
      ASSERT_TRUE(table.Replace(static_cast<int>(line), text));
      expected[line] = text;
    }
    ASSERT_EQ(Lines(table), expected) << "step " << step;
  }
}

}  // namespace
}  // namespace hangarscan
