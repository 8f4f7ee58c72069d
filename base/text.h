// Zero-terminated texts in fixed buffers, the shape every stored text of the program has.
#pragma once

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
