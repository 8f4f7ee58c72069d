// The saved results' block on the fuzzer's bytes, read from memory as a refresh reads the file:
// once as it comes, and once with its length and checksum made right, so that inputs reach the
// entries behind them. Each entry of a block that loads is applied to a refresh's tables as a
// walk applies it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bgl/saved_results.h"
#include "fuzz/fuzz_support.h"

namespace hangarscan::fuzz {
namespace {

constexpr std::size_t kLengthAt = 8;  // after the magic
constexpr std::size_t kHeaderBytes = 16;

std::vector<std::uint8_t> WithLengthAndChecksumRight(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() < kHeaderBytes + 8) return bytes;
  for (std::size_t i = 0; i < 8; ++i)
    bytes[kLengthAt + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(size) >> (8 * i));
  const std::uint64_t checksum = BlockChecksum({bytes.data(), bytes.size() - 8});
  for (std::size_t i = 0; i < 8; ++i)
    bytes[bytes.size() - 8 + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
  return bytes;
}

void ApplyAll(std::vector<std::uint8_t> bytes, FuzzRun& run) {
  SavedResults saved;
  if (saved.Load(std::move(bytes), "") != SavedRefusal::Loaded) return;
  run.Reset();
  for (std::size_t i = 0; i < saved.Size(); ++i)
    run.Applier().ApplySaved("saved.bgl", saved, static_cast<int>(i));
  run.CheckTableInvariants();
}

}  // namespace
}  // namespace hangarscan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hangarscan;
  fuzz::RefuseWrittenFiles();
  static fuzz::FuzzRun run;
  fuzz::ApplyAll(std::vector<std::uint8_t>(data, data + size), run);
  fuzz::ApplyAll(fuzz::WithLengthAndChecksumRight(data, size), run);
  return 0;
}
