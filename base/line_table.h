// Text lines kept in one arena, one after another, each taking only its own length, with an
// offset and a length per line. Static storage, all zero at start, no allocation; nothing of the
// arena is ever cleared, so the pages a run does not reach cost nothing.
//
// A rewrite that fits the room a line already has happens in place. A longer one moves the line
// to the end of the arena and leaves its old bytes dead. When the end is reached the live lines
// are packed to the start again, in arena order. The arena holds every line at its longest and
// one more, so packing always makes room: no sequence of rewrites can overflow it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string_view>

namespace hangarscan {

template <int kLines, std::size_t kMaxLength, std::size_t kArenaBytes>
class LineTable {
  static_assert(kLines > 0 && kMaxLength > 0);
  static_assert(kArenaBytes >= (static_cast<std::size_t>(kLines) + 1) * kMaxLength);
  static_assert(kArenaBytes <= UINT32_MAX && kMaxLength <= UINT16_MAX);

 public:
  // Forgets every line, without touching the arena.
  void Clear() {
    size_ = 0;
    end_ = 0;
  }

  int Size() const { return size_; }

  // Line i; empty when there is no line i.
  std::string_view Line(int i) const {
    if (i < 0 || i >= size_) return {};
    const Extent& extent = extents_[static_cast<std::size_t>(i)];
    return {arena_.data() + extent.offset, extent.length};
  }

  // Stores `text` as line Size(). False, storing nothing, when all lines are taken or the text
  // is longer than kMaxLength. `text` must not lie in the table.
  bool Append(std::string_view text) {
    if (size_ >= kLines || text.size() > kMaxLength) return false;
    extents_[static_cast<std::size_t>(size_)] = Place(text);
    ++size_;
    return true;
  }

  // Puts `text` in place of line i. False, with the line unchanged, when there is no line i or
  // the text is longer than kMaxLength. `text` must not lie in the table.
  bool Replace(int i, std::string_view text) {
    if (i < 0 || i >= size_ || text.size() > kMaxLength) return false;
    Extent& extent = extents_[static_cast<std::size_t>(i)];
    if (text.size() <= extent.room) {
      std::memcpy(arena_.data() + extent.offset, text.data(), text.size());
      extent.length = static_cast<std::uint16_t>(text.size());
      return true;
    }
    extent = {};  // its old bytes need not survive a packing
    extent = Place(text);
    return true;
  }

 private:
  struct Extent {
    std::uint32_t offset;
    std::uint16_t length;
    std::uint16_t room;  // bytes from offset that belong to the line
  };

  // Copies the text to the end of the arena, packing the arena first when it does not fit.
  Extent Place(std::string_view text) {
    if (kArenaBytes - end_ < text.size()) Pack();
    const Extent extent{end_, static_cast<std::uint16_t>(text.size()),
                        static_cast<std::uint16_t>(text.size())};
    std::memcpy(arena_.data() + end_, text.data(), text.size());
    end_ += static_cast<std::uint32_t>(text.size());
    return extent;
  }

  // Moves the lines, in arena order, each to the end of the one before: never onto bytes of a
  // line not yet moved.
  void Pack() {
    const auto lines = order_.begin() + size_;
    std::iota(order_.begin(), lines, 0);
    std::sort(order_.begin(), lines, [this](std::int32_t a, std::int32_t b) {
      return extents_[static_cast<std::size_t>(a)].offset <
             extents_[static_cast<std::size_t>(b)].offset;
    });
    std::uint32_t end = 0;
    for (auto line = order_.begin(); line != lines; ++line) {
      Extent& extent = extents_[static_cast<std::size_t>(*line)];
      std::memmove(arena_.data() + end, arena_.data() + extent.offset, extent.length);
      extent = {end, extent.length, extent.length};
      end += extent.length;
    }
    end_ = end;
  }

  std::array<char, kArenaBytes> arena_;
  std::array<Extent, kLines> extents_;
  std::array<std::int32_t, kLines> order_;  // scratch of Pack
  std::int32_t size_;
  std::uint32_t end_;  // first byte after the last placed line
};

}  // namespace hangarscan
