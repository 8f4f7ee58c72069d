#include "bgl/file_image.h"

#include <algorithm>

namespace hangarscan {

std::optional<std::span<const std::uint8_t>> FileImage::Find(std::uint64_t offset,
                                                             std::size_t count) const {
  if (offset >= stamp.size) return std::span<const std::uint8_t>();
  const std::uint64_t end = offset + std::min<std::uint64_t>(count, stamp.size - offset);
  for (int i = 0; i < regionCount; ++i) {
    const Region& region = regions[i];
    if (region.offset <= offset && end <= region.offset + region.size) {
      return std::span<const std::uint8_t>(bytes + region.at + (offset - region.offset),
                                           static_cast<std::size_t>(end - offset));
    }
  }
  return std::nullopt;
}

}  // namespace hangarscan
