#include "app/program.h"

#include "app/refresh_report.h"
#include "app/version.h"
#include "env/scenery_discovery.h"
#include "platform/path_query.h"

namespace hangarscan {
namespace {

// Marks a refresh in progress for its whole length, whichever way it ends.
class RefreshingGuard {
 public:
  explicit RefreshingGuard(std::atomic<bool>& refreshing) : refreshing_(refreshing) {}
  ~RefreshingGuard() { refreshing_ = false; }
  RefreshingGuard(const RefreshingGuard&) = delete;
  RefreshingGuard& operator=(const RefreshingGuard&) = delete;

 private:
  std::atomic<bool>& refreshing_;
};

}  // namespace

Program::Program(Platform& platform, RefreshOptions options, bool report)
    : platform_(platform),
      options_(std::move(options)),
      report_(report),
      addOn_(LocateAddOnFolder(platform.ExecutablePath())),
      log_(addOn_.logPath) {
  options_.programVersion = HANGARSCAN_VERSION_TEXT;
}

bool Program::Claim() {
  if (!claimed_) {
    claimed_ = !addOn_.folder ||
               lock_.Take(*addOn_.folder, FolderKey(*addOn_.folder)) != LockOutcome::HeldElsewhere;
  }
  return claimed_;
}

std::string Program::ClaimName() const {
  return InstallationLock::NameOf(addOn_.folder ? FolderKey(*addOn_.folder) : std::string());
}

bool Program::Start() {
  return Start(HANGARSCAN_BUILD_DATE);
}

bool Program::Start(std::string_view buildDate) {
  // Another program's log, database and temporary file are not this one's to touch.
  if (!Claim()) {
    platform_.RequestClose();
    return false;
  }
  log_.Create(buildDate, platform_.LocalTime());
  Reporter report(host_);
  installation_ = ReadInstallation(addOn_, report);
  if (installation_) return true;
  platform_.RequestClose();
  return false;
}

void Program::Refresh(bool readEverything) {
  if (!installation_ || refreshing_.exchange(true)) return;
  const RefreshingGuard guard(refreshing_);
  RefreshOptions options = options_;
  options.readEverything = readEverything;
  if (!report_) {
    hangarscan::Refresh(*installation_, platform_, host_, pacer_, options).Run();
    return;
  }
  // The report stands between the refresh and the program's host, and hears its events.
  RefreshReport report(host_, *installation_, platform_.LocalTime());
  hangarscan::Refresh refresh(*installation_, platform_, report, pacer_, options);
  report.Follow(refresh.Tables());
  if (!refresh.Run()) return;
  const std::string path = ReportPath();
  if (path.empty() || !report.Write(path, pageReplacer_))
    host_.WriteLog("Unable to write refresh report: " + path + "\n");
}

void Program::OpenLog() {
  host_.WriteLog("Open log button clicked\n");
  const std::string path = addOn_.installRoot + "log.txt";
  if (path.size() <= kMaxPathLength) platform_.ShellOpen(path);
}

std::string Program::ReportPath() const {
  if (addOn_.installRoot.empty()) return {};
  return addOn_.installRoot + "refresh-report.html";
}

bool Program::OpenReport() {
  const std::string path = ReportPath();
  if (path.empty() || path.size() > kMaxPathLength || KindOfPath(path) != PathKind::File)
    return false;
  platform_.ShellOpen(path);
  return true;
}

}  // namespace hangarscan
