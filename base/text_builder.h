// A text built in a fixed buffer from pieces and whole numbers: what snprintf makes of "%s", "%c"
// and "%i", cut to the buffer with its terminator, without a format's cost. For the texts made per
// record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/text.h"

namespace hangarscan {

class TextBuilder {
 public:
  // The buffer holds at least the terminator.
  explicit TextBuilder(std::span<char> buffer) : buffer_(buffer) { buffer_[0] = '\0'; }

  TextBuilder& Add(std::string_view piece) {
    // Pieces are a few characters: a plain loop, which no compiler mistakes for an overread.
    for (const char c : piece) {
      if (length_ + 1 >= buffer_.size()) break;
      buffer_[length_++] = c;
    }
    buffer_[length_] = '\0';
    return *this;
  }
  TextBuilder& Add(char c) {
    if (length_ + 1 < buffer_.size()) {
      buffer_[length_++] = c;
      buffer_[length_] = '\0';
    }
    return *this;
  }
  TextBuilder& AddInt(std::int64_t value) { return Add(NumberText(value).View()); }

  std::string_view View() const { return {buffer_.data(), length_}; }
  std::size_t Size() const { return length_; }

 private:
  std::span<char> buffer_;
  std::size_t length_ = 0;
};

}  // namespace hangarscan
