#include "env/installation.h"

#include <array>

#include "base/text.h"
#include "platform/file_io.h"
#include "platform/path_case.h"
#include "platform/platform.h"

namespace hangarscan {
namespace {

constexpr std::string_view kRootKey = "P3DROOTDIR=";
constexpr std::string_view kScenery = "scenery";

// Opens "<folder>/Bin/<name>", in whatever case it is spelled; a folder that is unknown or makes
// the path too long opens nothing.
bool OpenConfig(BinaryInFile& file, const std::optional<std::string>& folder,
                std::string_view name) {
  if (!folder) return false;
  const std::string path = *folder + kPathSeparator + "Bin" + kPathSeparator + std::string(name);
  return path.size() <= kMaxPathLength && file.Open(ResolvePathCase(path));
}

// The text after the key on the first line that holds it, without its line end. Lines are read
// as text mode reads them, in pieces of at most 1,022 characters.
std::optional<std::string> FindRootDir(BinaryInFile& file) {
  std::array<char, 1024> line{};
  while (file.ReadTextLine(line.data(), 1023)) {
    const std::string_view text = TextOf(line);
    const std::size_t key = text.find(kRootKey);
    if (key == std::string_view::npos) continue;
    std::string_view root = text.substr(key + kRootKey.size());
    if (root.ends_with('\n')) root.remove_suffix(1);
    if (root.ends_with('\r')) root.remove_suffix(1);
    return std::string(root);
  }
  return std::nullopt;
}

// The configuration holds no usable root: the box, then the log line.
std::nullopt_t AbortWithoutRoot(Reporter& report, const char* logText) {
  report.Box(
      BoxKind::OkInformation, "Error !!!",
      "unable to find correct path from config file 'Bin\\Prepar3DPath.cfg' - abort utility");
  report.Log("%s\n", logText);
  return std::nullopt;
}

// Opens the v4 configuration, or with the user's consent the older one. False after the log line
// of the abort.
bool OpenConfiguration(BinaryInFile& file, const std::optional<std::string>& folder,
                       Reporter& report) {
  if (OpenConfig(file, folder, "Prepar3DPathv4.cfg")) return true;
  const BoxAnswer answer = report.Box(
      BoxKind::YesNoQuestion, "Missing WingsteadP3Dv4",
      "Unable to find WingsteadP3D v4\r\nDo you want to run this utility for v3 or v2.5 ?\r\n "
      "(for testing purpose only, the created database will not be usefull for v3 or v2.5)");
  if (answer != BoxAnswer::Yes) {
    report.Log("%s\n", "Unable to find WingsteadP3D v4 - aborting");
    return false;
  }
  report.Log("%s\n", "Unable to find WingsteadP3D v4 - continuing for test purprose");
  if (OpenConfig(file, folder, "Prepar3DPath.cfg")) return true;
  report.Box(BoxKind::OkQuestion, "Error, unable to find config file",
             "Missing config file 'Prepar3DPath.cfg' aborting");
  report.Log("%s\n", "Unable to find WingsteadP3D config - aborting");
  return false;
}

}  // namespace

AddOnFolder LocateAddOnFolder(std::string_view executablePath) {
  AddOnFolder addOn;
  const std::size_t fileCut = executablePath.rfind(kPathSeparator);
  if (fileCut == std::string_view::npos || fileCut == 0) return addOn;
  const std::size_t folderCut = executablePath.rfind(kPathSeparator, fileCut - 1);
  if (folderCut == std::string_view::npos) return addOn;
  addOn.folder = std::string(executablePath.substr(0, folderCut));
  // Paths too long to open leave the folder without a log: its lines are lost like those of any
  // log that cannot be opened, and none goes to a file of a cut name.
  const std::string installRoot = *addOn.folder + kPathSeparator;
  if (installRoot.size() > kMaxPathLength) return addOn;
  addOn.installRoot = installRoot;
  if (installRoot.size() + 7 <= kMaxPathLength) addOn.logPath = installRoot + "log.txt";
  return addOn;
}

std::optional<Installation> ReadInstallation(const AddOnFolder& addOn, Reporter& report) {
  BinaryInFile config;
  if (!OpenConfiguration(config, addOn.folder, report)) return std::nullopt;
  const std::optional<std::string> rootDir = FindRootDir(config);
  config.Close();
  if (!rootDir) return AbortWithoutRoot(report, "Unable to find P3DROOTDIR - aborting");
  // Prepar3D spells its scenery folder "Scenery"; the database goes beside the configuration, in
  // the same Bin folder, whatever its case.
  Installation installation{
      addOn.installRoot, addOn.logPath, *rootDir,
      ResolvePathCase(*rootDir + kPathSeparator + std::string(kScenery)),
      ResolvePathCase(addOn.installRoot + "Bin" + kPathSeparator + "IcaoDbWgdV4.db")};
  // A scenery root too long to list is a root the walk could not use.
  if (installation.sceneryRoot.size() > kMaxPathLength)
    return AbortWithoutRoot(report, "P3DROOTDIR path too long - aborting");
  report.Log("%s%s\n", "Prepar3D scenery path found: ", installation.sceneryRoot.c_str());
  report.Log("%s\n", "Init completed, ready to use OK.");
  report.Status("Status: not running, no file refreshed. Click on the button above.");
  return installation;
}

}  // namespace hangarscan
