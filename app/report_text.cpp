#include "app/report_text.h"

#include <array>
#include <cstdint>

#include "env/config_text.h"

namespace hangarscan {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// Code page 1252 from 0x80 to 0x9F; zero where it defines no character.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::uint32_t Printable(std::uint32_t code) {
  const bool control = (code < 0x20 && code != '\t' && code != '\r' && code != '\n') ||
                       (code >= 0x7F && code <= 0x9F);
  return control ? kReplacement : code;
}

std::uint32_t FromCodePage(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    const std::uint16_t code = kHighControls[byte - 0x80];
    return code == 0 ? kReplacement : code;
  }
  return Printable(byte);
}

// The length of the well-formed UTF-8 sequence at the start of `bytes` and its character; 0 when
// it does not start with one (overlong forms and surrogates are not well formed).
std::size_t Utf8Sequence(std::string_view bytes, std::uint32_t& code) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  std::uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The character at the start of the text, and how many bytes it takes.
std::size_t NextCharacter(std::string_view bytes, TextBytes kind, std::uint32_t& code) {
  const auto byte = static_cast<unsigned char>(bytes[0]);
  if (byte >= 0x80 && kind == TextBytes::System) {
    const std::size_t length = Utf8Sequence(bytes, code);
    if (length > 0) {
      code = Printable(code);
      return length;
    }
  }
  code = FromCodePage(byte);
  return 1;
}

// The bytes that end a run of plain text: any outside printable ASCII, and those of `special`.
using StopBytes = std::array<bool, 256>;
constexpr StopBytes StopBytesWith(std::string_view special) {
  StopBytes stops{};
  for (std::size_t byte = 0; byte < stops.size(); ++byte)
    stops[byte] = byte < 0x20 || byte > 0x7E;
  for (const char c : special)
    stops[static_cast<unsigned char>(c)] = true;
  return stops;
}
constexpr StopBytes kHtmlStops = StopBytesWith("&<>\"'");
constexpr StopBytes kScriptStops = StopBytesWith("\\\"<>&");

// Calls use(code) for each character of the text, after appending the runs of plain text to
// `out` as they are: most of what the page shows.
template <typename Use>
void ForEachCharacter(std::string& out, std::string_view bytes, TextBytes kind,
                      const StopBytes& stops, Use use) {
  while (!bytes.empty()) {
    std::size_t plain = 0;
    while (plain < bytes.size() && !stops[static_cast<unsigned char>(bytes[plain])])
      ++plain;
    out.append(bytes.substr(0, plain));
    bytes.remove_prefix(plain);
    if (bytes.empty()) return;
    std::uint32_t code = 0;
    bytes.remove_prefix(NextCharacter(bytes, kind, code));
    use(code);
  }
}

void AppendHex4(std::string& out, std::uint32_t code) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += kDigits[(code >> shift) & 0xF];
}

}  // namespace

void AppendHtmlText(std::string& out, std::string_view bytes, TextBytes kind) {
  ForEachCharacter(out, bytes, kind, kHtmlStops, [&out](std::uint32_t code) {
    switch (code) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        AppendUtf8(out, code);
    }
  });
}

void AppendScriptText(std::string& out, std::string_view bytes, TextBytes kind) {
  ForEachCharacter(out, bytes, kind, kScriptStops, [&out](std::uint32_t code) {
    if (code == '\\' || code == '"') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code < 0x20 || code == '<' || code == '>' || code == '&' || code == 0x2028 ||
               code == 0x2029) {
      AppendHex4(out, code);
    } else {
      AppendUtf8(out, code);
    }
  });
}

}  // namespace hangarscan
