#include "base/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace hangarscan {
namespace {

constexpr std::string_view kDigitPairs =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of `magnitude` backwards from `end`, two a step from the last: most numbers
// of a record take one to three steps. Answers where they begin.
template <typename Unsigned>
char* WriteDigits(Unsigned magnitude, char* end) {
  char* at = end;
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--at = kDigitPairs[pair + 1];
    *--at = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<std::size_t>(magnitude) * 2;
    *--at = kDigitPairs[pair + 1];
    *--at = kDigitPairs[pair];
  } else {
    *--at = static_cast<char>('0' + magnitude);
  }
  return at;
}

}  // namespace

int FormatText(char* buffer, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int wanted = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  if (wanted < 0) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<std::size_t>(wanted) < size ? wanted : static_cast<int>(size) - 1;
}

NumberText::NumberText(std::int64_t value, int width) {
  // The magnitude as unsigned, so the lowest value has one too.
  const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
  char* const end = text_.data() + text_.size();
  // A record's numbers fit 32 bits, whose steps cost less than those of 64.
  char* at = magnitude <= UINT32_MAX ? WriteDigits(static_cast<std::uint32_t>(magnitude), end)
                                     : WriteDigits(magnitude, end);
  // "%0*i" counts the sign in the width.
  const std::ptrdiff_t digits = std::clamp(width, 0, 24) - (value < 0 ? 1 : 0);
  while (end - at < digits)
    *--at = '0';
  if (value < 0) *--at = '-';
  start_ = static_cast<std::size_t>(at - text_.data());
}

}  // namespace hangarscan
