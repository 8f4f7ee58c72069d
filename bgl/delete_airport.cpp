#include "bgl/delete_airport.h"

#include "bgl/byte_reader.h"
#include "bgl/sub_records.h"

namespace hangarscan {

bool DeletesAllRunways(std::span<const std::uint8_t> subRecord) {
  ByteReader reader(subRecord);
  std::uint16_t flags = 0;
  if (!reader.Skip(kSubRecordHeaderBytes) || !reader.ReadU16(flags)) return false;
  return (flags & kDeleteAllRunwaysFlag) != 0;
}

}  // namespace hangarscan
