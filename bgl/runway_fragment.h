// One runway sub-record (id 0x0004, or 0x003E as the Prepar3D v4 SDK writes it) of an airport
// record rendered as its runway fragment,
// "@R<surface>,<length>,<primary end>,<secondary end><placeholders>;", appended to the airport's
// runwayData. The airport's first runway writes the altitude field before its fragment.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "bgl/airport_slots.h"
#include "bgl/flow.h"

namespace hangarscan {

class BglDecoder;

inline constexpr std::uint16_t kRunwaySubRecordId = 0x0004;
// The SDK's runway: the same fields up to the length and beyond, then a material id and the
// runway's own sub-records. Only the fields up to the length are read, so it is one runway more.
inline constexpr std::uint16_t kRunwayV4SubRecordId = 0x003E;
// The fields read reach up to the end of the length at offset 32.
inline constexpr std::size_t kRunwayFieldsBytes = 36;

inline constexpr std::array<const char*, 45> kRunwayNumberNames = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14",
    "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29",
    "30", "31", "32", "33", "34", "35", "36", "n",  "ne", "e",  "se", "s",  "sw", "w",  "nw"};

inline constexpr std::array<const char*, 15> kRunwayDesignatorNames = {
    "", "L", "R", "C", "W", "A", "B", "", "", "", "", "", "", "", ""};

// The runway length truncated toward zero; outside the 32-bit range, or not a number,
// -2147483648.
std::int32_t RunwayLengthValue(float length);

// The altitude value of the altitude field: altitude / 100.0, truncated toward zero.
std::int32_t AltitudeValue(double altitude);

// Appends to the decoder's airport record. `subRecord` holds at least kRunwayFieldsBytes. Raises
// RunwaysFound, the airport's runway count and, per placeholder, IlsPlaceholderCount. Abandon,
// after its report, when runwayData grows past 2,000 characters.
Flow AppendRunwayFragment(BglDecoder& decoder, std::span<const std::uint8_t> subRecord);

}  // namespace hangarscan
