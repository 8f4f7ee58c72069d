#include "tools/bench/floor_reads.h"

#include <algorithm>
#include <span>
#include <string>

#include "bgl/read_plan.h"
#include "platform/file_io.h"

namespace hangarscan {
namespace {

class FloorFile final : public ReadPlanReader {
 public:
  FloorFile(std::span<std::uint8_t> readBuffer, FloorTotals& readTotals)
      : buffer_(readBuffer), totals_(readTotals) {}

  bool Open(std::string_view path) { return file_.Open(std::string(path)); }

  std::span<const std::uint8_t> Table(std::uint64_t offset, std::uint32_t count) override {
    if (!ReadAt(offset, count)) return {};
    return buffer_.first(count);
  }
  bool Data(std::uint64_t offset, std::uint32_t count) override { return ReadAt(offset, count); }

 private:
  // Reads `count` bytes at `offset`; the last piece stays at the start of the buffer.
  bool ReadAt(std::uint64_t offset, std::uint64_t count) {
    while (count > 0) {
      const std::size_t piece =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_.size()));
      if (file_.ReadAt(offset, buffer_.data(), piece) != piece) return false;
      offset += piece;
      count -= piece;
      totals_.bytes += piece;
      totals_.checksum += buffer_[0] + buffer_[piece - 1];
    }
    return true;
  }

  std::span<std::uint8_t> buffer_;
  FloorTotals& totals_;
  BinaryInFile file_;
};

}  // namespace

FloorTotals& FloorTotals::operator+=(const FloorTotals& other) {
  files += other.files;
  bytes += other.bytes;
  checksum += other.checksum;
  return *this;
}

void FloorReader::ReadBglFile(std::string_view path) {
  FloorFile file(buffer_, totals_);
  if (!file.Open(path)) return;
  ++totals_.files;
  FollowReadPlan(file);
}

}  // namespace hangarscan
