#include "bgl/file_image.h"

#include <algorithm>

namespace hangarscan {

std::optional<std::span<const std::uint8_t>> FileImage::Find(std::uint64_t offset,
                                                             std::size_t count, int& region) const {
  if (offset >= stamp.size) return std::span<const std::uint8_t>();
  const std::uint64_t end = offset + std::min<std::uint64_t>(count, stamp.size - offset);
  const auto holds = [&](int i) {
    const Region& r = regions[i];
    return r.offset <= offset && end <= r.offset + r.size;
  };
  if (region < 0 || region >= regionCount || !holds(region)) {
    region = 0;
    while (region < regionCount && !holds(region))
      ++region;
    if (region == regionCount) return std::nullopt;
  }
  const Region& r = regions[region];
  return std::span<const std::uint8_t>(bytes + r.at + (offset - r.offset),
                                       static_cast<std::size_t>(end - offset));
}

}  // namespace hangarscan
