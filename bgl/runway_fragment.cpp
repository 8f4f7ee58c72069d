#include "bgl/runway_fragment.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "base/text.h"
#include "bgl/bgl_decoder.h"
#include "bgl/byte_reader.h"
#include "bgl/ident_codec.h"
#include "bgl/ils_placeholder.h"

namespace hangarscan {
namespace {

// The placeholder the ILS substitution later replaces with the ILS data; none without an ILS.
std::optional<IlsPlaceholder> PlaceholderFor(BglDecoder& d, RunwayEnd end, std::uint32_t ilsField) {
  if (ilsField == 0) return std::nullopt;
  std::array<char, kIdentTextBytes> ident{};
  DecodeIdentRaw(ident, ilsField);
  d.File().airport.ilsFlag = 1;
  ++d.File().ilsPlaceholderCount;
  return IlsPlaceholder(end, TextOf(ident));
}

// Numbers above 44 name the last entry, "nw"; designators above 14 the last, empty one.
const char* NumberName(std::uint8_t number) {
  return kRunwayNumberNames[std::min<std::size_t>(number, kRunwayNumberNames.size() - 1)];
}

const char* DesignatorName(std::uint8_t designator) {
  return kRunwayDesignatorNames[std::min<std::size_t>(designator,
                                                      kRunwayDesignatorNames.size() - 1)];
}

void AppendAltitudeField(AirportWork& airport) {
  airport.runwayData.Append(kAltitudeMarker);
  airport.runwayData.Append(NumberText(AltitudeValue(airport.altitude)).View());
  airport.runwayData.Append(';');
}

Flow ReportRunwayTextTooLong(Reporter& report, const AirportWork& airport) {
  const char* text = airport.runwayData.CStr();
  report.Error("ERROR ! cRunwayData)>2000 ! - bypassing BGL see Log file", "Error!", "%s%s\n",
               "ERROR cRunwayData)>2000 - bypassing BGL dump starting:", text);
  report.Log("%s%s\n", "cRunwayData: ", text);
  report.Log("%s\n", "Dump end");
  return Flow::Abandon;
}

}  // namespace

std::int32_t RunwayLengthValue(float length) {
  // A plain conversion of a value outside the range is undefined; the range is checked first.
  if (!(length >= -2147483648.0f && length < 2147483648.0f))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(length);
}

std::int32_t AltitudeValue(double altitude) {
  return static_cast<std::int32_t>(altitude / 100.0);
}

Flow AppendRunwayFragment(BglDecoder& d, std::span<const std::uint8_t> subRecord) {
  AirportWork& airport = d.File().airport;
  ++d.Counters().runwaysFound;
  ++airport.runwayCount;
  const auto primaryIls = PlaceholderFor(d, RunwayEnd::Primary, U32At(subRecord, 12));
  const auto secondaryIls = PlaceholderFor(d, RunwayEnd::Secondary, U32At(subRecord, 16));

  if (airport.runwayData.Empty()) AppendAltitudeField(airport);

  // "@R%u,%i,%s%s,%s%s%s%s;" appended piece by piece: the same text without a format's cost.
  FragmentText<kFragmentTextBytes>& text = airport.runwayData;
  text.Append("@R");
  text.Append(NumberText(U16At(subRecord, 6)).View());
  text.Append(',');
  text.Append(NumberText(RunwayLengthValue(F32At(subRecord, 32))).View());
  text.Append(',');
  text.Append(NumberName(U8At(subRecord, 8)));
  text.Append(DesignatorName(U8At(subRecord, 9)));
  text.Append(',');
  text.Append(NumberName(U8At(subRecord, 10)));
  text.Append(DesignatorName(U8At(subRecord, 11)));
  if (primaryIls) text.Append(primaryIls->View());
  if (secondaryIls) text.Append(secondaryIls->View());
  text.Append(';');

  if (airport.runwayData.Size() > kMaxFragmentTextLength)
    return ReportRunwayTextTooLong(d.Report(), airport);
  return Flow::GoOn;
}

}  // namespace hangarscan
