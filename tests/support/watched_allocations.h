// The heap buffers the decoders ask for while a test runs, and a switch that refuses them all.
#pragma once

#include <cstddef>
#include <vector>

#include "bgl/bgl_decoder.h"

namespace hangarscan::fixture {

// Puts its own heap allocator into the parts a decoder is made with, starting with nothing
// recorded.
class WatchedAllocations {
 public:
  explicit WatchedAllocations(DecoderParts& parts);

  // The size of every request, in order, refused ones included.
  const std::vector<std::size_t>& Sizes() const;
  void Clear();
  void RefuseAll();
};

}  // namespace hangarscan::fixture
