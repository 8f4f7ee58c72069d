// Installation discovery with the fuzzer's bytes as the add-on's configuration file: the
// executable lies in <scratch>/Utilities, the file in <scratch>/Bin. The first byte chooses
// between the current file and the older one (reached by answering Yes to the missing-file box).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/airport_tables.h"
#include "base/text.h"
#include "env/installation.h"
#include "fuzz/fuzz_support.h"

namespace hangarscan::fuzz {
namespace {

struct ConfigFiles {
  AddOnFolder addOn;
  std::string current;  // Bin/Prepar3DPathv4.cfg
  std::string older;    // Bin/Prepar3DPath.cfg
};

const ConfigFiles& TheConfigFiles() {
  static const ConfigFiles kFiles = [] {
    const std::string root = ScratchPath("install");
    std::filesystem::create_directories(root + kPathSeparator + "Utilities");
    std::filesystem::create_directories(root + kPathSeparator + "Bin");
    const std::string bin = root + kPathSeparator + "Bin" + kPathSeparator;
    return ConfigFiles{
        LocateAddOnFolder(root + kPathSeparator + "Utilities" + kPathSeparator + "Hangarscanv4"),
        bin + "Prepar3DPathv4.cfg", bin + "Prepar3DPath.cfg"};
  }();
  return kFiles;
}

// A found root is the rest of one line, without its line end, and the whole scenery path keeps to
// the path limit. (A carriage return may still end it: one not followed by a line feed, as before
// a NUL that ends the line's text, is no line end.)
void CheckSceneryRoot(const Installation& installation) {
  const std::string_view scenery = installation.sceneryRoot;
  const std::string suffix = std::string(1, kPathSeparator) + "scenery";
  if (!scenery.ends_with(suffix)) Fail("SceneryRoot does not end with the scenery folder");
  if (scenery.size() > kMaxPathLength) Fail("SceneryRoot longer than a path may be");
  const std::string_view root = scenery.substr(0, scenery.size() - suffix.size());
  if (root.find('\n') != std::string_view::npos) Fail("SceneryRoot holds a line feed");
}

}  // namespace
}  // namespace hangarscan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hangarscan;
  const fuzz::ConfigFiles& files = fuzz::TheConfigFiles();
  fuzz::RefuseWrittenFiles();
  const bool older = size > 0 && (data[0] & 1) != 0;
  std::error_code ignored;
  std::filesystem::remove(older ? files.current : files.older, ignored);
  fuzz::WriteInput(older ? files.older : files.current, {data, size});
  fuzz::SilentHost host;
  host.yesNoAnswer = BoxAnswer::Yes;
  Reporter reporter(host);

  if (const auto installation = ReadInstallation(files.addOn, reporter))
    fuzz::CheckSceneryRoot(*installation);
  return 0;
}
