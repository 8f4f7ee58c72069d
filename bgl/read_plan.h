// What a refresh reads of one BGL file: the header, the section table, and the subsection tables
// and subsection data of the airport, navaid and name-list sections. The benchmark's I/O floor
// reads exactly this, and the read-ahead reads it before the decoder asks.
#pragma once

#include <cstdint>
#include <span>

namespace hangarscan {

class ReadPlanReader {
 public:
  virtual ~ReadPlanReader() = default;
  // The `count` bytes at `offset` of a table the plan goes on from, or fewer when the file does
  // not hold them all. Valid until the next call.
  virtual std::span<const std::uint8_t> Table(std::uint64_t offset, std::uint32_t count) = 0;
  // A region only the decoder needs. False ends the plan.
  virtual bool Data(std::uint64_t offset, std::uint32_t count) = 0;
};

// Hands the file's regions to `reader` in the order its tables list them: header, section table,
// then per section the decoder takes its subsection table and each subsection's data. Ends where
// the decoder would abandon the file for its tables.
void FollowReadPlan(ReadPlanReader& reader);

}  // namespace hangarscan
