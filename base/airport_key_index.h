// Finds the table lines of an airport in table order without a scan of the whole key list: a hash
// table of the first and last line of every airport, and a link from each line to the next line
// of its airport. An airport is the upper 27 bits of its key, the encoded ident; scenery compilers
// differ in the low 5, so a caller that wants the exact key compares it. It follows
// AirportKeyList lazily, up to the lines stored when it is asked, so it costs nothing in a run
// without corrections and replacements. All zero at start; the buckets lie in pages of their own,
// taken once and made real only when first written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/zeroed_box.h"
#include "platform/zeroed_memory.h"

namespace hangarscan {

// The airport an encoded ident names.
inline constexpr std::uint32_t AirportOfKey(std::uint32_t key) {
  return key & ~std::uint32_t{0x1F};
}

class AirportKeyIndex {
 public:
  static constexpr int kLines = 2 * 50001;  // the airport table's entries

  // The buckets are written whole once the index is used: 2 MiB, one huge page where the system
  // has them, instead of 512 faults of 4 KiB.
  void UseHugePages() { AdviseHugePages(buckets_->data(), sizeof(Buckets)); }
  // Forgets every line, without touching the tables.
  void Clear();
  // Takes in keys[i] for the lines not yet taken in below `stored`.
  void CatchUp(const std::array<std::uint32_t, kLines>& keys, int stored);
  // The first line of the key's airport, or -1.
  int First(std::uint32_t key) const;
  // The line after `line` of the same airport, or -1.
  int Next(int line) const { return next_[static_cast<std::size_t>(line)]; }
  // Forgets every line of the key's airport but its first, as when they leave the table. Lines
  // taken in later follow the first.
  void ForgetAllButFirst(std::uint32_t key);

 private:
  // More than the lines, so no probe sequence runs long; a power of two for the mask.
  static constexpr std::size_t kBuckets = 1 << 17;

  struct Bucket {
    std::uint32_t key;  // the airport
    std::uint32_t run;  // the run it belongs to, plus one: zero is free in every run
    std::int32_t first;
    std::int32_t last;
  };

  std::size_t Home(std::uint32_t key) const;
  // The bucket of the airport, or kBuckets.
  std::size_t Find(std::uint32_t airport) const;
  bool Current(const Bucket& bucket) const { return bucket.run == run_ + 1; }

  void WriteEveryBucketPage();

  using Buckets = std::array<Bucket, kBuckets>;
  Bucket& BucketAt(std::size_t at) { return (*buckets_)[at]; }
  const Bucket& BucketAt(std::size_t at) const { return (*buckets_)[at]; }

  ZeroedBox<Buckets> buckets_;
  std::array<std::int32_t, kLines> next_;
  std::uint32_t run_;
  std::int32_t indexed_;
  bool pagesWritten_;
};

}  // namespace hangarscan
