#include "bgl/com_fragment.h"

#include <algorithm>
#include <array>
#include <bit>

#include "base/text.h"
#include "bgl/bgl_decoder.h"
#include "bgl/byte_reader.h"

namespace hangarscan {
namespace {

constexpr std::uint16_t kLastComType = 15;

Flow ReportComTextTooLong(Reporter& report, const FragmentText<kFragmentTextBytes>& comData) {
  report.Error("ERROR ! cComData>2000 - bypassing BGL see Log file!", "Error!", "%s\n",
               "ERROR ! cComData>2000 - bypassing BGL, dump starting:");
  report.Log("%s%s\n", "cComData:", comData.CStr());
  report.Log("%s\n", "Dump end");
  return Flow::Abandon;
}

}  // namespace

double ComMegahertz(std::uint32_t hertz) {
  return static_cast<double>(static_cast<float>(hertz) / 1000000.0f);
}

MegahertzText::MegahertzText(std::uint32_t hertz) {
  // The float is significand * 2^-shift; below 4,295 MHz and, when not zero, at least 1 Hz, so
  // the shift lies from 11 to 43 and the significand times 1000 fits 34 bits.
  const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(ComMegahertz(hertz)));
  const std::uint64_t significand = bits == 0 ? 0 : (bits & 0x7FFFFFu) | 0x800000u;
  const int shift = 150 - static_cast<int>(bits >> 23);
  std::uint64_t thousandths = 0;
  if (significand != 0) {
    const std::uint64_t scaled = significand * 1000;
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const std::uint64_t rest = scaled & ((half << 1) - 1);
    thousandths = scaled >> shift;
    if (rest > half || (rest == half && (thousandths & 1) != 0)) ++thousandths;
  }
  // The thousandths with at least four digits, the point put before the last three.
  const NumberText digitsText(static_cast<std::int64_t>(thousandths), 4);
  const std::string_view digits = digitsText.View();
  const std::size_t point = digits.size() - 3;
  std::copy(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(point), text.begin());
  text[point] = '.';
  std::copy(digits.end() - 3, digits.end(), text.begin() + static_cast<std::ptrdiff_t>(point) + 1);
  length = digits.size() + 1;
}

Flow AppendComFragment(BglDecoder& d, std::span<const std::uint8_t> subRecord) {
  FragmentText<kFragmentTextBytes>& comData = d.File().airport.comData;
  const std::uint16_t type = U16At(subRecord, 6);
  if (type == 0 || type > kLastComType) return Flow::GoOn;
  comData.Append('~');
  comData.Append(MegahertzText(U32At(subRecord, 8)).View());
  comData.Append(',');
  comData.Append(NumberText(type).View());
  comData.Append(';');
  if (comData.Size() > kMaxFragmentTextLength) return ReportComTextTooLong(d.Report(), comData);
  ++d.Counters().comsFound;
  return Flow::GoOn;
}

}  // namespace hangarscan
