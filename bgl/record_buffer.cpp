#include "bgl/record_buffer.h"

#include <new>

#include "bgl/bgl_file.h"
#include "env/run_log.h"

namespace hangarscan {
namespace {

std::unique_ptr<std::uint8_t[]> AllocateHeapBuffer(std::size_t bytes) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

}  // namespace

HeapBufferAllocator& RecordHeapAllocator() {
  static HeapBufferAllocator allocator = AllocateHeapBuffer;
  return allocator;
}

std::optional<std::span<std::uint8_t>> RecordBuffer::Take(std::size_t count, std::string_view label,
                                                          void (*reportRefused)(std::size_t)) {
  if (count <= fixed_.size()) return fixed_.first(count);
  if (BglBytesLeft() < count) {
    ReportReadError(label);
    return std::nullopt;
  }
  heap_ = RecordHeapAllocator()(count);
  if (heap_ == nullptr) {
    reportRefused(count);
    return std::nullopt;
  }
  return std::span<std::uint8_t>(heap_.get(), count);
}

}  // namespace hangarscan
