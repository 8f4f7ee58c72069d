// An airport's position in degrees, from the longitude and latitude fields of its record: what a
// map of the airports is drawn from.
#pragma once

#include <cstdint>

#include "bgl/airport_slots.h"

namespace hangarscan {

struct Position {
  double latitude;   // north positive
  double longitude;  // east positive
};

inline Position PositionOfFields(std::uint32_t longitudeField, std::uint32_t latitudeField) {
  return {90.0 - static_cast<double>(latitudeField) * (45.0 / 134217728.0),
          static_cast<double>(longitudeField) * (15.0 / 33554432.0) - 180.0};
}

inline Position PositionOf(const BglAirportSlot& slot) {
  return PositionOfFields(U32At(slot.fixedRecord, kFixedLongitudeAt),
                          U32At(slot.fixedRecord, kFixedLatitudeAt));
}

}  // namespace hangarscan
