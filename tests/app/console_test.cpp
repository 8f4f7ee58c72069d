// End to end: the built console program, copied into an install tree, driven through its standard
// input as a user or a script would.
#include <gtest/gtest.h>

#ifdef HANGARSCAN_EXE

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "bglwriter/bgl_writer.h"
#include "tests/support/test_env.h"
#include "tools/sample_scenery.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;

const std::string kWindow =
    "WingsteadP3Dv4 - Extract Airport from BGL and refresh airport database\n"
    "This utility will refresh the WingsteadP3D Airport database\n"
    "This can be usefull if you added some new scenery in Prepar3D.\n"
    "Status: not running. Click on the button above.\n"
    "[r] Refresh the Wingstead Airports database   [f] Full refresh   [l] Open log   "
    "[p] Open report   "
    "[a] About Quillmere...   [x] Exit program\n";
const std::string kReady = "Status: not running, no file refreshed. Click on the button above.\n";
const std::string kMissingV4Box =
    ".------ Missing WingsteadP3Dv4\n"
    "| Unable to find WingsteadP3D v4\n"
    "| Do you want to run this utility for v3 or v2.5 ?\n"
    "|  (for testing purpose only, the created database will not be usefull for v3 or v2.5)\n"
    "'------ [Yes] [No] (question)\n";
const std::string kOldDatabase = "an older database\r\n";

// FNV-1a: a short, fixed stand-in for outputs too large to keep as files.
std::uint64_t Fingerprint(const std::string& text) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

std::string ReadText(const std::string& path) {
  const auto bytes = fixture::ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
  fixture::WriteFile(path, {text.begin(), text.end()});
}

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() : root(fs::canonical(dir.Path()).string()) {
    fs::create_directories(root + "/Utilities");
    fs::create_directories(root + "/Bin");
    fs::copy_file(HANGARSCAN_EXE, root + "/Utilities/Hangarscanv4");
    fs::permissions(root + "/Utilities/Hangarscanv4", fs::perms::owner_all);
    WriteText(root + "/Bin/IcaoDbWgdV4.db", kOldDatabase);
  }

  void ConfigV4(const std::string& content) const {
    WriteText(root + "/Bin/Prepar3DPathv4.cfg", content);
  }
  std::string SceneryRoot() const { return root + "/P3D/scenery"; }

  // Runs the program with `input` on its standard input; keeps its output (both streams) and
  // exit code. The program is the installation's unless another is named. Its PATH holds only a
  // stand-in for the desktop's opener, which notes what it was asked to open, or nothing.
  void Run(const std::string& input, bool withOpener = true, std::string program = {}) {
    if (program.empty()) program = root + "/Utilities/Hangarscanv4";
    WriteText(root + "/input.txt", input);
    fs::create_directories(root + "/opener");
    if (withOpener) {
      WriteText(root + "/opener/xdg-open",
                "#!/bin/sh\nprintf '%s' \"$1\" > '" + root + "/opened.txt'\n");
      fs::permissions(root + "/opener/xdg-open", fs::perms::owner_all);
    }
    const std::string command = environment + "PATH='" + root + "/opener' '" + program + "' < '" +
                                root + "/input.txt' > '" + root + "/output.txt' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_NE(status, -1);
    exitCode = WEXITSTATUS(status);
    output = ReadText(root + "/output.txt");
  }

  // The log after its five header lines, which carry the build and start dates.
  std::string LogBody() const {
    const std::string log = ReadText(root + "/log.txt");
    const std::regex header(
        "\r\n-{74}\r\nUtility Hangarscan for WingsteadP3Dv4 ver. [A-Z][a-z]{2} \\d{2} \\d{4} \r\n"
        "Log started \\d{2}\\.\\d{2}\\.\\d{4} - \\d{2}:\\d{2} \r\n-{74}\r\n");
    std::smatch match;
    EXPECT_TRUE(std::regex_search(log, match, header, std::regex_constants::match_continuous))
        << log;
    return log.substr(match.length());
  }
  std::string Database() const { return ReadText(root + "/Bin/IcaoDbWgdV4.db"); }
  // What the opener was asked to open; it runs detached, so it may finish after the program.
  std::string Opened() const {
    std::string opened;
    for (int wait = 0; wait < 100 && opened.empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      opened = ReadText(root + "/opened.txt");
    }
    return opened;
  }

  fixture::TempDir dir;
  std::string root;
  // Put before the program's command: by default no known folder of the machine running the
  // tests is searched.
  std::string environment = "PROGRAMDATA= APPDATA= HOME= ";
  std::string output;
  int exitCode = -1;
};

TEST_F(ConsoleTest, AMissingSceneryRootGivesOneListingErrorAndTheNoDataOutcome) {
  ConfigV4("[Prepar3D]\r\nP3DROOTDIR=" + root + "/P3D\r\n");

  Run("refresh\nexit\n");

  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output, kWindow + kReady +
                        ".------ Error!\n"
                        "| Error INVALID_HANDLE_VALUE in FindFirstFile -  See Log file\n"
                        "'------ [OK]\n"
                        ".------ ERROR\n"
                        "| Error no data extracted from BGL. database file 'IcaoDbWgdV4.db' not "
                        "written\n"
                        "'------ [OK]\n");
  EXPECT_EQ(LogBody(), "Prepar3D scenery path found: " + SceneryRoot() +
                           "\r\n"
                           "Init completed, ready to use OK.\r\n"
                           "Refresh database starting...\r\n"
                           "Error INVALID_HANDLE_VALUE in FindFirstFile" +
                           SceneryRoot() +
                           "\r\n"
                           "Error no data extracted from BGL. database file 'IcaoDbWgdV4.db' not "
                           "written\r\n");
  EXPECT_EQ(Database(), kOldDatabase);
}

TEST_F(ConsoleTest, AnEmptySceneryEndsWithoutErrorsInTheNoDataOutcome) {
  ConfigV4("P3DROOTDIR=" + root + "/P3D\r\n");
  fs::create_directories(SceneryRoot() + "/World/scenery");
  fixture::BglFile().WriteTo(SceneryRoot() + "/World/scenery/APX41.BGL");

  Run("r\nl\na\nwhat\nx\n");

  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output,
            kWindow + kReady +
                ".------ ERROR\n"
                "| Error no data extracted from BGL. database file 'IcaoDbWgdV4.db' not "
                "written\n"
                "'------ [OK]\n"
                ".------ About Quillmere\n"
                "| Quillmere Version 1.0\n"
                "'------ [OK]\n"
                "Commands: refresh (r), full (f), log (l), report (p), about (a), exit (x or q)\n");
  EXPECT_EQ(LogBody(), "Prepar3D scenery path found: " + SceneryRoot() +
                           "\r\n"
                           "Init completed, ready to use OK.\r\n"
                           "Refresh database starting...\r\n"
                           "Error no data extracted from BGL. database file 'IcaoDbWgdV4.db' not "
                           "written\r\n"
                           "Open log button clicked\r\n");
  EXPECT_EQ(Database(), kOldDatabase);
  EXPECT_EQ(Opened(), root + "/log.txt");
}

TEST_F(ConsoleTest, TheEndOfInputIsExit) {
  ConfigV4("P3DROOTDIR=" + root + "/P3D\r\n");
  Run("");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output, kWindow + kReady);
}

// The box reads its answer from the first input line, whatever it is (a newcomer's command
// too); outside the box, the program says which file it missed and how the box is answered.
TEST_F(ConsoleTest, AMissingV4ConfigurationIsAnsweredByTheNextInputLine) {
  WriteText(root + "/Bin/Prepar3DPath.cfg", "P3DROOTDIR=" + root + "/P3D\r\n");
  const std::string note = "No configuration file " + root +
                           "/Bin/Prepar3DPathv4.cfg (the program runs from the add-on's "
                           "Utilities folder).\n"
                           "The next input line answers this box: y or yes is Yes, anything "
                           "else No.\n";
  const std::string continued =
      "Unable to find WingsteadP3D v4 - continuing for test purprose\r\n"
      "Prepar3D scenery path found: " +
      SceneryRoot() + "\r\nInit completed, ready to use OK.\r\n";
  const std::string aborted = "Unable to find WingsteadP3D v4 - aborting\r\n";
  const struct {
    const char* input;
    bool yes;
  } cases[] = {{"y\nexit\n", true}, {"yes\n", true},      {"n\nrefresh\n", false},
               {"exit\n", false},   {"help\ny\n", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Run(c.input);
    EXPECT_EQ(exitCode, c.yes ? 0 : 1);
    EXPECT_EQ(output, kWindow + kMissingV4Box + note + (c.yes ? kReady : ""));
    EXPECT_EQ(LogBody(), c.yes ? continued : aborted);
    EXPECT_EQ(Database(), kOldDatabase);
  }
}

TEST_F(ConsoleTest, OpenLogWithoutTheDesktopsOpenerSaysWhereTheLogIs) {
  ConfigV4("P3DROOTDIR=" + root + "/P3D\r\n");

  Run("log\nexit\n", false);

  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output,
            kWindow + kReady + "No xdg-open on PATH to open the log: it is " + root + "/log.txt\n");
  EXPECT_EQ(LogBody(), "Prepar3D scenery path found: " + SceneryRoot() +
                           "\r\nInit completed, ready to use OK.\r\nOpen log button clicked\r\n");
}

// Before any refresh there is no report to open; after one, without the desktop's opener, the
// console says where it is.
TEST_F(ConsoleTest, OpenReportSaysWhereTheReportIsWhenItCannotBeShown) {
  ConfigV4("P3DROOTDIR=" + root + "/P3D\r\n");
  Run("p\nexit\n", false);
  EXPECT_EQ(output, kWindow + kReady +
                        "No refresh report yet: a refresh that writes the database writes it to " +
                        root + "/refresh-report.html\n");

  WriteText(root + "/refresh-report.html", "<p>a report</p>\n");
  Run("report\nexit\n", false);
  EXPECT_EQ(output, kWindow + kReady + "No xdg-open on PATH to open the refresh report: it is " +
                        root + "/refresh-report.html\n");
  EXPECT_EQ(LogBody(), "Prepar3D scenery path found: " + SceneryRoot() +
                           "\r\nInit completed, ready to use OK.\r\n");
}

TEST_F(ConsoleTest, AConfigurationWithoutTheKeyEndsTheProgram) {
  ConfigV4("[Prepar3D]\r\np3drootdir=" + root + "/P3D\r\n");

  Run("refresh\n");

  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(output, kWindow +
                        ".------ Error !!!\n"
                        "| unable to find correct path from config file 'Bin\\Prepar3DPath.cfg' - "
                        "abort utility\n"
                        "'------ [OK] (information)\n");
  EXPECT_EQ(LogBody(), "Unable to find P3DROOTDIR - aborting\r\n");
}

// The program started again while one runs on the same installation (here through another path)
// says why it ends, touching no file; one on another installation runs beside it; once the first
// has ended, the installation is the next one's.
TEST_F(ConsoleTest, ASecondProgramOnTheSameInstallationEndsAndTouchesNoFile) {
  ConfigV4("P3DROOTDIR=" + root + "/P3D\r\n");
  fs::create_directories(SceneryRoot());
  // The first program waits for its input, which the test holds open.
  const std::string first = "PROGRAMDATA= APPDATA= HOME= '" + root +
                            "/Utilities/Hangarscanv4' > '" + root + "/first.txt' 2>&1";
  std::FILE* input = popen(first.c_str(), "w");
  ASSERT_NE(input, nullptr);
  for (int wait = 0; wait < 600 && ReadText(root + "/first.txt") != kWindow + kReady; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(ReadText(root + "/first.txt"), kWindow + kReady);
  const std::string log = ReadText(root + "/log.txt");
  WriteText(root + "/Bin/IcaoDbWgdV4.db.tmp", "left behind\r\n");
  fs::create_directory_symlink(root, root + "/Link");

  for (const std::string& program :
       {root + "/Utilities/Hangarscanv4", root + "/Link/Utilities/Hangarscanv4"}) {
    SCOPED_TRACE(program);
    Run("refresh\nexit\n", true, program);
    EXPECT_EQ(exitCode, 2);
    // The executable's path is the resolved one.
    EXPECT_EQ(output,
              "Hangarscanv4 is already running on the installation " + root + ": this one ends.\n");
    EXPECT_EQ(ReadText(root + "/log.txt"), log);
    EXPECT_EQ(Database(), kOldDatabase);
    EXPECT_EQ(ReadText(root + "/Bin/IcaoDbWgdV4.db.tmp"), "left behind\r\n");
  }

  // Another installation, a copy of this one, runs beside it.
  const std::string other = dir.Path() + "/Other";
  fs::create_directories(other + "/Bin");
  fs::create_directories(other + "/Utilities");
  fs::copy_file(HANGARSCAN_EXE, other + "/Utilities/Hangarscanv4");
  WriteText(other + "/Bin/Prepar3DPathv4.cfg", "P3DROOTDIR=" + root + "/P3D\r\n");
  Run("exit\n", true, other + "/Utilities/Hangarscanv4");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output, kWindow + kReady);

  std::fputs("exit\n", input);
  EXPECT_EQ(WEXITSTATUS(pclose(input)), 0);
  Run("exit\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output, kWindow + kReady);
}

TEST_F(ConsoleTest, ARefreshOverAGeneratedSceneryWritesEveryAirportItExpects) {
  sample::SampleOptions options;
  options.airports = 11000;
  options.otherBglFiles = 6;
  options.otherBglBytes = 16 * 1024;
  options.otherFiles = 6;
  const sample::SampleScenery scenery = sample::MakeSampleInstallation(root + "/sample", options);
  const std::size_t lines = scenery.recordLines.size();
  ASSERT_GE(lines, 10000u);
  ConfigV4("[Prepar3D]\r\nP3DROOTDIR=" + fs::path(scenery.sceneryRoot).parent_path().string() +
           "\r\n");

  Run("refresh\nexit\n");

  std::string database =
      "// WARNING !!!! DO NOT EDIT THIS FILE MANUALLY  !!! RUN THE UTILITY LOCATED IN "
      "'WingsteadP3D/Utilities/Hangarscanv4.exe'\r\n//" +
      std::string(144, '-') + "\r\nNBRLINE=" + std::to_string(lines) +
      ";MAXLINELENGHT=" + std::to_string(scenery.maxLineLength) + ";\r\n";
  for (const std::string& line : scenery.recordLines)
    database += line.substr(0, line.size() - 1) + "\r\n";
  EXPECT_TRUE(Database() == database) << "the database differs from the lines the sample expects";

  std::string expected = kWindow + kReady;
  for (std::size_t stored = 1; stored <= lines; stored += 51)
    expected += "Status: utility running, " + std::to_string(stored) + " airports found so far\n";
  expected += "Completed: " + std::to_string(lines) + " airports found. Database refreshed ok\n";
  EXPECT_EQ(output, expected);
  EXPECT_EQ(exitCode, 0);

  const std::string summary = std::regex_replace(
      LogBody(), std::regex("Completed in \\d+\\.\\d\\d seconds"), "Completed in T seconds");
  // The "Completed" text begins with its own CR LF, which the log writes as CR CR LF.
  const auto line = [](const std::string& label, int value) {
    return label + " " + std::to_string(value) + "\r\n";
  };
  EXPECT_EQ(summary,
            "Prepar3D scenery path found: " + scenery.sceneryRoot +
                "\r\nInit completed, ready to use OK.\r\nRefresh database starting...\r\n"
                "Opening file for writting: " +
                root + "/Bin/IcaoDbWgdV4.db\r\n" +
                line("Starting to write in 'IcaoDbWgdV4.db' Number of airport found: ",
                     static_cast<int>(lines)) +
                "\r\r\nCompleted in T seconds. Database refreshed\r\n" +
                line("Nbr of airport structure found:", scenery.airportStructures) +
                line("Nbr of airport found:", static_cast<int>(lines)) +
                line("Nbr of runways found:", scenery.runwaysFound) +
                line("Nbr of airport without runway found:", scenery.airportsWithoutRunway) +
                line("Nbr of airport with only helipad:", scenery.helipadOnlyAirports) +
                line("Nbr of airport corrected:", scenery.airportsCorrected) +
                line("Nbr of airport altitude corrected:", scenery.altitudesCorrected) +
                line("Nbr of airport correction that miss the airport to correct :",
                     scenery.correctionsMissed) +
                "(Above is okay, you just have some useless airports correction files in your "
                "installation)\r\n" +
                line("Nbr of com found:", scenery.comsFound) +
                line("Nbr of ILS found:", scenery.ilsFound) +
                line("Max line lenght reached:", scenery.maxLineLength) +
                line("Nbr of memory extension required:", 0));
}

// Add-on scenery found through the Scenery Library and through packages, walked after the
// scenery folder in their order, with airports compiled by the Prepar3D v4 SDK among them.
TEST_F(ConsoleTest, ARefreshFindsTheAddOnSceneryOfAGeneratedInstallation) {
  sample::SampleOptions options;
  options.airports = 10000;
  options.otherBglFiles = 4;
  options.otherBglBytes = 4 * 1024;
  options.otherFiles = 4;
  options.addOnAirports = 120;
  const sample::SampleScenery scenery = sample::MakeSampleInstallation(root + "/sample", options);
  ConfigV4("[Prepar3D]\r\nP3DROOTDIR=" + fs::path(scenery.sceneryRoot).parent_path().string() +
           "\r\n");
  environment = "PROGRAMDATA='" + scenery.programData + "' APPDATA='" + scenery.appData +
                "' HOME='" + scenery.home + "' ";

  Run("refresh\nreport\nexit\n");

  EXPECT_EQ(Opened(), root + "/refresh-report.html");
  const std::string records = sample::DatabaseRecords(scenery);
  const std::string database = Database();
  const std::size_t header = database.find("\r\nNBRLINE=");
  ASSERT_NE(header, std::string::npos);
  EXPECT_EQ(database.substr(header + 2, database.find("\r\n", header + 2) + 2 - header - 2),
            "NBRLINE=" + std::to_string(scenery.recordLines.size()) +
                ";MAXLINELENGHT=" + std::to_string(scenery.maxLineLength) + ";\r\n");
  EXPECT_TRUE(database.ends_with(records)) << "the records differ from the ones the sample expects";
  EXPECT_EQ(exitCode, 0);

  const std::string log = LogBody();
  std::string found;
  const std::regex foundLine("Add-on scenery path found: [^\r]*\r\n");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), foundLine);
       it != std::sregex_iterator(); ++it)
    found += it->str();
  std::string expected;
  for (const std::string& folder : scenery.addOnFolders)
    expected += "Add-on scenery path found: " + folder + "\r\n";
  EXPECT_EQ(found, expected);
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  for (const auto& [label, value] :
       {std::pair<std::string, int>{"Nbr of runways found:", scenery.runwaysFound},
        {"Nbr of airport corrected:", scenery.airportsCorrected},
        {"Nbr of airport correction that miss the airport to correct :",
         scenery.correctionsMissed}})
    EXPECT_NE(log.find(label + " " + std::to_string(value) + "\r\n"), std::string::npos) << label;
}

// The outputs of seed 42 as they were before the refresh was made fast: no speed-up may change a
// byte of the database or of the log (its paths and time masked).
TEST_F(ConsoleTest, ARefreshWritesTheSameBytesAsBeforeItWasMadeFast) {
  sample::SampleOptions options;
  options.seed = 42;
  options.airports = 10600;
  options.airportsPerFile = 120;
  options.otherBglFiles = 8;
  options.otherBglBytes = 4 * 1024;
  options.otherBglMaxBytes = 64 * 1024;
  options.otherFiles = 8;
  options.correctionFiles = 20;
  options.ilsPercent = 30;
  const sample::SampleScenery scenery = sample::MakeSampleInstallation(root + "/sample", options);
  ConfigV4("[Prepar3D]\r\nP3DROOTDIR=" + fs::path(scenery.sceneryRoot).parent_path().string() +
           "\r\n");

  Run("refresh\nexit\n");

  std::string masked = std::regex_replace(
      LogBody(), std::regex("Completed in \\d+\\.\\d\\d seconds"), "Completed in T seconds");
  for (std::size_t at = masked.find(root); at != std::string::npos; at = masked.find(root))
    masked.replace(at, root.size(), "ROOT");
  EXPECT_EQ(Fingerprint(Database()), 15236724401817402387ull);
  EXPECT_EQ(Fingerprint(masked), 7405270889946524659ull) << masked;
}

}  // namespace
}  // namespace hangarscan

#else

TEST(ConsoleTest, RunsOnlyWhereTheConsoleProgramIsBuilt) {
  GTEST_SKIP() << "the console program is built on POSIX only";
}

#endif
