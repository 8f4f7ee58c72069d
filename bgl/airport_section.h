// The airport sections of a BGL file (type 3): every airport record is checked, its ident
// decoded, its position key computed and its sub-records walked into runway and COM texts; an
// airport with a runway or a helipad is stored in the next airport slot, one with neither is
// handed to the corrections. ReadAirportSection is the section handler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bgl/airport_slots.h"
#include "bgl/flow.h"

namespace hangarscan {

class BglDecoder;

inline constexpr std::uint16_t kHelipadSubRecordId = 0x0026;

// Thousandths of a degree, each coordinate shifted by 300 degrees, longitude first: 12 digits
// for any valid position.
void WritePositionKey(std::array<char, kPositionKeyBytes>& key, std::uint32_t longitudeField,
                      std::uint32_t latitudeField);

Flow ReadAirportSection(BglDecoder& decoder, int sectionIndex);

}  // namespace hangarscan
