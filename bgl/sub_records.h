// The sub-records of an airport or navaid record: each starts with an unsigned 16-bit id and an
// unsigned 32-bit size that includes this header; the next starts `size` bytes after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "bgl/byte_reader.h"
#include "bgl/flow.h"

namespace hangarscan {

inline constexpr std::size_t kSubRecordHeaderBytes = 6;

// A sub-record that does not lie whole inside its record's data or is too short for its fields.
struct SubRecordFault {
  std::uint16_t id;
  std::uint32_t size;
  std::size_t offset;
};

struct SubRecordWalk {
  Flow outcome = Flow::GoOn;            // Abandon when a visit asked for it
  std::optional<SubRecordFault> fault;  // the sub-record the walk stopped at
};

// Hands each sub-record of `data`, header included, to `visit` (which answers a Flow) in order.
// The walk stops at the first sub-record that does not lie whole inside the data or is shorter
// than fieldsBytes(id), before visiting it, or when a visit answers Abandon.
template <typename FieldsBytes, typename Visit>
SubRecordWalk WalkSubRecords(std::span<const std::uint8_t> data, FieldsBytes fieldsBytes,
                             Visit visit) {
  std::size_t offset = 0;
  while (offset < data.size()) {
    const std::uint16_t id = U16At(data, offset);
    const std::uint32_t size = U32At(data, offset + 2);
    const std::size_t left = data.size() - offset;
    if (left < kSubRecordHeaderBytes || size < fieldsBytes(id) || size > left)
      return {Flow::GoOn, SubRecordFault{id, size, offset}};
    if (visit(data.subspan(offset, size)) == Flow::Abandon) return {Flow::Abandon, std::nullopt};
    offset += size;
  }
  return {};
}

}  // namespace hangarscan
