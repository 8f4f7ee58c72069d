#include "bgl/airport_slots.h"

namespace hangarscan {

void WriteCorrectionMark(BglAirportSlot& slot) {
  for (std::size_t i = 0; i < 4; ++i)
    slot.fixedRecord[kFixedLatitudeAt + i] = static_cast<std::uint8_t>(kCorrectionMark >> (8 * i));
}

void ClearSlotTexts(BglAirportSlot& slot) {
  slot.positionKey.fill('\0');
  slot.runwayText.fill('\0');
  slot.comText.fill('\0');
  slot.ilsPending = 0;
}

}  // namespace hangarscan
