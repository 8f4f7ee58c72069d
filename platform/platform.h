// The one way the core reaches the machine it runs on: message boxes, the status text, the
// close request, the executable's path, the clock, directory listings and the shell's "open".
// Implementations: platform/win32 (the product), platform/posix (the console build) and
// platform/scripted (tests). File access is not here: see file_io.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hangarscan {

// Message boxes never have an owner window; these are the four kinds the program shows.
enum class BoxKind {
  Ok,             // OK button, no icon
  OkQuestion,     // OK button, question icon
  OkInformation,  // OK button, information icon
  YesNoQuestion,  // Yes and No buttons, question icon
};

enum class BoxAnswer { Ok, Yes, No };

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
};

// The folders Prepar3D keeps its configuration and add-ons in: the Scenery Library and the
// add-on lists below ProgramData and the roaming AppData, packages below Documents.
enum class KnownFolder { ProgramData, RoamingAppData, Documents };

// What a folder's listing tells of a file: enough to take its content as unchanged without opening
// it. Beside the size and the last-write time, a stamp that changes whenever the content is
// replaced, even when an installer sets the last-write time back: the file ID and the change time
// on Windows, the inode number and the status change time on POSIX. Times in the system's finest
// unit.
struct FileKey {
  std::uint64_t size = 0;
  std::int64_t written = 0;
  std::uint64_t id = 0;
  std::int64_t changed = 0;
  bool operator==(const FileKey&) const = default;
};

// A listed entry's key, as its listing gives it or asked of the system at the call, where the
// listing gives names only. False for anything but a regular file, or when it cannot be told.
class ListedKey {
 public:
  virtual ~ListedKey() = default;
  virtual bool Get(FileKey& key) const = 0;
};

// Called once per directory entry, in listing order. The key is asked only of the entries that
// need it: on POSIX it costs a call of its own.
using ListingVisitor =
    std::function<void(std::string_view name, bool isDirectory, const ListedKey& key)>;

class Platform {
 public:
  virtual ~Platform() = default;

  virtual BoxAnswer ShowMessageBox(BoxKind kind, std::string_view caption,
                                   std::string_view text) = 0;
  // Replaces the status text and shows it at once, even while a refresh keeps the window busy.
  virtual void SetStatusText(std::string_view text) = 0;
  // Queues a request to close the main window; it closes when it next handles its events.
  virtual void RequestClose() = 0;
  virtual std::string ExecutablePath() = 0;
  virtual LocalDateTime LocalTime() = 0;
  virtual std::uint32_t MillisecondClock() = 0;
  // Lists every entry of a folder (pattern "<folder>\*.*" on Windows). False when the listing
  // cannot be started: missing folder, not a folder, no access.
  virtual bool ListDirectory(const std::string& folder, const ListingVisitor& visit) = 0;
  // The shell's "open" action; its result is not checked.
  virtual void ShellOpen(const std::string& path) = 0;
  // The folder's path as the program opens paths, without a separator at its end; empty when
  // the system names none (on POSIX an unset or empty variable), and then it is not searched.
  virtual std::string KnownFolderPath(KnownFolder /*folder*/) { return {}; }
};

// Separator of composed paths: '\' on Windows, '/' elsewhere.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline constexpr int kPathCapacity = 260;  // 259 characters and the terminator
// A composed path longer than this is one the program cannot open or list, like the Windows API.
inline constexpr std::size_t kMaxPathLength = kPathCapacity - 1;
using PathText = std::array<char, kPathCapacity>;

}  // namespace hangarscan
