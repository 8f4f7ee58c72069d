#include "tests/support/watched_allocations.h"

#include <memory>

namespace hangarscan::fixture {
namespace {

// The allocator is a plain function, so what it records lives here.
std::vector<std::size_t> gRequests;
bool gRefuse = false;

std::unique_ptr<std::uint8_t[]> Watched(std::size_t bytes) {
  gRequests.push_back(bytes);
  if (gRefuse) return nullptr;
  return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes]);
}

}  // namespace

WatchedAllocations::WatchedAllocations(DecoderParts& parts) {
  parts.heapBuffers = Watched;
  Clear();
  gRefuse = false;
}

const std::vector<std::size_t>& WatchedAllocations::Sizes() const {
  return gRequests;
}

void WatchedAllocations::Clear() {
  gRequests.clear();
}

void WatchedAllocations::RefuseAll() {
  gRefuse = true;
}

}  // namespace hangarscan::fixture
