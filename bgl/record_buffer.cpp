#include "bgl/record_buffer.h"

#include "bgl/bgl_decoder.h"

namespace hangarscan {

std::optional<std::span<std::uint8_t>> RecordBuffer::Take(
    std::size_t count, std::string_view label,
    void (*reportRefused)(BglDecoder& decoder, std::size_t count)) {
  if (count <= fixed_.size()) return fixed_.first(count);
  if (decoder_.BytesLeft() < count) {
    decoder_.ReportReadError(label);
    return std::nullopt;
  }
  const std::span<std::uint8_t> heap = decoder_.HeapBuffer(count);
  if (heap.empty()) {
    reportRefused(decoder_, count);
    return std::nullopt;
  }
  onHeap_ = true;
  return heap;
}

}  // namespace hangarscan
