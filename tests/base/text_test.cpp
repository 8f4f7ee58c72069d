#include "base/text.h"

#include "base/text_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace hangarscan {
namespace {

// NumberText stands in for "%lli" and "%0*lli" where a record's text is built.
TEST(NumberTextTest, PrintsAsPrintfDoes) {
  struct Case {
    std::int64_t value;
    int width;
  };
  const Case cases[] = {
      {0, 0},
      {7, 0},
      {-7, 0},
      {123456, 6},
      {12, 6},
      {-12, 6},
      {-123456, 6},
      {1234567, 6},
      {0, 3},
      {5, 3},
      {999, 3},
      {-1, 1},
      {std::numeric_limits<std::int64_t>::min(), 0},
      {std::numeric_limits<std::int64_t>::max(), 24},
  };
  for (const Case& c : cases) {
    std::array<char, 64> expected;
    std::snprintf(expected.data(), expected.size(), "%0*lli", c.width,
                  static_cast<long long>(c.value));
    EXPECT_EQ(NumberText(c.value, c.width).View(), expected.data()) << c.value << " " << c.width;
  }
}

// The texts built per record, against what snprintf makes of their formats, over the values the
// decoders meet and the edges of their types.
TEST(TextBuilderTest, BuildsWhatPrintfBuilds) {
  std::vector<int> numbers = {0,
                              1,
                              -1,
                              9,
                              10,
                              -10,
                              359,
                              360,
                              361,
                              108100,
                              117950,
                              4294967,
                              99999,
                              -100000,
                              std::numeric_limits<int>::min(),
                              std::numeric_limits<int>::max()};
  for (int altitude = -500; altitude <= 9000; altitude += 37)
    numbers.push_back(altitude);
  for (const std::string ident : {"", "I", "ISEA", "IKSEAX", "XXXXXXXX"}) {
    for (const int a : numbers) {
      for (const int b : {0, 90, 360, -2147483647 - 1, a}) {
        std::array<char, 150> expected;
        std::snprintf(expected.data(), expected.size(), "$*%s,%i,%i$", ident.c_str(), a, b);
        std::array<char, 150> built;
        TextBuilder(built).Add("$*").Add(ident).Add(',').AddInt(a).Add(',').AddInt(b).Add('$');
        EXPECT_STREQ(built.data(), expected.data());
      }
      std::array<char, 50> expected;
      std::snprintf(expected.data(), expected.size(), "%c%i;", '\x80', a);
      std::array<char, 50> built;
      const std::string_view view = TextBuilder(built).Add('\x80').AddInt(a).Add(';').View();
      EXPECT_EQ(view, expected.data());
    }
  }
}

// A text longer than its buffer is cut as snprintf cuts it: to its first size - 1 characters.
TEST(TextBuilderTest, CutsToTheBufferAsPrintfDoes) {
  std::array<char, 64> whole;
  std::snprintf(whole.data(), whole.size(), "%s%i%c", "$ILS", -123456, '$');
  for (std::size_t size = 1; size <= 12; ++size) {
    std::vector<char> built(size);
    const std::size_t length = TextBuilder(built).Add("$ILS").AddInt(-123456).Add('$').Size();
    const std::string expected = std::string(whole.data()).substr(0, size - 1);
    EXPECT_EQ(std::string(built.data()), expected) << size;
    EXPECT_EQ(length, expected.size());
  }
}

}  // namespace
}  // namespace hangarscan
