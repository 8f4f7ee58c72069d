// Zero-terminated texts in fixed buffers, the shape every stored text of the program has.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__MINGW32__)
#define HS_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__)
#define HS_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define HS_PRINTF_FORMAT(fmt, args)
#endif

namespace hangarscan {

// snprintf that never overruns: returns the length written, at most size - 1.
int FormatText(char* buffer, std::size_t size, const char* format, ...) HS_PRINTF_FORMAT(3, 4);

// A number as "%i" prints it, or as "%0*i" with a width: zeros after the sign up to the width.
// For the texts built per record, where a format would cost more than the rest of the record.
class NumberText {
 public:
  explicit NumberText(std::int64_t value, int width = 0);
  std::string_view View() const { return {text_.data() + start_, text_.size() - start_}; }

 private:
  // Written from its end backwards: the sign, up to 24 zeros and up to 20 digits.
  std::array<char, 48> text_;
  std::size_t start_;
};

namespace text_digits {

inline constexpr std::string_view kDigitPairs =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of `magnitude` backwards from `end`, two a step from the last: most numbers
// of a record take one to three steps. Answers where they begin.
template <typename Unsigned>
inline char* WriteDigits(Unsigned magnitude, char* end) {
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

}  // namespace text_digits

// Inline: records format many numbers each, and most calls need neither the sign nor the width.
inline NumberText::NumberText(std::int64_t value, int width) {
  // The magnitude as unsigned, so the lowest value has one too.
  const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
  char* const end = text_.data() + text_.size();
  // A record's numbers fit 32 bits, whose steps cost less than those of 64.
  char* at = magnitude <= UINT32_MAX
                 ? text_digits::WriteDigits(static_cast<std::uint32_t>(magnitude), end)
                 : text_digits::WriteDigits(magnitude, end);
  // "%0*i" counts the sign in the width.
  const std::ptrdiff_t digits = std::clamp(width, 0, 24) - (value < 0 ? 1 : 0);
  while (end - at < digits)
    *--at = '0';
  if (value < 0) *--at = '-';
  start_ = static_cast<std::size_t>(at - text_.data());
}

// The text of a zero-terminated buffer (all of it when no terminator is inside).
template <std::size_t kN>
std::string_view TextOf(const std::array<char, kN>& buffer) {
  return {buffer.data(), strnlen(buffer.data(), kN)};
}

// Copies text into a buffer, cut to fit with its terminator.
template <std::size_t kN>
void CopyText(std::array<char, kN>& buffer, std::string_view text) {
  const std::size_t length = text.size() < kN ? text.size() : kN - 1;
  std::memcpy(buffer.data(), text.data(), length);
  buffer[length] = '\0';
}

// Copies text whole into a buffer; when it does not fit with its terminator the buffer is left
// empty and the answer is false.
template <std::size_t kN>
bool CopyWhole(std::array<char, kN>& buffer, std::string_view text) {
  if (text.size() >= kN) {
    buffer[0] = '\0';
    return false;
  }
  CopyText(buffer, text);
  return true;
}

}  // namespace hangarscan
