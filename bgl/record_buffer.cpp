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
  heap_ = decoder_.Parts().heapBuffers(count);
  if (heap_ == nullptr) {
    reportRefused(decoder_, count);
    return std::nullopt;
  }
  return std::span<std::uint8_t>(heap_.get(), count);
}

}  // namespace hangarscan
