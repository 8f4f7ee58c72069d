// The airports of the report's map, as its script lists them: for each line with a position, its
// longitude and latitude in thousandths of a degree, its source, whether it was added, its ident
// and its name. They are drawn while the old database is compared, before what was added is
// known, and the added ones are marked once it is.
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
  // given); none marked added.
  MapPoints(std::span<const std::string_view> lines, std::span<const int> sources);
  MapPoints() = default;

  // Marks the points of these lines as added.
  void MarkAdded(std::span<const int> lines);

  // The items of the script's array, each followed by a comma, a line feed after every 16th.
  std::string_view Items() const { return items_; }
  // Lines with a position, which are the points drawn.
  int Placed() const { return placed_; }

 private:
  static constexpr std::uint32_t kNotDrawn = UINT32_MAX;

  std::string items_;
  std::vector<std::uint32_t> addedAt_;  // per line: where its added digit is in items_
  int placed_ = 0;
};

}  // namespace hangarscan
