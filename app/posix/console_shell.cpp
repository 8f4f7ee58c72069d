#include "app/posix/console_shell.h"

#include <string>
#include <string_view>

#include "app/program.h"
#include "app/version.h"

namespace hangarscan {
namespace {

enum class Command { Refresh, FullRefresh, OpenLog, OpenReport, About, Exit, None, Unknown };

Command CommandOf(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return Command::None;
  line = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
  if (line == "refresh" || line == "r") return Command::Refresh;
  if (line == "full" || line == "f") return Command::FullRefresh;
  if (line == "log" || line == "l") return Command::OpenLog;
  if (line == "report" || line == "p") return Command::OpenReport;
  if (line == "about" || line == "a") return Command::About;
  if (line == "exit" || line == "x" || line == "q") return Command::Exit;
  return Command::Unknown;
}

void PrintWindow(std::FILE* out) {
  std::fputs(
      "WingsteadP3Dv4 - Extract Airport from BGL and refresh airport database\n"
      "This utility will refresh the WingsteadP3D Airport database\n"
      "This can be usefull if you added some new scenery in Prepar3D.\n"
      "Status: not running. Click on the button above.\n"
      "[r] Refresh the Wingstead Airports database   [f] Full refresh   [l] Open log   "
      "[p] Open report   "
      "[a] About Quillmere...   [x] Exit program\n",
      out);
  std::fflush(out);
}

// Discovery asks Yes/No only when the add-on's configuration is missing; a newcomer who runs
// the program outside an installation learns which file it looked for.
std::string MissingConfigurationNote(const AddOnFolder& addOn) {
  const std::string_view root = addOn.installRoot;
  const std::string_view where = " (the program runs from the add-on's Utilities folder).";
  if (root.empty()) return "No add-on folder found" + std::string(where);
  return "No configuration file " + std::string(root) + "Bin/Prepar3DPathv4.cfg" +
         std::string(where);
}

// Without the desktop's opener the log cannot be shown: say where it is.
void NoteLogWithoutOpener(const AddOnFolder& addOn) {
  if (PosixPlatform::OpenerOnPath()) return;
  const std::string_view log = addOn.logPath;
  std::fprintf(stderr, "No %s on PATH to open the log: it is %.*s\n", PosixPlatform::Opener(),
               static_cast<int>(log.size()), log.data());
}

// Without the desktop's opener, or before a refresh wrote it, the report is not shown: say
// where it is.
void NoteReportNotOpened(const Program& program, bool opened) {
  const std::string path = program.ReportPath();
  if (!opened) {
    std::fprintf(stderr,
                 "No refresh report yet: a refresh that writes the database writes it to %s\n",
                 path.c_str());
  } else if (!PosixPlatform::OpenerOnPath()) {
    std::fprintf(stderr, "No %s on PATH to open the refresh report: it is %s\n",
                 PosixPlatform::Opener(), path.c_str());
  }
}

}  // namespace

int RunConsoleShell(PosixPlatform& platform, std::FILE* out, const RefreshOptions& options,
                    bool report) {
  Program program(platform, options, report);
  if (!program.Claim()) {
    const std::string& folder = *program.AddOn().folder;
    std::fprintf(stderr, "Hangarscanv4 is already running on the installation %s: this one ends.\n",
                 folder.c_str());
    return 2;
  }
  PrintWindow(out);
  platform.SetYesNoNote([&program] { return MissingConfigurationNote(program.AddOn()); });
  if (!program.Start()) return 1;
  std::string line;
  while (!platform.CloseRequested() && platform.ReadLine(line)) {
    switch (CommandOf(line)) {
      case Command::Refresh:
        program.Refresh();
        break;
      case Command::FullRefresh:
        program.Refresh(true);
        break;
      case Command::OpenLog:
        program.OpenLog();
        NoteLogWithoutOpener(program.AddOn());
        break;
      case Command::OpenReport:
        NoteReportNotOpened(program, program.OpenReport());
        break;
      case Command::About:
        platform.ShowMessageBox(BoxKind::Ok, "About Quillmere", HANGARSCAN_ABOUT_TEXT);
        break;
      case Command::Exit:
        return 0;
      case Command::None:
        break;
      case Command::Unknown:
        std::fputs(
            "Commands: refresh (r), full (f), log (l), report (p), about (a), exit (x or q)\n",
            out);
        std::fflush(out);
        break;
    }
  }
  return 0;
}

}  // namespace hangarscan
