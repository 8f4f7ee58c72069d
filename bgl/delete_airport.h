// The DeleteAirport sub-record (id 0x0033) that airport design tools write into an add-on
// airport: after its 6-byte header a 16-bit flags field, then one byte each for the counts of
// single runways, starts and frequencies to delete and one unused byte, then the entries those
// counts announce, 4 bytes each. Flag 0x0020 deletes every runway of the airport of that ident
// loaded before: the simulator then shows the add-on's airport alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hangarscan {

inline constexpr std::uint16_t kDeleteAirportSubRecordId = 0x0033;
inline constexpr std::uint16_t kDeleteAllRunwaysFlag = 0x0020;

// True when the sub-record, header included, is long enough for its flags and has "delete all
// runways" set. The counts and entries play no part.
bool DeletesAllRunways(std::span<const std::uint8_t> subRecord);

}  // namespace hangarscan
