#include "refresh/refresh.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "env/scenery_discovery.h"
#include "env/scenery_walk.h"
#include "refresh/database_file.h"

namespace hangarscan {
namespace {

constexpr int kNoDataThreshold = 10;
constexpr int kWriteThreshold = 10000;

// Every folder the refresh walks, in walk order.
std::vector<std::string> FoldersToWalk(const std::string& sceneryRoot,
                                       const std::vector<SceneryStep>& steps) {
  std::vector<std::string> folders{sceneryRoot};
  for (const SceneryStep& step : steps) {
    if (step.kind == SceneryStep::Kind::Walk) folders.push_back(step.text);
  }
  return folders;
}

}  // namespace

Refresh::Refresh(const Installation& installation, Platform& platform, Host& host,
                 StatusPacer& pacer, const RefreshOptions& options)
    : installation_(installation),
      platform_(platform),
      report_(host),
      options_(options),
      decoder_(*tables_, report_, pacer, options.decoder) {}

// The scenery folder, then the folders found beyond it, each a source of its own. Found before
// the walk, logged as the walk reaches them, so the read-ahead covers them too.
void Refresh::Walk() {
  const std::string& sceneryRoot = installation_.sceneryRoot;
  const std::vector<SceneryStep> steps =
      DiscoverSceneryFolders(platform_, sceneryRoot, installation_.prepar3dRoot);
  std::optional<ReadAhead> readAhead;
  if (options_.readAhead)
    readAhead.emplace(platform_, FoldersToWalk(sceneryRoot, steps), options_.readAheadLimits);
  decoder_.UseReadAhead(readAhead ? &*readAhead : nullptr);

  Host& host = report_.TheHost();
  int source = 0;
  const BglFileAction decode = [this](std::string_view path) { decoder_.DecodeFile(path); };
  host.OnSourceBegins({source, SourceKind::SceneryFolder, {}, sceneryRoot});
  WalkScenery(platform_, report_, sceneryRoot, decode);
  for (const SceneryStep& step : steps) {
    if (step.kind == SceneryStep::Kind::Note) {
      report_.Log("%s\n", step.text.c_str());
      host.OnSourceSkipped(step.text);
      continue;
    }
    report_.Log("%s%s\n", "Add-on scenery path found: ", step.text.c_str());
    decoder_.SetSource(++source);
    host.OnSourceBegins({source, step.source, step.title, step.text});
    const BglFileAction unlessWalkedBefore = [this, &step](std::string_view path) {
      if (!WalkedBefore(step, path)) decoder_.DecodeFile(path);
    };
    WalkScenery(platform_, report_, step.text,
                step.walkedBelow.empty() ? decode : unlessWalkedBefore);
  }
  decoder_.UseReadAhead(nullptr);
}

// False, after the outcome's box and log line, when too few airports were found to write.
bool Refresh::EnoughAirports() {
  const int stored = tables_->counters.airportsStored;
  if (stored < kNoDataThreshold) {
    constexpr const char* kNoData =
        "Error no data extracted from BGL. database file 'IcaoDbWgdV4.db' not written";
    report_.Box(BoxKind::Ok, "ERROR", kNoData);
    report_.Log("%s\n", kNoData);
    return false;
  }
  if (stored < kWriteThreshold) {
    std::array<char, 256> box;
    FormatText(box.data(), box.size(),
               "ERROR, there was less than %i airports found, the file IcaoDbWgdV4.db will not be "
               "written",
               kWriteThreshold);
    report_.Log("%s %i\n",
                "ERROR, there was less than 10000 airports found, the file IcaoDbWgdV4.db will not "
                "be written. Airports found: ",
                stored);
    report_.Box(BoxKind::Ok, "ERROR", TextOf(box));
    return false;
  }
  return true;
}

void Refresh::LogSummary() {
  const RefreshCounters& c = tables_->counters;
  report_.Log("%s %i\n", "Nbr of airport structure found:", c.airportStructures);
  report_.Log("%s %i\n", "Nbr of airport found:", c.airportsStored);
  if (c.airportsReplaced >= 1)
    report_.Log("%s %i\n", "Nbr of airport replaced by add-on scenery:", c.airportsReplaced);
  report_.Log("%s %i\n", "Nbr of runways found:", c.runwaysFound);
  report_.Log("%s %i\n", "Nbr of airport without runway found:", c.airportsWithoutRunway);
  report_.Log("%s %i\n", "Nbr of airport with only helipad:", c.helipadOnlyAirports);
  report_.Log("%s %i\n", "Nbr of airport corrected:", c.airportsCorrected);
  report_.Log("%s %i\n", "Nbr of airport altitude corrected:", c.altitudesCorrected);
  if (c.correctionsMissed >= 1) {
    report_.Log("%s %i\n", "Nbr of airport correction that miss the airport to correct :",
                c.correctionsMissed);
  }
  if (c.correctionsMissed == 1) {
    report_.Log("%s\n",
                "(Above is okay, you just have one useless airport correction file in your "
                "installation)");
  } else if (c.correctionsMissed >= 2) {
    report_.Log("%s\n",
                "(Above is okay, you just have some useless airports correction files in your "
                "installation)");
  }
  report_.Log("%s %i\n", "Nbr of com found:", c.comsFound);
  report_.Log("%s %i\n", "Nbr of ILS found:", c.ilsFound);
  report_.Log("%s %i\n", "Max line lenght reached:", c.maxLineLength);
  report_.Log("%s %i\n", "Nbr of memory extension required:", c.memoryExtensions);
}

// The "Completed" line, the summary and the final status text of a run that wrote the database.
void Refresh::ReportCompletion(float seconds) {
  std::array<char, 1024> completed;
  std::array<char, 256> status;
  const double shown = seconds;
  const int stored = tables_->counters.airportsStored;
  if (report_.ErrorCount() == 0) {
    FormatText(completed.data(), completed.size(),
               "\r\nCompleted in %.2f seconds. Database refreshed", shown);
    FormatText(status.data(), status.size(), "Completed: %i airports found. Database refreshed ok",
               stored);
  } else {
    FormatText(completed.data(), completed.size(),
               "\r\nCompleted WITH ERROR! Database refreshed, the function took %.2f seconds.",
               shown);
    FormatText(status.data(), status.size(),
               "Completed but with ERRORS: %i airports found. See log !", stored);
  }
  report_.Log("%s\n", completed.data());
  LogSummary();
  report_.Status(TextOf(status));
  report_.TheHost().OnRefreshCompleted(tables_->counters, seconds, report_.ErrorCount());
}

bool Refresh::Run() {
  const std::uint32_t start = platform_.MillisecondClock();
  report_.Log("%s\n", "Refresh database starting...");
  Walk();
  // Lines replaced by add-on airports leave gaps in the table, closed once here.
  CompactAirportTable(*tables_);
  if (!EnoughAirports()) return false;
  report_.TheHost().OnDatabaseReplacing();
  if (!WriteDatabaseFile(installation_.databasePath, *tables_, report_)) return false;
  // Unsigned difference: right across the wrap of a 32-bit millisecond clock.
  const std::uint32_t elapsed = platform_.MillisecondClock() - start;
  const auto seconds = static_cast<float>(static_cast<double>(elapsed) / 1000.0);
  ReportCompletion(seconds);
  return true;
}

}  // namespace hangarscan
