#include "bgl/ils_section.h"

#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "base/text.h"
#include "base/text_builder.h"
#include "bgl/bgl_decoder.h"
#include "bgl/byte_reader.h"
#include "bgl/ident_codec.h"
#include "bgl/record_buffer.h"
#include "bgl/sub_records.h"

namespace hangarscan {
namespace {

constexpr std::size_t kNavaidSizeAt = 2;
constexpr std::size_t kNavaidTypeAt = 6;
constexpr std::size_t kFrequencyAt = 20;  // hertz
constexpr std::size_t kMagneticVariationAt = 28;
constexpr std::size_t kNavaidIdentAt = 32;  // shifted base-38
constexpr std::size_t kLocalizerHeadingAt = 8;
constexpr std::int32_t kMinSubRecordArea = 6;

using NavaidFixedPart = std::array<std::uint8_t, kNavaidFixedBytes>;

std::size_t FieldsBytes(std::uint16_t id) {
  return id == kLocalizerSubRecordId ? kLocalizerFieldsBytes : kSubRecordHeaderBytes;
}

// The heading of the area's last localizer, none without one. The walk ends at the first
// sub-record that does not lie whole inside the area (size 0 or below 6, past the end, a header
// cut by the end) or a localizer too short for its heading; what stood before it counts.
std::optional<float> LastLocalizerHeading(std::span<const std::uint8_t> area) {
  std::optional<float> heading;
  WalkSubRecords(area, FieldsBytes, [&heading](std::span<const std::uint8_t> subRecord) {
    if (U16At(subRecord, 0) == kLocalizerSubRecordId)
      heading = F32At(subRecord, kLocalizerHeadingAt);
    return Flow::GoOn;
  });
  return heading;
}

void RenderFragment(IlsFragment& entry, const NavaidFixedPart& fixed, float localizerHeading) {
  std::array<char, kIdentTextBytes> ident{};
  DecodeIdentShifted(ident, U32At(fixed, kNavaidIdentAt));
  const std::uint32_t kilohertz = U32At(fixed, kFrequencyAt) / 1000;
  // "$*%s,%i,%i$"
  TextBuilder(entry)
      .Add("$*")
      .Add(TextOf(ident))
      .Add(',')
      .AddInt(static_cast<int>(kilohertz))
      .Add(',')
      .AddInt(IlsHeading(F32At(fixed, kMagneticVariationAt), localizerHeading))
      .Add('$');
}

void ReportAreaBufferRefused(BglDecoder& d, std::size_t count) {
  // The count the message has always named: the area and five bytes of slack.
  d.Report().Error(
      "ERROR ! unable to allocate BufferOfRestingRecord !!! - bypassing BGL See Log file", "Error!",
      "%s %lld\n", "ERROR ! unable to allocate BufferOfRestingRecord !!! - bypassing BGL",
      static_cast<long long>(count) + 5);
}

// Where the file stands within a subsection: a record that follows the bytes last read needs no
// seek, which would drop the stream's buffer.
class SubsectionCursor {
 public:
  explicit SubsectionCursor(BglDecoder& decoder) : decoder_(decoder) {}
  BglDecoder& Decoder() const { return decoder_; }
  bool SeekTo(std::uint64_t offset) {
    if (placed_ && position_ == offset) return true;
    placed_ = true;
    position_ = offset;
    return decoder_.Seek(offset, "ILS structure");
  }
  // After a failed read the file is abandoned, so the position no longer matters.
  bool Read(std::string_view label, std::span<std::uint8_t> buffer) {
    position_ += buffer.size();
    return decoder_.CheckedRead(label, buffer);
  }

 private:
  BglDecoder& decoder_;
  bool placed_ = false;  // the file has been sought within the subsection
  std::uint64_t position_ = 0;
};

// Reads the sub-record area that follows the fixed part and finds its localizer. Abandon, after
// the report, when the area cannot be read.
Flow ReadLocalizer(SubsectionCursor& cursor, std::size_t count, std::optional<float>& heading) {
  RecordBuffer buffer(cursor.Decoder(), cursor.Decoder().File().areaBuffer);
  const auto area = buffer.Take(count, "ILS addditionnal record", ReportAreaBufferRefused);
  if (!area || !cursor.Read("ILS addditionnal record", *area)) return Flow::Abandon;
  heading = LastLocalizerHeading(*area);
  return Flow::GoOn;
}

// Decodes the navaid record at `recordAt`; `size` receives its size, which places the next one.
Flow ReadNavaidRecord(SubsectionCursor& cursor, std::uint64_t recordAt, std::uint32_t& size) {
  if (!cursor.SeekTo(recordAt)) return Flow::Abandon;
  NavaidFixedPart fixed{};
  if (!cursor.Read("ILS structure", fixed)) return Flow::Abandon;
  size = U32At(fixed, kNavaidSizeAt);
  if (U8At(fixed, kNavaidTypeAt) != kIlsNavaidType) return Flow::GoOn;
  const auto rest = static_cast<std::int32_t>(size - static_cast<std::uint32_t>(kNavaidFixedBytes));
  if (rest < kMinSubRecordArea) return Flow::GoOn;
  // A full table takes no more fragments; such an ILS is not even read.
  BglFileTables& file = cursor.Decoder().File();
  if (file.ilsFragmentCount >= kIlsFragmentEntries) return Flow::GoOn;

  std::optional<float> heading;
  if (ReadLocalizer(cursor, static_cast<std::size_t>(rest), heading) == Flow::Abandon)
    return Flow::Abandon;
  if (!heading) return Flow::GoOn;
  // Several localizers would each render into the same entry: the last one stands.
  RenderFragment(file.ilsFragments[file.ilsFragmentCount], fixed, *heading);
  ++file.ilsFragmentCount;
  ++cursor.Decoder().Counters().ilsFound;
  return Flow::GoOn;
}

Flow ReadIlsSubsection(BglDecoder& d, const SubSecPtr& subsection) {
  SubsectionCursor cursor(d);
  std::uint64_t runningOffset = 0;
  for (std::uint32_t k = 0; k < subsection.recordCount; ++k) {
    std::uint32_t size = 0;
    if (ReadNavaidRecord(cursor, subsection.fileOffset + runningOffset, size) == Flow::Abandon)
      return Flow::Abandon;
    // Every further record would be this one again, to the same effect: nothing.
    if (size == 0) break;
    runningOffset += size;
  }
  return Flow::GoOn;
}

}  // namespace

std::int32_t IlsHeading(float magneticVariation, float localizerHeading) {
  float sum = magneticVariation - 360.0f;
  sum += localizerHeading;
  sum += 0.5f;
  const double down = std::floor(static_cast<double>(sum));
  // A plain conversion outside the range is undefined; such a sum gets the value the x86
  // conversion gives it.
  std::int32_t heading = down >= -2147483648.0 && down < 2147483648.0
                             ? static_cast<std::int32_t>(down)
                             : std::numeric_limits<std::int32_t>::min();
  if (heading < 0) heading += 360;
  if (heading > 360) heading -= 360;
  return heading;
}

Flow ReadIlsSection(BglDecoder& decoder, int sectionIndex) {
  return decoder.ForEachSubsection(sectionIndex, "ILS subsection", ReadIlsSubsection);
}

}  // namespace hangarscan
