// What the readers of Prepar3D's configuration files (scenery.cfg, add-ons.cfg, add-on.xml)
// share: the size they accept, how a fault is reported, and the bytes of a file turned into
// UTF-8 text. Pure functions over bytes in memory; the callers do the file I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hangarscan {

// A larger file is refused whole: a real scenery.cfg of a few thousand areas is well below 1 MB.
inline constexpr std::size_t kMaxConfigBytes = 4 * 1024 * 1024;
// Sections and keys of an INI file, components of an add-on.xml: more is a fault, which keeps
// the memory a hostile file can make the readers take in proportion to what a real one needs.
inline constexpr std::size_t kMaxConfigEntries = 100'000;

// Why a file was refused. The reason is a fixed English text.
struct ConfigFault {
  int line = 0;  // 1-based line of the fault; 0 when it concerns the file as a whole (its size)
  std::string_view reason;
};

struct DecodedText {
  std::string text;  // UTF-8 without a byte-order mark; empty when there is a fault
  std::optional<ConfigFault> fault;
};

// The file's bytes as UTF-8: UTF-8 with or without its byte-order mark is taken as it is (bytes
// that are not UTF-8 pass unchanged, as paths in the system's code page do), UTF-16 LE or BE
// with a byte-order mark is converted. Faults: a file over kMaxConfigBytes, UTF-16 of an odd
// length or with a surrogate that is not one of a pair, a NUL character (binary content, or
// UTF-16 without its mark).
DecodedText DecodeConfigText(std::string_view bytes);

// The 1-based line that the text's byte at offset lies on.
int LineAt(std::string_view text, std::size_t offset);

// The text without the blanks around it: space, tab, CR, LF, VT, FF.
std::string_view TrimBlanks(std::string_view text);

// Appends the character's UTF-8 bytes; code is a Unicode scalar value.
void AppendUtf8(std::string& out, std::uint32_t code);

// Letters A to Z equal to a to z, every other byte as it is.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace hangarscan
