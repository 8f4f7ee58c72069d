// The one way the core acts on the world: message boxes, the run log, the status text, and the
// events of a refresh that a report of it needs. The program implements it over the window or the
// console (app/); tests implement it to record. The core never reaches a box, the status or the
// log file any other way.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace hangarscan {

struct RefreshCounters;

enum class SourceKind { SceneryFolder, SceneryLibraryArea, AddOnPackage };

// A folder the refresh walks, in walk order; the first is the scenery folder.
struct SourceStart {
  int index;
  SourceKind kind;
  std::string_view title;  // the area's Title, the package's name; empty for the scenery folder
  std::string_view folder;
};

enum class LineChange {
  Stored,     // a new line at the end of the table
  Replaced,   // an add-on airport's line in place of a stock one
  Corrected,  // a stored line's position and altitude rewritten
};

struct AirportLineEvent {
  LineChange change;
  int line;  // its entry in the table as it stands; lines replaced away leave theirs until the
             // table drops them after the walk
  int source;
  std::uint32_t identField;
  std::string_view ident;
  std::string_view name;  // empty for a correction
  double latitude;
  double longitude;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual BoxAnswer ShowBox(BoxKind kind, std::string_view caption, std::string_view text) = 0;
  // Appends the text to the run log as it is; the log turns each line feed into CR LF.
  virtual void WriteLog(std::string_view text) = 0;
  virtual void ShowStatus(std::string_view text) = 0;

  virtual void OnSourceBegins(const SourceStart& /*source*/) {}
  // A BGL file was opened and read, whatever came of it.
  virtual void OnBglDecoded(std::string_view /*path*/) {}
  // A BGL file passed over without an error, as its log line words it.
  virtual void OnBglSkipped(std::string_view /*logText*/) {}
  virtual void OnAirportLine(const AirportLineEvent& /*line*/) {}
  // An error of the run, as its log line words it.
  virtual void OnError(std::string_view /*logText*/) {}
  // A folder or configuration file passed over instead of walked, with its log line.
  virtual void OnSourceSkipped(std::string_view /*logText*/) {}
  // The walk is over and the new database is being written beside the old one, on another
  // thread: the old file stays whole until this returns, and the table holds its final lines,
  // which both threads only read.
  virtual void OnDatabaseReplacing() {}
  // The walk is over: how many BGL files it read, and how many it took the saved outcome of
  // instead (a file read only after its saved outcome met a freed correction counts as read).
  virtual void OnFilesRead(std::uint64_t /*read*/, std::uint64_t /*reused*/) {}
  // The database was written: the run's totals as its summary gives them, its duration as the
  // "Completed" line gives it.
  virtual void OnRefreshCompleted(const RefreshCounters& /*counters*/, float /*seconds*/,
                                  int /*errorCount*/) {}
};

}  // namespace hangarscan
