// What most tests stand on: a scratch folder, a scripted platform, the program's own host over it
// with the run log in the scratch folder, and the tables and decoder of one refresh.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/program.h"
#include "base/airport_tables.h"
#include "base/reporter.h"
#include "base/zeroed_box.h"
#include "bgl/bgl_decoder.h"
#include "bgl/result_applier.h"
#include "env/installation.h"
#include "env/scenery_walk.h"
#include "platform/scripted/scripted_platform.h"
#include "refresh/refresh.h"

namespace hangarscan {
// Shows a recorded event readably in a failed expectation.
void PrintTo(const PlatformEvent& event, std::ostream* out);
}  // namespace hangarscan

namespace hangarscan::fixture {

// A new empty folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // path + separator + relative, with '/' in relative turned into the platform's separator.
  std::string Join(const std::string& relative) const;

 private:
  std::string path_;
};

// The program's host, which also keeps what the core tells of a refresh.
class RecordingHost : public ProgramHost {
 public:
  using ProgramHost::ProgramHost;
  void OnSourceBegins(const SourceStart& source) override;
  void OnBglDecoded(std::string_view path) override { decoded.emplace_back(path); }
  void OnAirportLine(const AirportLineEvent& line) override;
  void OnError(std::string_view logText) override { errors.emplace_back(logText); }
  void OnBglSkipped(std::string_view logText) override { skipped.emplace_back(logText); }

  struct Source {
    int index;
    SourceKind kind;
    std::string title;
    std::string folder;
  };
  struct Line {
    LineChange change;
    int line;
    int source;
    std::uint32_t identField;
    std::string ident;
    std::string name;
    double latitude;
    double longitude;
  };
  std::vector<Source> sources;
  std::vector<std::string> decoded;
  std::vector<Line> lines;
  std::vector<std::string> errors;
  std::vector<std::string> skipped;
};

// Section handlers for the decoders a test leaves out.
inline Flow SkipSection(BglDecoder&, int) {
  return Flow::GoOn;
}
inline void SkipSubstitution(BglDecoder&) {}

// Puts the sections' decoders a test wants into the parts its decoder is made with.
struct UseSections {
  UseSections(DecoderParts& parts, const SectionHandlers& handlers) { parts.sections = handlers; }
};

// Takes a listing as the refresh does, less its logging of sources: each file to the action, each
// folder that cannot be listed reported.
class ReportingSink final : public ListingSink {
 public:
  using FileAction = std::function<void(std::string_view path)>;
  ReportingSink(Reporter& report, FileAction onBglFile)
      : report_(report), onBglFile_(std::move(onBglFile)) {}
  void OnFolder(int) override {}
  void OnBglFile(std::string_view path, const FileKey*) override { onBglFile_(path); }
  void OnUnlistable(const std::string& folder) override { ReportUnlistable(report_, folder); }

 private:
  Reporter& report_;
  FileAction onBglFile_;
};

class BglFile;

// Stores a line in the airport table as the insertion does: appended and counted.
void StoreTableLine(AirportTables& tables, std::string_view line);
// The tables of the refresh CoreTest::RunRefresh runs, while it runs, for section handlers that
// fill them themselves in place of a file's lines; null otherwise.
AirportTables* RunningTables();

class CoreTest : public ::testing::Test {
 protected:
  CoreTest();
  ~CoreTest() override;

  // The decoder of the test's refresh, made on first use with `parts`, and what applies its
  // results to `tables` as they come.
  BglDecoder& Decoder() { return Applier().Decoder(); }
  ResultApplier& Applier();
  BglFileTables& Bgl() { return Decoder().File(); }
  // Writes the file into the scratch folder under that name, decodes it, and returns its path.
  std::string DecodeFile(const BglFile& file, const std::string& name);
  // Lists the folders in turn as the refresh does when it reads nothing ahead, each BGL file to
  // the test's decoder and each folder that cannot be listed reported.
  void WalkAndDecode(const std::vector<std::string>& folders);
  // The installation of the scratch folder: the add-on there, its scenery in <scratch>/P3D.
  Installation TestInstallation() const;
  std::string LogPath() const { return dir.Path() + kPathSeparator + "log.txt"; }
  // Puts the run back to what a new refresh has: an empty table, zero counters, no errors.
  void ResetRun();
  // The errors reported through `reporter`, by the test's decoder and its walks, since the test
  // began or the run or the errors were last reset.
  int DecoderErrorCount() const { return reporter.ErrorCount() - errorBase_; }
  // The errors of the last refresh the test ran; a failure when it ran none.
  int RefreshErrorCount() const;
  // One refresh of `installation` with `parts` and `withPipeline`, kept for what the test asks of
  // it afterwards.
  bool RunRefresh() { return RunRefresh(host); }
  bool RunRefresh(Host& through);
  const AirportTables& RefreshTables() const { return refresh_->Tables(); }
  const Refresh& LastRefresh() const { return *refresh_; }
  void ResetErrors() { errorBase_ = reporter.ErrorCount(); }
  // The log file's bytes as they are on disk.
  std::string LogBytes() const;
  // Appended log texts as the core wrote them (line feeds not yet turned into CR LF).
  std::string LogTexts() const;

  TempDir dir;
  ScopedScriptedPlatform platform;
  RunLog runLog{LogPath()};
  RecordingHost host{*platform, runLog};
  Reporter reporter{host};
  ZeroedBox<AirportTables> tables;
  StatusPacer pacer;
  DecoderParts parts;
  bool withPipeline = true;  // for the test's refreshes
  // Whether they read every file, as the refreshes of most tests are to; else they apply the
  // outcomes the refresh before saved.
  bool readEverything = true;
  Installation installation = TestInstallation();

 private:
  std::optional<ResultApplier> applier_;
  std::optional<Refresh> refresh_;
  int errorBase_ = 0;
};

}  // namespace hangarscan::fixture
