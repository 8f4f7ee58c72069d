// The heap buffers the decoders ask for while a test runs, and a switch that refuses them all.
#pragma once

#include <cstddef>
#include <vector>

#include "bgl/record_buffer.h"
#include "tests/support/test_env.h"

namespace hangarscan::fixture {

// Replaces the decoders' heap allocator for its own life, starting with nothing recorded.
class WatchedAllocations {
 public:
  WatchedAllocations();

  // The size of every request, in order, refused ones included.
  const std::vector<std::size_t>& sizes() const;
  void Clear();
  void RefuseAll();

 private:
  ScopedOverride<HeapBufferAllocator> allocator_;
};

}  // namespace hangarscan::fixture
