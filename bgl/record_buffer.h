// The buffer a record's variable part is read into: the decoder's own buffer when the part fits,
// else the decoder's heap buffer for larger records (one record at a time). A size from the file
// never decides an allocation alone: a part the file cannot supply is the short read it would
// come to, reported before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace hangarscan {

class BglDecoder;

class RecordBuffer {
 public:
  RecordBuffer(BglDecoder& decoder, std::span<std::uint8_t> fixed)
      : decoder_(decoder), fixed_(fixed) {}

  // `count` bytes, or none after the report when the file is to be abandoned: a count beyond the
  // current BGL file is the short read of `label`; a refused heap buffer is reported by
  // `reportRefused`.
  std::optional<std::span<std::uint8_t>> Take(std::size_t count, std::string_view label,
                                              void (*reportRefused)(BglDecoder& decoder,
                                                                    std::size_t count));
  // The part did not fit the decoder's own buffer.
  bool OnHeap() const { return onHeap_; }

 private:
  BglDecoder& decoder_;
  std::span<std::uint8_t> fixed_;
  bool onHeap_ = false;
};

}  // namespace hangarscan
