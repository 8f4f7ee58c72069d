#include "platform/posix/posix_platform.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/sorted_listing.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace hangarscan {
namespace {

const char* ButtonsOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::Ok:
      return "[OK]";
    case BoxKind::OkQuestion:
      return "[OK] (question)";
    case BoxKind::OkInformation:
      return "[OK] (information)";
    case BoxKind::YesNoQuestion:
      return "[Yes] [No] (question)";
  }
  return "[OK]";
}

// Prints the box text one piece a line, split at each CR LF and at each LF left.
void PrintBoxText(std::FILE* out, std::string_view text) {
  while (true) {
    const std::size_t lf = text.find('\n');
    std::string_view piece = text.substr(0, lf);
    if (lf != std::string_view::npos && !piece.empty() && piece.back() == '\r') {
      piece.remove_suffix(1);
    }
    std::fprintf(out, "| %.*s\n", static_cast<int>(piece.size()), piece.data());
    if (lf == std::string_view::npos) return;
    text.remove_prefix(lf + 1);
  }
}

}  // namespace

PosixPlatform::PosixPlatform(std::FILE* in, std::FILE* out)
    : in_(in), out_(out), interactive_(isatty(fileno(in)) != 0) {}

bool PosixPlatform::ReadLine(std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(in_)) != EOF && c != '\n')
    line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return c != EOF || !line.empty();
}

BoxAnswer PosixPlatform::ShowMessageBox(BoxKind kind, std::string_view caption,
                                        std::string_view text) {
  std::fprintf(out_, ".------ %.*s\n", static_cast<int>(caption.size()), caption.data());
  PrintBoxText(out_, text);
  std::fprintf(out_, "'------ %s\n", ButtonsOf(kind));
  std::fflush(out_);
  std::string answer;
  if (kind != BoxKind::YesNoQuestion) {
    if (interactive_) ReadLine(answer);
    return BoxAnswer::Ok;
  }
  if (!interactive_) {
    if (yesNoNote_) std::fprintf(stderr, "%s\n", yesNoNote_().c_str());
    std::fputs("The next input line answers this box: y or yes is Yes, anything else No.\n",
               stderr);
  }
  while (ReadLine(answer)) {
    if (answer == "y" || answer == "yes") return BoxAnswer::Yes;
    if (!interactive_ || answer == "n" || answer == "no") return BoxAnswer::No;
  }
  return BoxAnswer::No;
}

void PosixPlatform::SetStatusText(std::string_view text) {
  std::fprintf(out_, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(out_);
}

std::string PosixPlatform::ExecutablePath() {
#ifdef __APPLE__
  char raw[4096];
  std::uint32_t size = sizeof raw;
  if (_NSGetExecutablePath(raw, &size) != 0) return {};
  char resolved[PATH_MAX];
  return realpath(raw, resolved) != nullptr ? resolved : raw;
#else
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
#endif
}

LocalDateTime PosixPlatform::LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::uint32_t PosixPlatform::MillisecondClock() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool PosixPlatform::ListDirectory(const std::string& folder, const ListingVisitor& visit) {
  return ListSortedDirectory(folder, visit);
}

const char* PosixPlatform::Opener() {
#ifdef __APPLE__
  return "open";
#else
  return "xdg-open";
#endif
}

bool PosixPlatform::OpenerOnPath() {
  // Without PATH, execlp searches the system's default folders.
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const std::string candidate = std::string(folder.empty() ? "." : folder) + '/' + Opener();
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return false;
}

void PosixPlatform::ShellOpen(const std::string& path) {
  const char* opener = Opener();
  // Detached: the child starts the opener in a grandchild and exits at once.
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      execlp(opener, opener, path.c_str(), static_cast<char*>(nullptr));
    }
    _exit(0);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

std::string PosixPlatform::KnownFolderPath(KnownFolder folder) {
  const char* name = folder == KnownFolder::ProgramData      ? "PROGRAMDATA"
                     : folder == KnownFolder::RoamingAppData ? "APPDATA"
                                                             : "HOME";
  const char* value = std::getenv(name);
  std::string path = value != nullptr ? value : "";
  if (path.empty()) return path;
  // "/" stays the root; "$HOME/" and "$HOME" give the same Documents.
  const std::size_t keep = folder == KnownFolder::Documents ? 0 : 1;
  while (path.size() > keep && path.back() == '/')
    path.pop_back();
  return folder == KnownFolder::Documents ? path + "/Documents" : path;
}

}  // namespace hangarscan
