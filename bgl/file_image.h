// Regions of one BGL file held in memory, read ahead or read by the decoder itself, with how the
// file stood when they were read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/file_io.h"

namespace hangarscan {

struct FileImage {
  struct Region {
    std::uint64_t offset;
    std::uint64_t size;
    std::size_t at;  // where its bytes start in `bytes`
  };
  static constexpr int kRegions = 32;

  FileStamp stamp;
  std::array<Region, kRegions> regions;
  int regionCount = 0;
  const std::uint8_t* bytes = nullptr;  // in the buffer of whoever read them

  // The bytes a read of `count` at `offset` gives (fewer at the end of the file, none beyond
  // it), when one region holds them all. `region` is looked at first, and becomes the one that
  // held them: a file is read region by region.
  std::optional<std::span<const std::uint8_t>> Find(std::uint64_t offset, std::size_t count,
                                                    int& region) const;
};

}  // namespace hangarscan
