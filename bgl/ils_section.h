// The navaid sections of a BGL file (type 19): every ILS record with a localizer is rendered as
// an ILS fragment, "$*<ident>,<kHz>,<heading>$", into the decoder's fragment table, where the
// ILS substitution finds it. ReadIlsSection is the section handler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bgl/flow.h"

namespace hangarscan {

class BglDecoder;

inline constexpr std::size_t kNavaidFixedBytes = 40;
inline constexpr std::uint8_t kIlsNavaidType = 4;
inline constexpr std::uint16_t kLocalizerSubRecordId = 0x0014;
// The heading at offset 8 is the last field read from a localizer.
inline constexpr std::size_t kLocalizerFieldsBytes = 12;

// Whole degrees from 0 to 360 for any sane input: magnetic variation - 360 + heading + 0.5 in
// single precision, rounded down, then one turn added below 0 or taken off above 360. A sum
// that is not a number or lies outside the 32-bit range counts as -2147483648 before the turns.
std::int32_t IlsHeading(float magneticVariation, float localizerHeading);

Flow ReadIlsSection(BglDecoder& decoder, int sectionIndex);

}  // namespace hangarscan
