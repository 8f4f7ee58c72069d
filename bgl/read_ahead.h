// Read-ahead for the refresh: while one BGL file is decoded, other threads read what the decoder
// will need of the next files (its read plan, bgl/read_plan.h) into memory, with many reads in
// flight and within a fixed memory budget. A scout lists the same folders in the same order as
// the walk; the decoder takes the bytes of the file it opens when they were read for that path
// and the file it opened is the one they came from. Everything else is read from the file as
// without read-ahead, so what a refresh decodes, reports and writes never depends on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "platform/platform.h"

namespace hangarscan {

// Regions of one file read ahead, and how the file stood when they were read.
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
  std::unique_ptr<std::uint8_t[]> bytes;

  // The bytes a read of `count` at `offset` gives (fewer at the end of the file, none beyond
  // it), when one region holds them all.
  std::optional<std::span<const std::uint8_t>> Find(std::uint64_t offset, std::size_t count) const;
};

struct ReadAheadLimits {
  int readers = 4;                            // reads in flight
  std::size_t budgetBytes = 8 * 1024 * 1024;  // for every file read ahead together
  std::size_t fileBytes = 2 * 1024 * 1024;    // for one file; the rest of it is read as it comes
  std::size_t files = 256;                    // listed ahead of the decoder
  // For tests: called on the decoder's thread once the file's reading ahead is over, before the
  // decoder opens it.
  void (*taken)(std::string_view path) = nullptr;
};

// One refresh's read-ahead over the folders it walks, in walk order. Its threads end when it is
// destroyed; nothing of it outlives it.
class ReadAhead {
 public:
  ReadAhead(Platform& platform, std::span<const std::string> folders,
            const ReadAheadLimits& limits = {});
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The decoder's side, for the file the walk hands over next, which is `path`: the bytes read
  // ahead for it, or none. They stay valid until the next call or the end of the read-ahead.
  const FileImage* Take(std::string_view path);
  // No further file of this walk is to be read (the airport table is full).
  void End();

  class Pool;

 private:
  std::unique_ptr<Pool> pool_;
};

}  // namespace hangarscan
