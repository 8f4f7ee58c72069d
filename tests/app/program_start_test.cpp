#include "app/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/airport_tables.h"
#include "base/text.h"
#include "bglwriter/bgl_writer.h"
#include "platform/file_hooks.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

using Kind = PlatformEvent::Kind;
using Events = std::vector<PlatformEvent>;

constexpr char kSep = kPathSeparator;
const std::string kReadyStatus =
    "Status: not running, no file refreshed. Click on the button above.";
const PlatformEvent kMissingV4Box{
    Kind::Box, BoxKind::YesNoQuestion, "Missing WingsteadP3Dv4",
    "Unable to find WingsteadP3D v4\r\nDo you want to run this utility for v3 or v2.5 ?\r\n (for "
    "testing purpose only, the created database will not be usefull for v3 or v2.5)"};
const PlatformEvent kNoRootBox{
    Kind::Box, BoxKind::OkInformation, "Error !!!",
    "unable to find correct path from config file 'Bin\\Prepar3DPath.cfg' - abort utility"};
const PlatformEvent kClose{Kind::Close, BoxKind::Ok, "", ""};

PlatformEvent LogOf(const std::string& text) {
  return {Kind::Log, BoxKind::Ok, "", text};
}

// Start-up as the program runs it: the executable in <root>/Utilities, the log not yet made.
class InstallationTest : public fixture::CoreTest {
 protected:
  InstallationTest() {
    root = dir.Join("Addon");
    std::filesystem::create_directories(dir.Join("Addon/Bin"));
    platform->executablePath = root + kSep + "Utilities" + kSep + "Hangarscanv4";
  }

  bool Start() {
    program.emplace(*platform);
    return program->Start("May  4 2018");
  }
  const AddOnFolder& AddOn() const { return program->AddOn(); }
  const Installation& Found() const { return *program->Found(); }
  std::string AddOnLogBytes() const {
    const auto bytes = fixture::ReadFileBytes(root + kSep + "log.txt");
    return {bytes.begin(), bytes.end()};
  }

  void Config(const std::string& name, const std::string& content) const {
    fixture::WriteFile(root + kSep + "Bin" + kSep + name, {content.begin(), content.end()});
  }

  // The events after the log's header.
  Events AfterHeader() const {
    Events events = platform->events;
    if (!events.empty() && events.front().kind == Kind::Log) events.erase(events.begin());
    return events;
  }

  std::string root;
  std::optional<Program> program;
};

TEST_F(InstallationTest, FindsTheInstallRootAboveTheExecutablesFolderAndTheSceneryRoot) {
  Config("Prepar3DPathv4.cfg", "[Main]\r\nP3DROOTDIR=D:\\P3D v4\r\nOther=1\r\n");

  EXPECT_EQ(Start(), true);

  EXPECT_EQ(AddOn().installRoot, root + kSep);
  EXPECT_EQ(AddOn().logPath, root + kSep + "log.txt");
  EXPECT_EQ(Found().sceneryRoot, std::string("D:\\P3D v4") + kSep + "scenery");
  const std::string header = "\n" + std::string(74, '-') + "\nUtility Hangarscan for";
  ASSERT_FALSE(platform->events.empty());
  EXPECT_EQ(platform->events.front().text.substr(0, header.size()), header);
  const Events expected = {
      LogOf("Prepar3D scenery path found: " + Found().sceneryRoot + "\n"),
      LogOf("Init completed, ready to use OK.\n"),
      {Kind::Status, BoxKind::Ok, "", kReadyStatus},
  };
  EXPECT_EQ(AfterHeader(), expected);
  // The log is on disk, with CR LF line ends.
  EXPECT_NE(AddOnLogBytes().find("Init completed, ready to use OK.\r\n"), std::string::npos);
}

struct ConfigCase {
  const char* what;
  std::string content;
  std::string root;  // the Prepar3D root found; empty when none is
  bool found = true;
};

class ConfigScanTest : public InstallationTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigScanTest, TakesTheTextAfterTheKeyOnItsFirstLine) {
  const ConfigCase& c = GetParam();
  Config("Prepar3DPathv4.cfg", c.content);
  const bool result = Start();
  if (c.found) {
    EXPECT_TRUE(result) << c.what;
    EXPECT_EQ(Found().sceneryRoot, c.root + kSep + "scenery") << c.what;
  } else {
    EXPECT_FALSE(result) << c.what;
    const Events expected = {kNoRootBox, LogOf("Unable to find P3DROOTDIR - aborting\n"), kClose};
    EXPECT_EQ(AfterHeader(), expected) << c.what;
  }
}

const std::string kLongLine(1022, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigScanTest,
    ::testing::Values(
        ConfigCase{"CR LF line", "P3DROOTDIR=D:\\P3D v4\r\n", "D:\\P3D v4"},
        ConfigCase{"LF line", "P3DROOTDIR=D:\\P3D v4\n", "D:\\P3D v4"},
        ConfigCase{"last line without a line end", "x\r\nP3DROOTDIR=D:\\P3D v4", "D:\\P3D v4"},
        ConfigCase{"trailing backslash kept", "P3DROOTDIR=D:\\P3D v4\\\r\n", "D:\\P3D v4\\"},
        ConfigCase{"key mid-line", "  ;P3DROOTDIR=E:\\Sim\r\n", "E:\\Sim"},
        ConfigCase{"blanks kept", "P3DROOTDIR= E:\\Sim \r\n", " E:\\Sim "},
        ConfigCase{"nothing after the key", "P3DROOTDIR=\r\n", ""},
        ConfigCase{"first of two keys", "P3DROOTDIR=first\r\nP3DROOTDIR=second\r\n", "first"},
        // Text mode folds only CR LF: a CR before it stays in the line, then goes with its end.
        ConfigCase{"CR CR LF", "P3DROOTDIR=D:\\P3D\r\r\n", "D:\\P3D"},
        // A line longer than 1,022 characters is read in pieces, each a line of its own.
        ConfigCase{"key in the second piece", kLongLine + "P3DROOTDIR=F:\\P\r\n", "F:\\P"},
        ConfigCase{"root cut at the end of its piece",
                   std::string(1000, 'a') + "P3DROOTDIR=abcdefghijklmnop\r\n", "abcdefghijk"},
        ConfigCase{"lower-case key", "p3drootdir=D:\\P3D\r\n", "", false},
        ConfigCase{"key split by a piece end", std::string(1020, 'a') + "P3DROOTDIR=D:\\P3D\r\n",
                   "", false},
        ConfigCase{"empty file", "", "", false},
        ConfigCase{"no key", "[Main]\r\nPath=D:\\P3D\r\n", "", false}));

// A program started while another runs on the same add-on folder, by whatever path, touches no
// file and ends; one on another installation runs beside it, and the folder is free again once
// the first has ended.
TEST_F(InstallationTest, ASecondProgramOnTheSameInstallationTouchesNoFile) {
  Config("Prepar3DPathv4.cfg", "P3DROOTDIR=D:\\P3D\r\n");
  std::filesystem::create_directories(root + kSep + "Utilities");
  ASSERT_TRUE(Start());
  const std::string log = AddOnLogBytes();

  for (const std::string& executable :
       {platform->executablePath,
        root + kSep + "Utilities" + kSep + ".." + kSep + "Utilities" + kSep + "Hangarscanv4"}) {
    SCOPED_TRACE(executable);
    platform->events.clear();
    ScriptedPlatform second;
    second.executablePath = executable;
    Program refused(second);
    EXPECT_FALSE(refused.Claim());
    EXPECT_FALSE(refused.Start("May  4 2018"));
    EXPECT_EQ(second.events, Events{kClose});
    EXPECT_FALSE(refused.Found());
    EXPECT_EQ(AddOnLogBytes(), log);
  }

  const std::string other = dir.Join("Other");
  std::filesystem::create_directories(other + kSep + "Bin");
  const std::string config = "P3DROOTDIR=E:\\P3D\r\n";
  fixture::WriteFile(other + kSep + "Bin" + kSep + "Prepar3DPathv4.cfg",
                     {config.begin(), config.end()});
  ScriptedPlatform beside;
  beside.executablePath = other + kSep + "Utilities" + kSep + "Hangarscanv4";
  EXPECT_TRUE(Program(beside).Start("May  4 2018"));

  program.reset();
  EXPECT_TRUE(Start());
}

// A failed read of the configuration is a configuration that cannot be used: never a root taken
// from a line the failure cut short.
TEST_F(InstallationTest, AFailedReadOfTheConfigurationIsOneThatCannotBeUsed) {
  Config("Prepar3DPathv4.cfg", "[Main]\r\nP3DROOTDIR=D:\\P3D v4\r\nOther=1\r\n");
  const Events unopened = {kMissingV4Box, LogOf("Unable to find WingsteadP3D v4 - aborting\n"),
                           kClose};
  const Events noRoot = {kNoRootBox, LogOf("Unable to find P3DROOTDIR - aborting\n"), kClose};
  const struct {
    const char* what;
    ReadFaultPlan plan;
    const Events* events;  // none for a start that found the root
  } cases[] = {
      {"the open", {1}, &unopened},
      {"the first line", {2}, &noRoot},
      {"the line of the key, short", {3, ReadFault::Short}, &noRoot},
      {"every read from the first line on", {2, ReadFault::Error, true}, &noRoot},
      {"no read after the key", {4}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform->events.clear();
    ArmReadFault(c.plan);
    const bool started = Start();
    ArmReadFault({});
    EXPECT_EQ(started, c.events == nullptr);
    if (c.events != nullptr) {
      EXPECT_EQ(AfterHeader(), *c.events);
    } else {
      EXPECT_EQ(Found().sceneryRoot, std::string("D:\\P3D v4") + kSep + "scenery");
    }
  }
}

TEST_F(InstallationTest, MissingV4ConfigurationAnsweredNoAborts) {
  platform->yesNoAnswers = {BoxAnswer::No};
  Config("Prepar3DPath.cfg", "P3DROOTDIR=D:\\P3D\r\n");

  EXPECT_EQ(Start(), false);

  const Events expected = {kMissingV4Box, LogOf("Unable to find WingsteadP3D v4 - aborting\n"),
                           kClose};
  EXPECT_EQ(AfterHeader(), expected);
}

TEST_F(InstallationTest, MissingV4ConfigurationAnsweredYesReadsTheOlderOne) {
  platform->yesNoAnswers = {BoxAnswer::Yes};
  Config("Prepar3DPath.cfg", "P3DROOTDIR=D:\\P3D\r\n");

  EXPECT_EQ(Start(), true);

  EXPECT_EQ(Found().sceneryRoot, std::string("D:\\P3D") + kSep + "scenery");
  const Events expected = {
      kMissingV4Box,
      LogOf("Unable to find WingsteadP3D v4 - continuing for test purprose\n"),
      LogOf("Prepar3D scenery path found: " + Found().sceneryRoot + "\n"),
      LogOf("Init completed, ready to use OK.\n"),
      {Kind::Status, BoxKind::Ok, "", kReadyStatus},
  };
  EXPECT_EQ(AfterHeader(), expected);
}

TEST_F(InstallationTest, AnsweredYesWithoutTheOlderConfigurationAborts) {
  platform->yesNoAnswers = {BoxAnswer::Yes};

  EXPECT_EQ(Start(), false);

  const Events expected = {
      kMissingV4Box,
      LogOf("Unable to find WingsteadP3D v4 - continuing for test purprose\n"),
      {Kind::Box, BoxKind::OkQuestion, "Error, unable to find config file",
       "Missing config file 'Prepar3DPath.cfg' aborting"},
      LogOf("Unable to find WingsteadP3D config - aborting\n"),
      kClose,
  };
  EXPECT_EQ(AfterHeader(), expected);
}

TEST_F(InstallationTest, TheOlderConfigurationWithoutTheKeyNamesItInTheBox) {
  platform->yesNoAnswers = {BoxAnswer::Yes};
  Config("Prepar3DPath.cfg", "nothing\r\n");
  EXPECT_EQ(Start(), false);
  const Events expected = {
      kMissingV4Box, LogOf("Unable to find WingsteadP3D v4 - continuing for test purprose\n"),
      kNoRootBox,    LogOf("Unable to find P3DROOTDIR - aborting\n"),
      kClose,
  };
  EXPECT_EQ(AfterHeader(), expected);
}

// Without an install root nothing can be opened below it: no log is made anywhere and the
// configuration is missing, so discovery ends as for a missing configuration.
TEST_F(InstallationTest, AnExecutablePathWithoutTwoSeparatorsLeavesNoInstallRoot) {
  for (const std::string& executable : {std::string("Hangarscanv4"), kSep + std::string("Hs"),
                                        std::string(), std::string("C:") + kSep + "Hs"}) {
    platform->events.clear();
    platform->yesNoAnswers = {BoxAnswer::No};
    platform->executablePath = executable;
    EXPECT_EQ(Start(), false) << executable;
    EXPECT_EQ(AddOn().installRoot, "") << executable;
    EXPECT_EQ(AddOn().logPath, "") << executable;
    const Events expected = {kMissingV4Box, kClose};
    EXPECT_EQ(platform->events, expected) << executable;
  }
}

// The longest path made from the install root is "Bin\Prepar3DPathv4.cfg" (or the database's
// temporary file), 22 characters after it: a root that leaves no room for it cannot be used.
TEST_F(InstallationTest, AnInstallRootTooLongForItsFilesEndsAsAMissingConfiguration) {
  const std::string longRoot = dir.Join(std::string(kMaxPathLength - 23 - dir.Path().size(), 'p'));
  ASSERT_EQ((longRoot + kSep + "Bin" + kSep + "Prepar3DPathv4.cfg").size(), kMaxPathLength + 1);
  std::filesystem::create_directories(longRoot + kSep + "Bin");
  // Present, but its path is one character too long to be opened.
  const std::string key = "P3DROOTDIR=D:\\P3D\r\n";
  fixture::WriteFile(longRoot + kSep + "Bin" + kSep + "Prepar3DPathv4.cfg",
                     {key.begin(), key.end()});
  platform->executablePath = longRoot + kSep + "Utilities" + kSep + "Hangarscanv4";
  platform->yesNoAnswers = {BoxAnswer::No};

  EXPECT_EQ(Start(), false);

  EXPECT_EQ(AddOn().installRoot, longRoot + kSep);
  const Events expected = {kMissingV4Box, LogOf("Unable to find WingsteadP3D v4 - aborting\n"),
                           kClose};
  EXPECT_EQ(AfterHeader(), expected);
}

TEST_F(InstallationTest, AnInstallRootThatCannotBeStoredMakesNoLog) {
  const std::string longRoot = dir.Join(std::string(kMaxPathLength, 'p'));
  platform->executablePath = longRoot + kSep + "Utilities" + kSep + "Hangarscanv4";
  platform->yesNoAnswers = {BoxAnswer::No};

  EXPECT_EQ(Start(), false);

  EXPECT_EQ(AddOn().installRoot, "");
  EXPECT_EQ(AddOn().logPath, "");
  const Events expected = {kMissingV4Box, kClose};
  EXPECT_EQ(platform->events, expected);
}

TEST_F(InstallationTest, ASceneryRootLongerThan259CharactersAborts) {
  const std::string fits(kMaxPathLength - 8, 'r');  // with the separator and "scenery": 259
  Config("Prepar3DPathv4.cfg", "P3DROOTDIR=" + fits + "\r\n");
  EXPECT_EQ(Start(), true);
  EXPECT_EQ(Found().sceneryRoot.size(), kMaxPathLength);

  platform->events.clear();
  Config("Prepar3DPathv4.cfg", "P3DROOTDIR=" + fits + "r\r\n");
  EXPECT_EQ(Start(), false);
  const Events expected = {kNoRootBox, LogOf("P3DROOTDIR path too long - aborting\n"), kClose};
  EXPECT_EQ(AfterHeader(), expected);
}

}  // namespace
}  // namespace hangarscan
