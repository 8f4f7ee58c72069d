// The program behind the main window, the same on every build: start-up, the refresh button and
// the "Open log" and "Open report" buttons. It is the core's host (base/host.h) over the platform
// and the run log, and it runs the refreshes: one at a time, each a refresh object of its own,
// with the progress texts paced over all of them, and after each that writes the database the
// refresh report beside the log.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "app/run_log.h"
#include "base/airport_tables.h"
#include "base/host.h"
#include "env/installation.h"
#include "platform/file_io.h"
#include "platform/installation_lock.h"
#include "platform/platform.h"
#include "refresh/refresh.h"

namespace hangarscan {

// The core's boxes, log and status go to the window or the console through the platform.
class ProgramHost : public Host {
 public:
  ProgramHost(Platform& platform, RunLog& log) : platform_(platform), log_(log) {}
  BoxAnswer ShowBox(BoxKind kind, std::string_view caption, std::string_view text) override {
    return platform_.ShowMessageBox(kind, caption, text);
  }
  void WriteLog(std::string_view text) override { log_.Append(text); }
  void ShowStatus(std::string_view text) override { platform_.SetStatusText(text); }

 private:
  Platform& platform_;
  RunLog& log_;
};

class Program {
 public:
  // Without `report`, refreshes write no refresh report (for measuring what it costs).
  explicit Program(Platform& platform, RefreshOptions options = {}, bool report = true);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Takes the add-on folder for this program, until it ends. False when another program runs on
  // the same add-on folder: this one must then end without touching a file. Where the system
  // gives no lock, or there is no add-on folder, the program runs as it would alone.
  bool Claim();
  // The name the claim is known by, for the window to carry (InstallationLock::NameOf).
  std::string ClaimName() const;
  // Claims the add-on folder, starts its log and reads the installation. False when the program
  // is to end: the main window has then been asked to close. The log shows the program's build
  // date, or buildDate (in the form of __DATE__).
  bool Start();
  bool Start(std::string_view buildDate);
  // The refresh button. A request while a refresh runs (from under one of its boxes, or from the
  // window while its thread runs) is ignored. `readEverything`: the full refresh, which reads
  // every file instead of applying the outcomes saved by the refresh before.
  void Refresh(bool readEverything = false);
  // The "Open log" button: logs the click, then has the shell open the log.
  void OpenLog();
  // The "Open report" button: has the shell open the refresh report, as the log is opened. False,
  // opening nothing, while there is no report.
  bool OpenReport();
  // Where the refresh report is written: beside the log; empty when there is no such place.
  std::string ReportPath() const;

  const AddOnFolder& AddOn() const { return addOn_; }
  // What start-up found; none before it, or when it ended the program.
  const std::optional<Installation>& Found() const { return installation_; }

 private:
  Platform& platform_;
  RefreshOptions options_;
  bool report_;
  AddOnFolder addOn_;
  InstallationLock lock_;
  bool claimed_ = false;
  RunLog log_;
  ProgramHost host_{platform_, log_};
  std::optional<Installation> installation_;
  StatusPacer pacer_;
  // The earlier report page is freed while the program goes on.
  FileReplacer pageReplacer_;
  std::atomic<bool> refreshing_ = false;
};

}  // namespace hangarscan
