#include "base/airport_key_index.h"

namespace hangarscan {

void AirportKeyIndex::Clear() {
  indexed_ = 0;
  // After four billion runs the marks come round again: only then are the buckets cleared.
  if (++run_ + 1 == 0) {
    *buckets_ = {};
    run_ = 0;
  }
}

std::size_t AirportKeyIndex::Home(std::uint32_t key) const {
  // Fibonacci hashing: the encoded idents differ mostly in their high bits.
  return static_cast<std::size_t>((key * 2654435769u) >> 15) & (kBuckets - 1);
}

// A fresh page read before it is written is mapped to the zero page and copied at the first
// write, and the copy interrupts every other processor the program runs on. The probes read
// buckets all over the table, so its pages are written first, once: they are all zero then.
void AirportKeyIndex::WriteEveryBucketPage() {
  constexpr std::size_t kBucketsPerPage = 4096 / sizeof(Bucket);
  for (std::size_t at = 0; at < kBuckets; at += kBucketsPerPage)
    BucketAt(at).run = 0;
  pagesWritten_ = true;
}

void AirportKeyIndex::CatchUp(const std::array<std::uint32_t, kLines>& keys, int stored) {
  if (!pagesWritten_ && indexed_ < stored) WriteEveryBucketPage();
  for (; indexed_ < stored && indexed_ < kLines; ++indexed_) {
    const std::uint32_t key = AirportOfKey(keys[static_cast<std::size_t>(indexed_)]);
    next_[static_cast<std::size_t>(indexed_)] = -1;
    std::size_t at = Home(key);
    while (Current(BucketAt(at)) && BucketAt(at).key != key)
      at = (at + 1) & (kBuckets - 1);
    Bucket& bucket = BucketAt(at);
    if (Current(bucket)) {
      next_[static_cast<std::size_t>(bucket.last)] = indexed_;
      bucket.last = indexed_;
    } else {
      bucket = {key, run_ + 1, indexed_, indexed_};
    }
  }
}

std::size_t AirportKeyIndex::Find(std::uint32_t airport) const {
  for (std::size_t at = Home(airport); Current(BucketAt(at)); at = (at + 1) & (kBuckets - 1)) {
    if (BucketAt(at).key == airport) return at;
  }
  return kBuckets;
}

int AirportKeyIndex::First(std::uint32_t key) const {
  const std::size_t at = Find(AirportOfKey(key));
  return at < kBuckets ? BucketAt(at).first : -1;
}

void AirportKeyIndex::ForgetAllButFirst(std::uint32_t key) {
  const std::size_t at = Find(AirportOfKey(key));
  if (at == kBuckets) return;
  Bucket& bucket = BucketAt(at);
  bucket.last = bucket.first;
  next_[static_cast<std::size_t>(bucket.first)] = -1;
}

}  // namespace hangarscan
