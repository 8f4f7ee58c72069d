#include "env/scenery_config.h"

#include <algorithm>
#include <utility>

namespace hangarscan {
namespace {

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// 1 to 9 decimal digits: no sign, no blanks, never an overflow.
std::optional<std::uint32_t> DecimalNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

class IniParser {
 public:
  explicit IniParser(IniFile& file) : file_(file) {}

  // False with file_.fault set when the line is a fault.
  bool Line(std::string_view raw, int line) {
    const std::string_view text = TrimBlanks(raw);
    if (text.empty() || text.front() == ';' || text.front() == '#') return true;
    if (text.front() == '[') return Section(text, line);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || file_.sections.empty()) return true;
    const std::string_view key = TrimBlanks(text.substr(0, equals));
    if (key.empty()) return true;
    if (!Count(line)) return false;
    file_.sections.back().entries.push_back(
        {std::string(key), std::string(Unquote(TrimBlanks(text.substr(equals + 1))))});
    return true;
  }

 private:
  bool Section(std::string_view text, int line) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return Fail(line, "section header without ']'");
    const std::string_view name = TrimBlanks(text.substr(1, close - 1));
    if (name.empty()) return Fail(line, "section header without a name");
    if (!Count(line)) return false;
    file_.sections.push_back({std::string(name), line, {}});
    return true;
  }

  bool Count(int line) {
    if (++entries_ > kMaxConfigEntries) return Fail(line, "more than 100,000 sections and keys");
    return true;
  }

  bool Fail(int line, std::string_view reason) {
    file_.fault = ConfigFault{line, reason};
    return false;
  }

  IniFile& file_;
  std::size_t entries_ = 0;
};

// The sections named prefix + N, with their N, in file order.
template <typename Visit>
void ForEachNumbered(const IniFile& file, std::string_view prefix, Visit visit) {
  for (const IniSection& section : file.sections) {
    const std::optional<std::uint32_t> number = SectionNumber(section.name, prefix);
    if (number) visit(section, *number);
  }
}

std::string_view ValueOf(const IniSection& section, std::string_view key) {
  const std::string* value = section.Find(key);
  return value ? std::string_view(*value) : std::string_view();
}

template <typename Entry>
void SortByNumber(std::vector<Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.number < b.number; });
}

}  // namespace

const std::string* IniSection::Find(std::string_view key) const {
  for (const IniEntry& entry : entries) {
    if (EqualsNoCase(entry.key, key)) return &entry.value;
  }
  return nullptr;
}

IniFile ReadIni(std::string_view bytes) {
  IniFile file;
  const DecodedText decoded = DecodeConfigText(bytes);
  if (decoded.fault) {
    file.fault = decoded.fault;
    return file;
  }
  const std::string_view text = decoded.text;
  IniParser parser(file);
  int line = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (!parser.Line(text.substr(start, end - start), ++line)) {
      file.sections.clear();
      return file;
    }
    start = end + 1;
  }
  return file;
}

bool IsTrueValue(std::string_view value) {
  return EqualsNoCase(value, "true");
}

std::optional<std::uint32_t> SectionNumber(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size() || !EqualsNoCase(name.substr(0, prefix.size()), prefix))
    return std::nullopt;
  return DecimalNumber(name.substr(prefix.size()));
}

SceneryLibrary ReadSceneryLibrary(std::string_view bytes) {
  SceneryLibrary library;
  const IniFile file = ReadIni(bytes);
  library.fault = file.fault;
  ForEachNumbered(file, "Area.", [&](const IniSection& section, std::uint32_t number) {
    const std::string_view local = ValueOf(section, "Local");
    if (!IsTrueValue(ValueOf(section, "Active")) || local.empty()) return;
    const std::uint32_t layer = DecimalNumber(ValueOf(section, "Layer")).value_or(number);
    library.areas.push_back(
        {number, layer, std::string(local), std::string(ValueOf(section, "Title"))});
  });
  std::stable_sort(library.areas.begin(), library.areas.end(),
                   [](const SceneryArea& a, const SceneryArea& b) {
                     return std::pair(a.layer, a.number) < std::pair(b.layer, b.number);
                   });
  return library;
}

AddOnsConfig ReadAddOnsConfig(std::string_view bytes) {
  AddOnsConfig config;
  const IniFile file = ReadIni(bytes);
  config.fault = file.fault;
  ForEachNumbered(file, "Package.", [&](const IniSection& section, std::uint32_t number) {
    const std::string_view path = ValueOf(section, "PATH");
    if (IsTrueValue(ValueOf(section, "ACTIVE")) && !path.empty())
      config.packages.push_back({number, std::string(path)});
  });
  ForEachNumbered(file, "DiscoveryPath.", [&](const IniSection& section, std::uint32_t number) {
    const std::string_view path = ValueOf(section, "PATH");
    const std::string* active = section.Find("ACTIVE");
    if (!path.empty())
      config.discoveryPaths.push_back({number, std::string(path), !active || IsTrueValue(*active)});
  });
  SortByNumber(config.packages);
  SortByNumber(config.discoveryPaths);
  return config;
}

}  // namespace hangarscan
