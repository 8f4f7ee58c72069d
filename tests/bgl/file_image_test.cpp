#include "bgl/file_image.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <optional>

namespace hangarscan {
namespace {

// A file of 300 bytes whose bytes 0-99 and 200-299 are held, each byte its offset's low byte.
class FileImageTest : public ::testing::Test {
 protected:
  FileImageTest() {
    std::iota(held.begin(), held.begin() + 100, std::uint8_t{0});
    std::iota(held.begin() + 100, held.end(), std::uint8_t{200});
    image.stamp.size = 300;
    image.regions[0] = {0, 100, 0};
    image.regions[1] = {200, 100, 100};
    image.regionCount = 2;
    image.bytes = held.data();
  }
  std::array<std::uint8_t, 200> held{};
  FileImage image;
};

TEST_F(FileImageTest, AReadIsServedByTheRegionThatHoldsItWhereverTheSearchStarts) {
  struct Case {
    std::uint64_t offset;
    std::size_t count;
    int regionBefore;
    std::optional<std::size_t> size;  // none: no region holds the read
    int regionAfter;
  };
  const Case cases[] = {
      {10, 20, 0, 20, 0},  {10, 20, 1, 20, 0},   {250, 50, 0, 50, 1}, {250, 50, 1, 50, 1},
      {250, 90, 0, 50, 1}, {90, 20, 0, {}, 0},   {150, 1, 1, {}, 1},  {300, 4, 1, 0, 1},
      {250, 10, 7, 10, 1}, {250, 10, -1, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.count << " from " << c.regionBefore);
    int region = c.regionBefore;
    const auto bytes = image.Find(c.offset, c.count, region);
    ASSERT_EQ(bytes.has_value(), c.size.has_value());
    if (!bytes) continue;
    EXPECT_EQ(bytes->size(), *c.size);
    if (!bytes->empty()) {
      EXPECT_EQ(bytes->front(), static_cast<std::uint8_t>(c.offset));
      EXPECT_EQ(region, c.regionAfter);
    }
  }
}

}  // namespace
}  // namespace hangarscan
