#include "env/config_text.h"

#include <algorithm>
#include <cstdint>

namespace hangarscan {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

DecodedText Fault(int line, std::string_view reason) {
  return {{}, ConfigFault{line, reason}};
}

DecodedText FromUtf16(std::string_view units, bool bigEndian) {
  DecodedText decoded;
  std::string& out = decoded.text;
  out.reserve(units.size());
  const auto unitAt = [&](std::size_t i) -> std::uint32_t {
    const auto first = static_cast<std::uint8_t>(units[i]);
    const auto second = static_cast<std::uint8_t>(units[i + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  const std::size_t whole = units.size() & ~std::size_t{1};
  for (std::size_t i = 0; i < whole; i += 2) {
    std::uint32_t code = unitAt(i);
    if (code >= 0xDC00 && code <= 0xDFFF) return Fault(LineAt(out, out.size()), "invalid UTF-16");
    if (code >= 0xD800 && code <= 0xDBFF) {
      const std::uint32_t low = i + 2 < whole ? unitAt(i + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) return Fault(LineAt(out, out.size()), "invalid UTF-16");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(out, code);
  }
  if (whole != units.size()) return Fault(LineAt(out, out.size()), "UTF-16 of an odd length");
  return decoded;
}

}  // namespace

DecodedText DecodeConfigText(std::string_view bytes) {
  if (bytes.size() > kMaxConfigBytes) return Fault(0, "file larger than 4 MB");
  DecodedText decoded;
  if (bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark)) {
    decoded = FromUtf16(bytes.substr(2), bytes.starts_with(kUtf16BeMark));
    if (decoded.fault) return decoded;
  } else {
    if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
    decoded.text.assign(bytes);
  }
  const std::size_t nul = decoded.text.find('\0');
  if (nul != std::string::npos) return Fault(LineAt(decoded.text, nul), "binary content");
  return decoded;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

int LineAt(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  return 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace hangarscan
