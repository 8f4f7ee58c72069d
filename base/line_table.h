// Text lines kept in one arena, one after another, each taking only its own length, with an
// offset and a length per line. Static storage, all zero at start, no allocation; nothing of the
// arena is ever cleared, so the pages a run does not reach cost nothing.
//
// A rewrite that fits the room a line already has happens in place. A longer one moves the line
// to the end of the arena and leaves its old bytes dead. When the end is reached the live lines
// are packed to the start again, in arena order. The arena holds every line at its longest and
// one more, so packing always makes room: no sequence of rewrites can overflow it.
//
// A line taken out leaves its entry behind, empty, so that no line moves; Compact drops such
// entries in one pass. With more entries than lines, the owner compacts only when every entry has
// been used, which a table of lines taken out one by one reaches seldom.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/zeroed_memory.h"

namespace hangarscan {

template <int kLineCount, std::size_t kLongest, std::size_t kArenaSize,
          int kEntryCount = kLineCount>
class LineTable {
  static_assert(kLineCount > 0 && kLongest > 0 && kEntryCount >= kLineCount);
  static_assert(kArenaSize >= (static_cast<std::size_t>(kLineCount) + 1) * kLongest);
  static_assert(kArenaSize <= UINT32_MAX && kLongest < UINT16_MAX);

 public:
  static constexpr int kLines = kLineCount;
  static constexpr int kEntries = kEntryCount;
  static constexpr std::size_t kMaxLength = kLongest;

  // The arena fills from its start, line after line: huge pages make that few faults.
  void UseHugePages() { AdviseHugePages(arena_.data(), arena_.size()); }

  // Forgets every line, without touching the arena.
  void Clear() {
    size_ = 0;
    removed_ = 0;
    end_ = 0;
  }

  // kEntryCount in use: the lines appended since the last Clear or Compact, those taken out
  // included.
  int Size() const { return size_; }
  // kEntryCount of lines taken out since then.
  int Removed() const { return removed_; }

  // Line i; empty when there is no line i or it was taken out.
  std::string_view Line(int i) const {
    if (i < 0 || i >= size_) return {};
    const Extent& extent = extents_[static_cast<std::size_t>(i)];
    if (extent.length == kRemovedLength) return {};
    return {arena_.data() + extent.offset, extent.length};
  }

  bool IsRemoved(int i) const {
    return i >= 0 && i < size_ && extents_[static_cast<std::size_t>(i)].length == kRemovedLength;
  }

  // Stores `text` as entry Size(). False, storing nothing, when the table holds kLines lines,
  // every entry is in use (Compact frees those of lines taken out) or the text is longer than
  // kMaxLength. `text` must not lie in the table.
  bool Append(std::string_view text) {
    if (size_ - removed_ >= kLineCount || size_ >= kEntryCount || text.size() > kLongest)
      return false;
    extents_[static_cast<std::size_t>(size_)] = Place(text);
    ++size_;
    return true;
  }

  // Puts `text` in place of line i. False, with the line unchanged, when there is no line i, it
  // was taken out, or the text is longer than kMaxLength. `text` must not lie in the table.
  bool Replace(int i, std::string_view text) {
    if (i < 0 || i >= size_ || IsRemoved(i) || text.size() > kLongest) return false;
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

  // Takes line i out: its bytes are dead and its entry stays, empty, until Compact. No other
  // line moves. False when there is no line i or it was taken out already.
  bool Remove(int i) {
    if (i < 0 || i >= size_ || IsRemoved(i)) return false;
    extents_[static_cast<std::size_t>(i)] = {0, kRemovedLength, 0};
    ++removed_;
    return true;
  }

  // Drops the entries of the lines taken out; the lines after each move up, in order. Calls
  // moved(from, to) for each line whose entry moves, so that what the owner keeps per entry can
  // follow. The arena is not touched.
  template <typename Moved>
  void Compact(Moved moved) {
    int to = 0;
    for (int from = 0; from < size_; ++from) {
      if (IsRemoved(from)) continue;
      if (from != to) {
        extents_[static_cast<std::size_t>(to)] = extents_[static_cast<std::size_t>(from)];
        moved(from, to);
      }
      ++to;
    }
    size_ = to;
    removed_ = 0;
  }

 private:
  // The length of an entry whose line was taken out; no line is that long.
  static constexpr std::uint16_t kRemovedLength = UINT16_MAX;

  struct Extent {
    std::uint32_t offset;
    std::uint16_t length;
    std::uint16_t room;  // bytes from offset that belong to the line
  };

  // Copies the text to the end of the arena, packing the arena first when it does not fit.
  Extent Place(std::string_view text) {
    if (kArenaSize - end_ < text.size()) Pack();
    const Extent extent{end_, static_cast<std::uint16_t>(text.size()),
                        static_cast<std::uint16_t>(text.size())};
    std::memcpy(arena_.data() + end_, text.data(), text.size());
    end_ += static_cast<std::uint32_t>(text.size());
    return extent;
  }

  // Moves the lines, in arena order, each to the end of the one before: never onto bytes of a
  // line not yet moved. Lines taken out have no bytes left to move.
  void Pack() {
    auto lines = order_.begin();
    for (std::int32_t i = 0; i < size_; ++i) {
      if (!IsRemoved(i)) *lines++ = i;
    }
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

  std::array<char, kArenaSize> arena_;
  std::array<Extent, kEntryCount> extents_;
  std::array<std::int32_t, kLineCount> order_;  // scratch of Pack: the lines held
  std::int32_t size_;
  std::int32_t removed_;
  std::uint32_t end_;  // first byte after the last placed line
};

}  // namespace hangarscan
