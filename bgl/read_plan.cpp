#include "bgl/read_plan.h"

#include <algorithm>
#include <array>

#include "bgl/byte_reader.h"
#include "bgl/file_tables.h"

namespace hangarscan {
namespace {

bool IsDecoded(std::uint32_t type) {
  return type == kSectionAirport || type == kSectionNavaid || type == kSectionNameList;
}

// Copies a whole table out of the reader, which reuses its bytes at the next call.
template <std::size_t kBytes>
bool ReadTable(ReadPlanReader& reader, std::uint64_t offset, std::uint32_t count,
               std::array<std::uint8_t, kBytes>& table) {
  const std::span<const std::uint8_t> bytes = reader.Table(offset, count);
  if (bytes.size() != count) return false;
  std::copy(bytes.begin(), bytes.end(), table.begin());
  return true;
}

bool FollowSection(ReadPlanReader& reader, std::uint32_t count, std::uint32_t tableOffset) {
  if (count > static_cast<std::uint32_t>(kSubSecPtrEntries)) return false;
  std::array<std::uint8_t, kSubSecPtrEntries * kSubSecPtrBytes> table;
  if (!ReadTable(reader, tableOffset, count * kSubSecPtrBytes, table)) return false;
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::span<const std::uint8_t> entry(table.data() + j * kSubSecPtrBytes, kSubSecPtrBytes);
    if (!reader.Data(U32At(entry, 8), U32At(entry, 12))) return false;
  }
  return true;
}

}  // namespace

void FollowReadPlan(ReadPlanReader& reader) {
  std::array<std::uint8_t, kBglHeaderBytes> header;
  if (!ReadTable(reader, 0, kBglHeaderBytes, header)) return;
  const std::uint32_t sections = U32At(header, 20);
  std::array<std::uint8_t, kMaxSections * kSectionPointerBytes> pointers;
  if (sections > kMaxSections ||
      !ReadTable(reader, kBglHeaderBytes, sections * kSectionPointerBytes, pointers))
    return;
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::span<const std::uint8_t> pointer(pointers.data() + i * kSectionPointerBytes,
                                                kSectionPointerBytes);
    if (IsDecoded(U32At(pointer, 0)) &&
        !FollowSection(reader, U32At(pointer, 8), U32At(pointer, 12)))
      return;
  }
}

}  // namespace hangarscan
