#include "tools/bench/floor_reads.h"

#include <algorithm>
#include <span>
#include <string>

#include "bgl/bgl_file.h"
#include "bgl/byte_reader.h"
#include "platform/file_io.h"

namespace hangarscan {
namespace {

// Where the file stands: a read that follows the last one needs no seek, as in the decoder.
struct FloorFile {
  FloorFile(std::span<std::uint8_t> readBuffer, FloorTotals& readTotals)
      : buffer(readBuffer), totals(readTotals) {}

  std::span<std::uint8_t> buffer;
  FloorTotals& totals;
  BinaryInFile file;
  std::uint64_t position = 0;

  // Reads `count` bytes at `offset`; the last piece stays at the start of the buffer.
  bool ReadAt(std::uint64_t offset, std::uint64_t count) {
    if (offset != position && !file.Seek(offset)) return false;
    position = offset;
    while (count > 0) {
      const std::size_t piece =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
      if (file.Read(buffer.data(), piece) != piece) return false;
      position += piece;
      count -= piece;
      totals.bytes += piece;
      totals.checksum += buffer[0] + buffer[piece - 1];
    }
    return true;
  }
};

bool IsDecoded(std::uint32_t type) {
  return type == kSectionAirport || type == kSectionNavaid || type == kSectionNameList;
}

void ReadSection(FloorFile& file, std::uint32_t count, std::uint32_t tableOffset) {
  if (count > static_cast<std::uint32_t>(kSubSecPtrEntries) ||
      !file.ReadAt(tableOffset, count * kSubSecPtrBytes))
    return;
  std::array<std::uint8_t, kSubSecPtrEntries * kSubSecPtrBytes> table;
  std::copy_n(file.buffer.begin(), count * kSubSecPtrBytes, table.begin());
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::span<const std::uint8_t> entry(table.data() + j * kSubSecPtrBytes, kSubSecPtrBytes);
    if (!file.ReadAt(U32At(entry, 8), U32At(entry, 12))) return;
  }
}

}  // namespace

FloorTotals& FloorTotals::operator+=(const FloorTotals& other) {
  files += other.files;
  bytes += other.bytes;
  checksum += other.checksum;
  return *this;
}

void FloorReader::ReadBglFile(std::string_view path) {
  FloorFile file(buffer_, totals_);
  if (!file.file.Open(std::string(path))) return;
  ++totals_.files;
  if (!file.ReadAt(0, kBglHeaderBytes)) return;
  const std::uint32_t sections = U32At(std::span(buffer_).first(kBglHeaderBytes), 20);
  if (sections > kMaxSections || !file.ReadAt(kBglHeaderBytes, sections * kSectionPointerBytes))
    return;
  std::array<std::uint8_t, kMaxSections * kSectionPointerBytes> pointers;
  std::copy_n(buffer_.begin(), sections * kSectionPointerBytes, pointers.begin());
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::span<const std::uint8_t> pointer(pointers.data() + i * kSectionPointerBytes,
                                                kSectionPointerBytes);
    if (IsDecoded(U32At(pointer, 0))) ReadSection(file, U32At(pointer, 8), U32At(pointer, 12));
  }
}

}  // namespace hangarscan
