#include "app/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program.h"
#include "base/reporter.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

using Kind = PlatformEvent::Kind;

const std::string kDashes(74, '-');
const LocalDateTime kStart{2018, 5, 4, 9, 7};

class RunLogTest : public fixture::CoreTest {};

TEST_F(RunLogTest, CreateWritesTheHeaderWithCrLfAndThePaddedBuildDay) {
  runLog.Create("May  4 2018", kStart);
  EXPECT_EQ(LogBytes(), "\r\n" + kDashes +
                            "\r\nUtility Hangarscan for WingsteadP3Dv4 ver. May 04 2018 \r\n"
                            "Log started 04.05.2018 - 09:07 \r\n" +
                            kDashes + "\r\n");
}

TEST_F(RunLogTest, BuildDayOfTwoDigitsIsKept) {
  runLog.Create("Jun 14 2019", kStart);
  EXPECT_NE(LogBytes().find("ver. Jun 14 2019 \r\n"), std::string::npos);
}

TEST_F(RunLogTest, CreateReplacesTheLogOfTheLastStart) {
  runLog.Create("May  4 2018", kStart);
  reporter.Log("%s\n", "from the first start");
  runLog.Create("May  4 2018", kStart);
  EXPECT_EQ(LogBytes().find("first start"), std::string::npos);
}

TEST_F(RunLogTest, LinesAreAppendedWithEachLineFeedAsCrLf) {
  reporter.Log("%s %i\n", "Nbr of com found:", 12);
  reporter.Log("%s\n", "\r\nCompleted");
  EXPECT_EQ(LogBytes(), "Nbr of com found: 12\r\n\r\r\nCompleted\r\n");
}

// A line longer than the reporter's own buffer is written whole.
TEST_F(RunLogTest, ALongLineIsWrittenWhole) {
  const std::string dump(5000, 'd');
  reporter.Log("%s%s\n", "cRunwayData: ", dump.c_str());
  EXPECT_EQ(LogBytes(), "cRunwayData: " + dump + "\r\n");
}

TEST_F(RunLogTest, ALogThatCannotBeOpenedLosesTheLineSilently) {
  RunLog missing(dir.Join("missing/log.txt"));
  ProgramHost lost(*platform, missing);
  Reporter report(lost);
  report.Log("%s\n", "lost");
  report.Error("box", "Error!", "%s\n", "also lost");
  EXPECT_EQ(report.ErrorCount(), 1);
  EXPECT_TRUE(platform->Only(Kind::Log).empty());
  ASSERT_EQ(platform->Only(Kind::Box).size(), 1u);
}

TEST_F(RunLogTest, AnErrorShowsTheBoxThenCountsThenLogsAndTheHostHearsOfIt) {
  reporter.Error("Error unable to open BGL - See log file", "Error !", "%s%s\n",
                 "Error, unable to open BGL:", "C:\\x.bgl");
  EXPECT_EQ(reporter.ErrorCount(), 1);
  const std::vector<PlatformEvent> expected = {
      {Kind::Box, BoxKind::Ok, "Error !", "Error unable to open BGL - See log file"},
      {Kind::Log, BoxKind::Ok, "", "Error, unable to open BGL:C:\\x.bgl\n"},
  };
  EXPECT_EQ(platform->events, expected);
  EXPECT_EQ(host.errors, std::vector<std::string>{"Error, unable to open BGL:C:\\x.bgl\n"});
}

// A log path that would not fit is not cut to a shorter name: the log is simply not made.
TEST_F(RunLogTest, AnAddOnFolderTooLongForItsLogMakesNoLog) {
  const std::string folder = dir.Join(std::string(kMaxPathLength - 8 - dir.Path().size(), 'l'));
  std::filesystem::create_directories(folder);
  const AddOnFolder addOn =
      LocateAddOnFolder(folder + kPathSeparator + "Utilities" + kPathSeparator + "Hangarscanv4");
  ASSERT_EQ(addOn.installRoot.size() + 7, kMaxPathLength + 1);  // with "log.txt"
  EXPECT_EQ(addOn.logPath, "");
  RunLog none(addOn.logPath);
  none.Create("May  4 2018", kStart);
  none.Append("lost\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_TRUE(platform->events.empty());
}

TEST_F(RunLogTest, OpenLogLogsTheClickBeforeTheViewerOpens) {
  platform->executablePath = dir.Join("Utilities/Hangarscanv4");
  Program program(*platform);
  program.OpenLog();
  const std::vector<PlatformEvent> expected = {
      {Kind::Log, BoxKind::Ok, "", "Open log button clicked\n"},
      {Kind::ShellOpen, BoxKind::Ok, "", dir.Path() + kPathSeparator + "log.txt"},
  };
  EXPECT_EQ(platform->events, expected);
}

}  // namespace
}  // namespace hangarscan
