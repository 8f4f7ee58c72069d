#include "env/addon_xml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace hangarscan {
namespace {

constexpr std::size_t kMaxDepth = 256;
constexpr std::string_view kXmlBlanks = " \t\r\n";

enum class Role { Other, Root, Name, Component, Category, Path };

struct OpenElement {
  std::string_view name;
  Role role;
  std::size_t at;  // offset of its start tag
};

struct Entity {
  std::string_view name;
  char value;
};

constexpr std::array<Entity, 5> kEntities = {
    {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsXmlChar(std::uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The digits of a character reference ("65" of "&#65;", "41" of "&#x41;"); no value when they
// are not digits of their base or name no character XML allows.
std::optional<std::uint32_t> CharacterReference(std::string_view digits, bool hex) {
  if (digits.empty() || digits.size() > (hex ? 6u : 7u)) return std::nullopt;
  std::uint32_t code = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      digit = static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    code = code * (hex ? 16 : 10) + digit;
  }
  if (!IsXmlChar(code)) return std::nullopt;
  return code;
}

class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : text_(text) {}

  AddOnPackage Read() {
    while (pos_ < text_.size() && (text_[pos_] == '<' ? Markup() : Text())) {
    }
    if (!fault_ && !open_.empty()) Fail(open_.back().at, "element not closed");
    if (!fault_ && !rootSeen_) Fail(text_.size(), "no root element");
    if (fault_) return {{}, {}, fault_};
    return {std::move(paths_), std::move(name_).value_or(std::string()), std::nullopt};
  }

 private:
  bool Markup() {
    const std::string_view rest = text_.substr(pos_);
    if (rest.starts_with("<!--")) return SkipPast(4, "-->", "comment without its end");
    if (rest.starts_with("<![CDATA[")) return Cdata();
    if (rest.starts_with("<!")) return Fail(pos_, "document type declaration (not read)");
    if (rest.starts_with("<?")) return SkipPast(2, "?>", "processing instruction without its end");
    if (rest.starts_with("</")) return EndTag();
    return StartTag();
  }

  // Passes over the construct at pos_ whose opening is `opening` bytes long.
  bool SkipPast(std::size_t opening, std::string_view end, std::string_view reason) {
    const std::size_t found = text_.find(end, pos_ + opening);
    if (found == std::string_view::npos) return Fail(pos_, reason);
    pos_ = found + end.size();
    return true;
  }

  bool Cdata() {
    constexpr std::string_view kStart = "<![CDATA[";
    if (open_.empty()) return Fail(pos_, "text outside the root element");
    const std::size_t end = text_.find("]]>", pos_ + kStart.size());
    if (end == std::string_view::npos) return Fail(pos_, "CDATA section without its end");
    if (Collecting()) field_ += text_.substr(pos_ + kStart.size(), end - pos_ - kStart.size());
    pos_ = end + 3;
    return true;
  }

  bool Text() {
    const std::size_t end = std::min(text_.find('<', pos_), text_.size());
    const std::string_view raw = text_.substr(pos_, end - pos_);
    const std::size_t at = pos_;
    pos_ = end;
    if (!open_.empty()) return Decode(raw, at, Collecting() ? &field_ : nullptr);
    const std::size_t visible = raw.find_first_not_of(kXmlBlanks);
    if (visible == std::string_view::npos) return true;
    return Fail(at + visible, "text outside the root element");
  }

  // Entities and character references of raw (which starts at offset at) appended to out, or
  // only checked when out is null.
  bool Decode(std::string_view raw, std::size_t at, std::string* out) {
    for (std::size_t start = 0; start < raw.size();) {
      const std::size_t amp = std::min(raw.find('&', start), raw.size());
      if (out) *out += raw.substr(start, amp - start);
      if (amp == raw.size()) break;
      const std::size_t semicolon = raw.find(';', amp);
      if (semicolon == std::string_view::npos || semicolon - amp > 10)
        return Fail(at + amp, "'&' without an entity");
      if (!Reference(raw.substr(amp + 1, semicolon - amp - 1), at + amp, out)) return false;
      start = semicolon + 1;
    }
    return true;
  }

  bool Reference(std::string_view name, std::size_t at, std::string* out) {
    if (name.starts_with('#')) {
      const bool hex = name.starts_with("#x");
      const std::optional<std::uint32_t> code = CharacterReference(name.substr(hex ? 2 : 1), hex);
      if (!code) return Fail(at, "bad character reference");
      if (out) AppendUtf8(*out, *code);
      return true;
    }
    for (const Entity& entity : kEntities) {
      if (entity.name != name) continue;
      if (out) *out += entity.value;
      return true;
    }
    return Fail(at, "unknown entity");
  }

  std::string_view Name() {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && IsNameStart(text_[pos_])) {
      while (pos_ < text_.size() && IsNameChar(text_[pos_]))
        ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  // The number of blanks passed over.
  std::size_t SkipBlanks() {
    const std::size_t start = pos_;
    pos_ = std::min(text_.find_first_not_of(kXmlBlanks, pos_), text_.size());
    return pos_ - start;
  }

  bool StartTag() {
    const std::size_t at = pos_++;
    const std::string_view name = Name();
    if (name.empty()) return Fail(at, "malformed tag");
    while (true) {
      const bool spaced = SkipBlanks() > 0;
      if (pos_ >= text_.size()) return Fail(at, "tag without its end");
      if (text_[pos_] == '>') {
        ++pos_;
        return Open(name, at);
      }
      if (text_.substr(pos_).starts_with("/>")) {
        pos_ += 2;
        return Open(name, at) && Close();
      }
      if (!spaced || !Attribute(at)) return fault_ ? false : Fail(pos_, "malformed tag");
    }
  }

  bool Attribute(std::size_t tagAt) {
    if (Name().empty()) return false;
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != '=') return false;
    ++pos_;
    SkipBlanks();
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return false;
    const std::size_t end = text_.find(text_[pos_], pos_ + 1);
    if (end == std::string_view::npos) return Fail(tagAt, "attribute value without its end");
    const std::string_view value = text_.substr(pos_ + 1, end - pos_ - 1);
    const std::size_t less = value.find('<');
    if (less != std::string_view::npos) return Fail(pos_ + 1 + less, "'<' in an attribute value");
    if (!Decode(value, pos_ + 1, nullptr)) return false;
    pos_ = end + 1;
    return true;
  }

  bool EndTag() {
    const std::size_t at = pos_;
    pos_ += 2;
    const std::string_view name = Name();
    SkipBlanks();
    if (pos_ >= text_.size()) return Fail(at, "tag without its end");
    if (name.empty() || text_[pos_] != '>') return Fail(at, "malformed tag");
    ++pos_;
    if (open_.empty() || open_.back().name != name)
      return Fail(at, "end tag does not match its start tag");
    return Close();
  }

  bool Open(std::string_view name, std::size_t at) {
    if (open_.size() >= kMaxDepth) return Fail(at, "elements nested more than 256 deep");
    const Role parent = open_.empty() ? Role::Other : open_.back().role;
    Role role = Role::Other;
    if (open_.empty()) {
      if (rootSeen_) return Fail(at, "a second element outside the root element");
      if (!EqualsNoCase(name, "SimBase.Document")) return Fail(at, "root is not SimBase.Document");
      rootSeen_ = true;
      role = Role::Root;
    } else if (parent == Role::Root && EqualsNoCase(name, "AddOn.Name")) {
      role = Role::Name;
    } else if (parent == Role::Root && EqualsNoCase(name, "AddOn.Component")) {
      if (++components_ > kMaxConfigEntries) return Fail(at, "more than 100,000 components");
      component_ = {};
      role = Role::Component;
    } else if (parent == Role::Component && EqualsNoCase(name, "Category")) {
      role = Role::Category;
    } else if (parent == Role::Component && EqualsNoCase(name, "Path")) {
      role = Role::Path;
    }
    if (role == Role::Name || role == Role::Category || role == Role::Path) field_.clear();
    open_.push_back({name, role, at});
    return true;
  }

  bool Close() {
    const Role role = open_.back().role;
    open_.pop_back();
    if (role == Role::Name && !name_) {
      name_ = std::string(TrimBlanks(field_));
    } else if (role == Role::Category && !component_.category) {
      component_.category = std::string(TrimBlanks(field_));
    } else if (role == Role::Path && !component_.path) {
      component_.path = std::string(TrimBlanks(field_));
    } else if (role == Role::Component && component_.category && component_.path &&
               EqualsNoCase(*component_.category, "Scenery") && !component_.path->empty()) {
      paths_.push_back(std::move(*component_.path));
    }
    return true;
  }

  bool Collecting() const {
    return !open_.empty() &&
           (open_.back().role == Role::Name || open_.back().role == Role::Category ||
            open_.back().role == Role::Path);
  }

  bool Fail(std::size_t at, std::string_view reason) {
    fault_ = ConfigFault{LineAt(text_, at), reason};
    return false;
  }

  struct Component {
    std::optional<std::string> category;
    std::optional<std::string> path;
  };

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<OpenElement> open_;
  bool rootSeen_ = false;
  std::size_t components_ = 0;
  Component component_;
  std::string field_;  // the text of the open AddOn.Name, Category or Path element
  std::vector<std::string> paths_;
  std::optional<std::string> name_;
  std::optional<ConfigFault> fault_;
};

}  // namespace

AddOnPackage ReadAddOnXml(std::string_view bytes) {
  const DecodedText decoded = DecodeConfigText(bytes);
  if (decoded.fault) return {{}, {}, decoded.fault};
  return XmlReader(decoded.text).Read();
}

}  // namespace hangarscan
