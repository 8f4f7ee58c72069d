// The refresh report "refresh-report.html", written beside the log after each refresh that
// writes the database: the run, one row per scenery source, what changed against the database
// the refresh replaced, a map of every airport, and the errors.
//
// It is the refresh's host in front of the program's: boxes, log lines and status texts pass
// through unchanged, and the report keeps what the refresh's events tell. At
// OnDatabaseReplacing it takes the table's final lines and compares them with the old database
// file, still whole then, while another thread draws the map's points; the page is written from
// all that once the refresh has ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/database_changes.h"
#include "app/map_points.h"
#include "base/airport_tables.h"
#include "base/host.h"
#include "env/installation.h"
#include "platform/file_io.h"
#include "platform/platform.h"

namespace hangarscan {

class RefreshReport : public Host {
 public:
  RefreshReport(Host& host, const Installation& installation, LocalDateTime started);
  // The refresh's tables: read at OnDatabaseReplacing and when the page is written.
  void Follow(const AirportTables& tables) { tables_ = &tables; }

  BoxAnswer ShowBox(BoxKind kind, std::string_view caption, std::string_view text) override {
    return host_.ShowBox(kind, caption, text);
  }
  void WriteLog(std::string_view text) override { host_.WriteLog(text); }
  void ShowStatus(std::string_view text) override { host_.ShowStatus(text); }

  void OnSourceBegins(const SourceStart& source) override;
  void OnBglDecoded(std::string_view path) override;
  void OnBglSkipped(std::string_view logText) override;
  void OnAirportLine(const AirportLineEvent& line) override;
  void OnError(std::string_view logText) override;
  void OnSourceSkipped(std::string_view logText) override;
  void OnDatabaseReplacing() override;
  void OnFilesRead(std::uint64_t read, std::uint64_t reused) override {
    filesRead_ = read;
    resultsReused_ = reused;
  }
  void OnRefreshCompleted(const RefreshCounters& counters, float seconds, int errorCount) override;

  // Writes the page to a temporary file beside `path` and has `replacer` put it in place. False
  // when any step failed; the temporary file is then removed and an earlier page left as it was.
  bool Write(const std::string& path, FileReplacer& replacer) const;

  // What the page is made from.
  struct Source {
    SourceKind kind;
    std::string title;
    std::string folder;
    int bglFiles = 0;
    int lines = 0;  // of the database
    int replaced = 0;
    int corrections = 0;
    int errors = 0;
    std::vector<std::string> skippedFiles = {};  // as logged, without the line end
  };
  struct Error {
    int source;
    std::string text;  // as logged, line ends as line feeds, none at its ends
  };
  const std::vector<Source>& Sources() const { return sources_; }
  const std::vector<std::string>& Skipped() const { return skipped_; }
  const std::vector<Error>& Errors() const { return errors_; }
  // The database's lines and the source each came from (-1 when that could not be told); empty
  // before OnDatabaseReplacing.
  const std::vector<std::string_view>& Lines() const { return lines_; }
  const std::vector<int>& LineSources() const { return lineSources_; }
  // The lines that took the place of an airport's line that an earlier source gave.
  const std::vector<int>& ReplacingLines() const { return replacingLines_; }
  const DatabaseChanges& Changes() const { return changes_; }
  const MapPoints& Map() const { return map_; }
  const Installation& Installed() const { return installation_; }
  LocalDateTime Started() const { return started_; }
  const RefreshCounters& Counters() const { return counters_; }
  float Seconds() const { return seconds_; }
  std::uint64_t FilesRead() const { return filesRead_; }
  std::uint64_t ResultsReused() const { return resultsReused_; }
  int ErrorCount() const { return errorCount_; }

 private:
  // Which source gave each line of the table, after the replacements of the walk; the lines
  // that took the place of an earlier one go to replacingLines_.
  std::vector<int> ResolveLineSources();

  // Lines stored one after the other from one source.
  struct StoredRun {
    std::int32_t firstStored;
    std::int32_t source;
  };
  struct Replacement {
    std::uint32_t airport;
    std::int32_t source;
    std::int32_t storedBefore;  // lines stored before it
  };

  Host& host_;
  const Installation& installation_;
  const AirportTables* tables_ = nullptr;
  LocalDateTime started_;
  std::vector<Source> sources_;
  std::vector<std::string> skipped_;
  std::vector<Error> errors_;
  // The airport of each line stored in the walk, in order: four bytes a line, the one thing the
  // report keeps of every line while the walk's file pipeline holds its memory.
  std::vector<std::uint32_t> storedAirports_;
  std::vector<StoredRun> storedRuns_;
  std::vector<Replacement> replacements_;
  std::vector<std::string_view> lines_;
  std::vector<int> lineSources_;
  std::vector<int> replacingLines_;
  DatabaseChanges changes_;
  MapPoints map_;
  RefreshCounters counters_{};
  float seconds_ = 0;
  std::uint64_t filesRead_ = 0;
  std::uint64_t resultsReused_ = 0;
  int errorCount_ = 0;
};

}  // namespace hangarscan
