#include "base/line_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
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

// Three lines held at most, in five entries: lines taken out keep their entries until a compaction.
using EntryTable = LineTable<3, 4, 16, 5>;

// Each entry's line, "-" for one taken out.
std::vector<std::string> Entries(const EntryTable& table) {
  std::vector<std::string> entries;
  for (int i = 0; i < table.Size(); ++i)
    entries.emplace_back(table.IsRemoved(i) ? "-" : std::string(table.Line(i)));
  return entries;
}

TEST(LineTableTest, ALineTakenOutLeavesItsEntryUntilTheTableIsCompacted) {
  EntryTable table{};
  for (const char* text : {"a\n", "b\n", "c\n"})
    ASSERT_TRUE(table.Append(text));
  EXPECT_FALSE(table.Append("d\n")) << "three lines held";
  EXPECT_TRUE(table.Remove(1));
  EXPECT_FALSE(table.Remove(1)) << "already out";
  EXPECT_FALSE(table.Remove(3));
  EXPECT_EQ(table.Line(1), "");
  EXPECT_FALSE(table.Replace(1, "x\n")) << "a line taken out stays out";
  EXPECT_TRUE(table.Append("d\n"));
  EXPECT_TRUE(table.Remove(0));
  EXPECT_TRUE(table.Append("e\n"));
  EXPECT_EQ(Entries(table), (std::vector<std::string>{"-", "-", "c\n", "d\n", "e\n"}));
  EXPECT_EQ(table.Removed(), 2);
  EXPECT_FALSE(table.Append("f\n")) << "every entry in use";

  std::vector<std::pair<int, int>> moves;
  table.Compact([&moves](int from, int to) { moves.emplace_back(from, to); });
  EXPECT_EQ(Entries(table), (std::vector<std::string>{"c\n", "d\n", "e\n"}));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 0}, {3, 1}, {4, 2}}));
  EXPECT_EQ(table.Removed(), 0);
  EXPECT_TRUE(table.Remove(2));
  EXPECT_TRUE(table.Append("f\n"));
  moves.clear();
  table.Compact([&moves](int from, int to) { moves.emplace_back(from, to); });
  EXPECT_EQ(Entries(table), (std::vector<std::string>{"c\n", "d\n", "f\n"}));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{3, 2}})) << "lines before a gap stay";
}

TEST(LineTableTest, TakingOutRewritingAndCompactingInAnyOrderKeepTheLinesHeld) {
  // As the rewrite test, with lines taken out and appended in between: packing, which the small
  // arena needs every few steps, must pass over the lines taken out.
  EntryTable table{};
  std::vector<std::string> expected;  // per entry, "-" for one taken out
  std::uint32_t state = 7;
  const auto next = [&state](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 16) % below;
  };
  for (int step = 0; step < 20000; ++step) {
    const std::string text(next(5), static_cast<char>('a' + step % 26));
    const auto held = std::count_if(expected.begin(), expected.end(),
                                    [](const std::string& line) { return line != "-"; });
    const auto entry =
        static_cast<int>(expected.empty() ? 0 : next(static_cast<std::uint32_t>(expected.size())));
    switch (next(4)) {
      case 0:
        if (held < 3 && expected.size() < 5) {
          ASSERT_TRUE(table.Append(text));
          expected.push_back(text);
        } else {
          ASSERT_FALSE(table.Append(text));
        }
        break;
      case 1:
        if (!expected.empty() && expected[static_cast<std::size_t>(entry)] != "-") {
          ASSERT_TRUE(table.Remove(entry));
          expected[static_cast<std::size_t>(entry)] = "-";
        }
        break;
      case 2:
        if (!expected.empty() && expected[static_cast<std::size_t>(entry)] != "-") {
          ASSERT_TRUE(table.Replace(entry, text));
          expected[static_cast<std::size_t>(entry)] = text;
        }
        break;
      default:
        table.Compact([](int, int) {});
        expected.erase(std::remove(expected.begin(), expected.end(), "-"), expected.end());
        break;
    }
    ASSERT_EQ(Entries(table), expected) << "step " << step;
  }
}

}  // namespace
}  // namespace hangarscan
