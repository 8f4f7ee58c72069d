// The airports of the report's map, as its script lists them: for each line with a position, its
// longitude and latitude in thousandths of a degree, its source, its marks, its ident, its name,
// its country as a number in the list of the lines' countries, each of which the page carries
// once, and the rest of its line (frequencies, altitude and runways), which the airport's card
// decodes. They are drawn while the old database is compared, before what was added is known,
// and marked once it is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hangarscan {

class MapPoints {
 public:
  // The points of the database's lines, each with the source it came from (-1 where none is
  // given); none marked.
  MapPoints(std::span<const std::string_view> lines, std::span<const int> sources);
  MapPoints() = default;

  // The marks of a point, a sum of these: added since the previous refresh, and replacing the
  // line of its airport that a source loaded earlier gave.
  static constexpr int kAdded = 1;
  static constexpr int kReplacing = 2;
  // Gives the points of these lines the mark.
  void Mark(std::span<const int> lines, int mark);

  // The items of the script's array, each followed by a comma, a line feed after every 16th.
  std::string_view Items() const { return items_; }
  // The items of the script's array of countries, in the order the points first name them, each
  // followed by a comma.
  std::string_view Countries() const { return countries_; }
  // Lines with a position, which are the points drawn.
  int Placed() const { return placed_; }

 private:
  static constexpr std::uint32_t kNotDrawn = UINT32_MAX;

  std::string items_;
  std::vector<std::uint32_t> marksAt_;  // per line: where its digit of marks is in items_
  int placed_ = 0;
  std::string countries_;
};

}  // namespace hangarscan
