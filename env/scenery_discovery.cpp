#include "env/scenery_discovery.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "env/addon_xml.h"
#include "env/config_path.h"
#include "env/config_text.h"
#include "env/scenery_config.h"
#include "platform/path_case.h"
#include "platform/path_query.h"
#include "platform/platform.h"

namespace hangarscan {
namespace {

constexpr std::string_view kNotFound = "Add-on scenery path not found, skipped: ";
constexpr std::string_view kUnreadable = "Unable to read config file, skipped: ";
constexpr std::string_view kAddOnXml = "add-on.xml";

std::string Join(std::string folder, std::string_view name) {
  return folder.append(1, kPathSeparator).append(name);
}

bool IsFolder(const std::string& path) {
  return path.size() <= kMaxPathLength && KindOfPath(path) == PathKind::Folder;
}

// A configured path below base unless absolute. Resolved while still UTF-8, where a separator
// byte is always a separator, then turned into the form paths are opened in, and spelled as the
// files are: configuration files spell paths in any case.
std::string ConfiguredPath(const std::string& base, std::string_view configured) {
  const std::string native = SystemPathFromUtf8(NativeConfiguredPath(configured, kPathSeparator));
  if (IsAbsoluteConfiguredPath(configured)) return ResolvePathCase(native);
  return ResolvePathCase(Join(ResolveConfiguredPath(base, "", kPathSeparator), native));
}

// A file of a folder, in whatever case it is spelled.
std::string FileIn(const std::string& folder, std::string_view name) {
  return ResolvePathCase(Join(folder, name));
}

class FolderFinder {
 public:
  FolderFinder(Platform& platform, const std::string& sceneryRoot, const std::string& prepar3dRoot)
      : platform_(platform), prepar3dRoot_(prepar3dRoot), walked_{FolderKey(sceneryRoot)} {}

  void AddSceneryLibrary(const std::string& programData);
  void AddAddOnsConfig(const std::string& knownFolder);
  void AddPackagesBelow(const std::string& folder);

  std::vector<SceneryStep> steps;

 private:
  void Note(std::string_view text, std::string_view detail) {
    steps.push_back({SceneryStep::Kind::Note, std::string(text).append(detail), {}, {}, {}});
  }
  void Fault(const std::string& file, const ConfigFault& fault);
  enum class Read { Absent, Done, Failed };
  Read ReadConfig(const std::string& file, std::string& bytes);
  void AddPackage(const std::string& folder, bool configured);
  void AddSceneryFolder(const std::string& folder, SourceKind source, const std::string& title);

  Platform& platform_;
  std::string prepar3dRoot_;
  std::vector<std::string> walked_;    // keys: SceneryRoot, then each folder to walk
  std::vector<std::string> packages_;  // keys of the packages read
};

void FolderFinder::Fault(const std::string& file, const ConfigFault& fault) {
  std::string where = file;
  if (fault.line > 0) where.append(" line ").append(std::to_string(fault.line));
  Note(kUnreadable, where.append(": ").append(fault.reason));
}

// Absent covers a path too long to open; a file there that cannot be read is noted.
FolderFinder::Read FolderFinder::ReadConfig(const std::string& file, std::string& bytes) {
  const PathKind kind = file.size() <= kMaxPathLength ? KindOfPath(file) : PathKind::Missing;
  if (kind == PathKind::Missing) return Read::Absent;
  if (kind == PathKind::File && ReadSmallFile(file, kMaxConfigBytes, bytes)) return Read::Done;
  Fault(file, {0, "cannot be read"});
  return Read::Failed;
}

void FolderFinder::AddSceneryLibrary(const std::string& programData) {
  std::string bytes;
  const std::string file = ConfiguredPath(programData, "Lockheed Martin/Prepar3D v4/scenery.cfg");
  if (ReadConfig(file, bytes) != Read::Done) return;
  const hangarscan::SceneryLibrary library = ReadSceneryLibrary(bytes);
  if (library.fault) Fault(file, *library.fault);
  for (const SceneryArea& area : library.areas) {
    AddSceneryFolder(ConfiguredPath(prepar3dRoot_, area.local), SourceKind::SceneryLibraryArea,
                     area.title);
  }
}

void FolderFinder::AddAddOnsConfig(const std::string& knownFolder) {
  std::string bytes;
  const std::string folder = ConfiguredPath(knownFolder, "Lockheed Martin/Prepar3D v4");
  const std::string file = FileIn(folder, "add-ons.cfg");
  if (ReadConfig(file, bytes) != Read::Done) return;
  const hangarscan::AddOnsConfig config = ReadAddOnsConfig(bytes);
  if (config.fault) Fault(file, *config.fault);
  for (const ConfiguredPackage& package : config.packages)
    AddPackage(ConfiguredPath(folder, package.path), true);
  for (const DiscoveryPath& discovery : config.discoveryPaths) {
    if (!discovery.active) continue;
    const std::string below = ConfiguredPath(folder, discovery.path);
    if (IsFolder(below)) {
      AddPackagesBelow(below);
    } else {
      Note(kNotFound, below);
    }
  }
}

void FolderFinder::AddPackagesBelow(const std::string& folder) {
  std::vector<std::string> names;
  platform_.ListDirectory(folder,
                          [&names](std::string_view name, bool isDirectory, const ListedKey&) {
                            if (isDirectory && !name.empty() && name.front() != '.')
                              names.emplace_back(name);
                          });
  for (const std::string& name : names) {
    const std::string package = Join(folder, name);
    if (KindOfPath(FileIn(package, kAddOnXml)) == PathKind::File) AddPackage(package, false);
  }
}

// A configured package that is not there is noted; one found in a folder of packages is there.
void FolderFinder::AddPackage(const std::string& folder, bool configured) {
  if (!IsFolder(folder)) {
    if (configured) Note(kNotFound, folder);
    return;
  }
  std::string key = FolderKey(folder);
  if (std::find(packages_.begin(), packages_.end(), key) != packages_.end()) return;
  packages_.push_back(std::move(key));
  const std::string file = FileIn(folder, kAddOnXml);
  std::string bytes;
  const Read read = ReadConfig(file, bytes);
  if (read == Read::Absent) Note(kNotFound, file);
  if (read != Read::Done) return;
  const AddOnPackage package = ReadAddOnXml(bytes);
  if (package.fault) Fault(file, *package.fault);
  for (const std::string& path : package.sceneryPaths)
    AddSceneryFolder(ConfiguredPath(folder, path), SourceKind::AddOnPackage, package.name);
}

void FolderFinder::AddSceneryFolder(const std::string& folder, SourceKind source,
                                    const std::string& title) {
  if (!IsFolder(folder)) {
    Note(kNotFound, folder);
    return;
  }
  std::string key = FolderKey(folder);
  SceneryStep step{SceneryStep::Kind::Walk, folder, {}, source, title};
  for (const std::string& walked : walked_) {
    if (IsSameOrInside(key, walked, kPathSeparator)) return;
    // The rest of the walked folder's path below this one, put after this folder's own spelling.
    if (IsSameOrInside(walked, key, kPathSeparator)) {
      std::string_view below = std::string_view(walked).substr(key.size());
      if (!below.empty() && below.front() == kPathSeparator) below.remove_prefix(1);
      step.walkedBelow.push_back(FoldPathCase(Join(folder, below)));
    }
  }
  walked_.push_back(std::move(key));
  steps.push_back(std::move(step));
}

}  // namespace

std::vector<SceneryStep> DiscoverSceneryFolders(Platform& platform, const std::string& sceneryRoot,
                                                const std::string& prepar3dRoot) {
  FolderFinder finder(platform, sceneryRoot, prepar3dRoot);
  const std::string programData = platform.KnownFolderPath(KnownFolder::ProgramData);
  const std::string appData = platform.KnownFolderPath(KnownFolder::RoamingAppData);
  const std::string documents = platform.KnownFolderPath(KnownFolder::Documents);
  if (!programData.empty()) finder.AddSceneryLibrary(programData);
  if (!programData.empty()) finder.AddAddOnsConfig(programData);
  if (!appData.empty()) finder.AddAddOnsConfig(appData);
  if (!documents.empty()) {
    for (const char* place : {"Prepar3D v4 Add-ons", "Prepar3D v4 Files/Add-ons"}) {
      const std::string folder = ConfiguredPath(documents, place);
      if (IsFolder(folder)) finder.AddPackagesBelow(folder);
    }
  }
  return std::move(finder.steps);
}

std::string FolderKey(const std::string& folder) {
  return FoldPathCase(NormalizeConfiguredPath(ResolvedPath(folder), kPathSeparator));
}

}  // namespace hangarscan
