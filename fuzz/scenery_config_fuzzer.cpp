// The readers of Prepar3D's configuration files on the fuzzer's bytes: each input is read as a
// scenery.cfg, as an add-ons.cfg and as an add-on.xml, and every path they give goes through
// the path helpers. Checked: a fault leaves no entries and names a line the input can have;
// the entries come in their order and hold no empty path; normalising a path twice changes
// nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "env/addon_xml.h"
#include "env/config_path.h"
#include "env/scenery_config.h"
#include "fuzz/fuzz_support.h"

namespace hangarscan::fuzz {
namespace {

void CheckFault(const std::optional<ConfigFault>& fault, std::size_t size, bool empty) {
  if (!fault) return;
  if (!empty) Fail("a faulty file gave entries");
  if (fault->reason.empty()) Fail("a fault without its reason");
  if (fault->line < 0 || static_cast<std::size_t>(fault->line) > size + 1)
    Fail("a fault on a line the input cannot have");
}

void CheckPath(std::string_view path) {
  if (path.empty()) Fail("an empty configured path");
  for (const char separator : {'/', '\\'}) {
    const std::string normalized = NormalizeConfiguredPath(path, separator);
    if (normalized.find(separator == '/' ? '\\' : '/') != std::string::npos)
      Fail("a normalised path keeps the other separator");
    if (NormalizeConfiguredPath(normalized, separator) != normalized)
      Fail("normalising a normalised path changes it");
    const std::string resolved = ResolveConfiguredPath("/base", path, separator);
    if (!IsAbsoluteConfiguredPath(resolved))
      Fail("a path resolved on an absolute base is relative");
  }
}

void ReadAsSceneryLibrary(std::string_view bytes) {
  const SceneryLibrary library = ReadSceneryLibrary(bytes);
  CheckFault(library.fault, bytes.size(), library.areas.empty());
  for (std::size_t i = 0; i < library.areas.size(); ++i) {
    const SceneryArea& area = library.areas[i];
    CheckPath(area.local);
    if (i > 0 && std::pair(area.layer, area.number) <
                     std::pair(library.areas[i - 1].layer, library.areas[i - 1].number))
      Fail("areas out of their order");
  }
}

template <typename Entries>
void CheckByNumber(const Entries& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    CheckPath(entries[i].path);
    if (i > 0 && entries[i].number < entries[i - 1].number) Fail("entries out of their order");
  }
}

void ReadAsAddOnsConfig(std::string_view bytes) {
  const AddOnsConfig config = ReadAddOnsConfig(bytes);
  CheckFault(config.fault, bytes.size(), config.packages.empty() && config.discoveryPaths.empty());
  CheckByNumber(config.packages);
  CheckByNumber(config.discoveryPaths);
}

void ReadAsAddOnXml(std::string_view bytes) {
  const AddOnPackage package = ReadAddOnXml(bytes);
  CheckFault(package.fault, bytes.size(), package.sceneryPaths.empty());
  for (const std::string& path : package.sceneryPaths) {
    CheckPath(path);
    if (TrimBlanks(path) != path) Fail("a component path with blanks around it");
  }
}

}  // namespace
}  // namespace hangarscan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hangarscan::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAsSceneryLibrary(bytes);
  ReadAsAddOnsConfig(bytes);
  ReadAsAddOnXml(bytes);
  return 0;
}
