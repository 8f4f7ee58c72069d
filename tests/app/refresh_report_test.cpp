// The refresh report of the program's refreshes, read back from the page: which source gave
// which line, what changed since the refresh before, a report that cannot be written, and that
// the database and the log are the same with the report as without it.
#include "app/refresh_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "bglwriter/airport_records.h"
#include "bglwriter/bgl_writer.h"
#include "bglwriter/name_list_records.h"
#include "platform/file_hooks.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

namespace fs = std::filesystem;
using Kind = PlatformEvent::Kind;

constexpr int kStockAirports = 10000;  // the fewest the database is written for
constexpr int kAirportsPerFile = 790;

struct TestAirport {
  std::string ident;
  std::string name;
  double latitude = 0;
  double longitude = 0;
  bool replaces = false;  // carries the DeleteAirport record design tools write
};

// "K" and three base-36 digits: 46,656 idents.
std::string StockIdent(int i) {
  constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string ident = "K";
  for (int divisor : {36 * 36, 36, 1})
    ident += kDigits[static_cast<std::size_t>(i / divisor % 36)];
  return ident;
}

TestAirport StockAirport(int i) {
  return {StockIdent(i), "S0 Stock " + std::to_string(i), -60 + (i % 100) * 1.2,
          -170 + (i / 100) * 3.4};
}

void WriteAirportFile(const std::string& path, const std::vector<TestAirport>& airports,
                      std::uint16_t recordId = 0x003C) {
  std::vector<fixture::NamedAirport> named;
  for (const TestAirport& airport : airports) {
    fixture::AirportFixedPart fixed;
    fixed.id = recordId;
    fixed.ident = fixture::ShiftedIdent(airport.ident);
    fixed.latitude = fixture::LatitudeField(airport.latitude);
    fixed.longitude = fixture::LongitudeField(airport.longitude);
    std::vector<fixture::ByteList> subRecords = {fixture::Runway()};
    if (airport.replaces) subRecords.push_back(fixture::DeleteAirport());
    named.push_back({fixture::AirportRecord(fixed, subRecords), fixed.ident, airport.name});
  }
  fs::create_directories(fs::path(path).parent_path());
  fixture::NamedAirportFile(named).WriteTo(path);
}

std::string ReadText(const std::string& path) {
  const auto bytes = fixture::ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  fixture::WriteFile(path, {text.begin(), text.end()});
}

// The cells of each row of the table's body, as the page writes them.
std::vector<std::vector<std::string>> Rows(const std::string& page, const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  const std::size_t start = page.find("<table id=\"" + table + "\">");
  if (start == std::string::npos) return rows;
  const std::size_t body = page.find("<tbody>", start);
  const std::size_t end = page.find("</tbody>", body);
  const std::string text = page.substr(body, end - body);
  const std::regex row("<tr[^>]*>(.*?)</tr>");
  const std::regex cell("<td[^>]*>(.*?)</td>");
  for (auto r = std::sregex_iterator(text.begin(), text.end(), row); r != std::sregex_iterator();
       ++r) {
    const std::string cells = (*r)[1];
    std::vector<std::string>& out = rows.emplace_back();
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell);
         c != std::sregex_iterator(); ++c) {
      out.push_back((*c)[1]);
    }
  }
  return rows;
}

std::vector<std::string> FirstCells(const std::string& page, const std::string& table) {
  std::vector<std::string> cells;
  for (const std::vector<std::string>& row : Rows(page, table))
    cells.push_back(row.at(0));
  return cells;
}

// The airports the map's script draws: position, source, marks, ident, name, country (from the
// page's list of countries) and the line's areas after it.
struct MapPoint {
  int longitude;
  int latitude;
  int source;
  bool added;
  bool replacing;
  std::string ident;
  std::string name;
  std::string country;
  std::string areas;
};

// The texts of a script's array of strings.
std::vector<std::string> ScriptTexts(std::string_view array) {
  const std::regex text(R"re("((?:[^"\\]|\\.)*)",)re");
  std::vector<std::string> texts;
  for (auto t = std::cregex_iterator(array.begin(), array.end(), text); t != std::cregex_iterator();
       ++t)
    texts.push_back((*t)[1]);
  return texts;
}

std::vector<MapPoint> PointsOfPage(const std::string& page) {
  std::vector<MapPoint> points;
  const std::size_t countriesStart = page.find("const COUNTRIES = [");
  const std::vector<std::string> countries = ScriptTexts(std::string_view(page).substr(
      countriesStart, page.find("];", countriesStart) - countriesStart));
  const std::size_t start = page.find("const AIRPORTS = [");
  std::istringstream data(page.substr(start, page.find("];", start) - start));
  const std::regex point(
      R"re(\[(-?\d+),(-?\d+),(-?\d+),([0-3]),"((?:[^"\\]|\\.)*)","((?:[^"\\]|\\.)*)",(\d+),"((?:[^"\\]|\\.)*)"\],)re");
  std::string line;
  while (std::getline(data, line)) {
    for (auto p = std::sregex_iterator(line.begin(), line.end(), point);
         p != std::sregex_iterator(); ++p) {
      const std::smatch& match = *p;
      const int marks = std::stoi(match[4]);
      points.push_back({std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]),
                        (marks & 1) != 0, (marks & 2) != 0, match[5], match[6],
                        countries.at(std::stoul(match[7])), match[8]});
    }
  }
  return points;
}

class RefreshReportTest : public fixture::CoreTest {
 protected:
  RefreshReportTest() {
    platform->executablePath = dir.Join("Utilities/Hangarscanv4");
    fs::create_directories(dir.Join("Utilities"));
    WriteText(dir.Join("Bin/Prepar3DPathv4.cfg"),
              "[Prepar3D]\r\nP3DROOTDIR=" + dir.Join("P3D") + "\r\n");
    platform->SetKnownFolder(KnownFolder::Documents, dir.Join("Documents"));
    std::vector<TestAirport> file;
    for (int i = 0; i < kStockAirports; ++i) {
      file.push_back(StockAirport(i));
      if (file.size() == kAirportsPerFile || i + 1 == kStockAirports) {
        std::string name = std::to_string(100000 + i);
        name[0] = 'X';  // in walk order
        WriteAirportFile(dir.Join("P3D/scenery/World/AP" + name + ".bgl"), file);
        file.clear();
      }
    }
  }

  void InstallPackage(const std::string& name, const std::vector<TestAirport>& airports) {
    WriteAirportFile(PackageScenery(name) + "/ADE_P3D_000.bgl", airports);
  }

  // Installs the package's add-on.xml alone; its scenery folder.
  std::string PackageScenery(const std::string& name) {
    const std::string folder = dir.Join("Documents/Prepar3D v4 Add-ons/" + name);
    WriteText(folder + "/add-on.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document Type=\"AddOnXml\" "
              "version=\"4,0\" id=\"add-on\">\r\n  <AddOn.Name>" +
                  name +
                  "</AddOn.Name>\r\n  <AddOn.Component>\r\n    <Category>Scenery</Category>\r\n "
                  "   <Path>scenery</Path>\r\n  </AddOn.Component>\r\n</SimBase.Document>\r\n");
    return folder + kPathSeparator + "scenery";
  }

  // One refresh by a program started anew; the page it left, empty when none.
  std::string Refresh(bool report = true) {
    Program program(*platform, {}, report);
    EXPECT_TRUE(program.Start());
    program.Refresh();
    return fs::exists(ReportPath()) ? ReadText(ReportPath()) : std::string();
  }

  std::string ReportPath() const { return dir.Join("refresh-report.html"); }
  std::string DatabasePath() const { return dir.Join("Bin/IcaoDbWgdV4.db"); }
};

TEST_F(RefreshReportTest, TheFirstRefreshSaysThereWasNoPreviousDatabase) {
  const std::string page = Refresh();

  for (const char* id : {"run", "sources", "changes", "map", "errors"})
    EXPECT_NE(page.find(std::string("<section id=\"") + id + "\">"), std::string::npos) << id;
  EXPECT_NE(page.find("There was no previous database"), std::string::npos);
  EXPECT_EQ(page.find("<table id=\"added\">"), std::string::npos);
  EXPECT_FALSE(fs::exists(ReportPath() + ".tmp"));
  // One page, nothing fetched: no link, source or URL of any resource.
  for (const char* fetch : {"src=", "href=\"http", "url(", "@import", "<link"})
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;

  const std::vector<std::vector<std::string>> sources = Rows(page, "source-list");
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0][1], "Scenery folder");
  EXPECT_EQ(sources[0][3], dir.Join("P3D/scenery"));
  EXPECT_EQ(sources[0][5], std::to_string(kStockAirports));
  const std::vector<MapPoint> points = PointsOfPage(page);
  ASSERT_EQ(points.size(), static_cast<std::size_t>(kStockAirports));
  // Thousandths of a degree, as the line's position key holds them.
  EXPECT_EQ(points[1].ident, "K001");
  EXPECT_NEAR(points[1].latitude, -58800, 1);
  EXPECT_NEAR(points[1].longitude, -170000, 1);
}

TEST_F(RefreshReportTest, APackageInstalledBetweenTwoRefreshesIsWhatTheSecondAdded) {
  Refresh();
  InstallPackage("Harbour Field", {{"H001", "Caf\xE9 <Nord> & \"Sud\"", 10, 10},
                                   {"H002", "Harbour Two", 11, 10},
                                   {"K005", "Harbour Stock", 12, 10, true},
                                   {"H003", "Harbour Three", 13, 10}});

  const std::string page = Refresh();

  // The package's file alone was read; the stock files' saved results were taken.
  const int stockFiles = (kStockAirports + kAirportsPerFile - 1) / kAirportsPerFile;
  EXPECT_NE(page.find("<tr><th>BGL files read</th><td>1</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<tr><th>Saved results reused</th><td>" + std::to_string(stockFiles) +
                      "</td></tr>"),
            std::string::npos);
  EXPECT_EQ(FirstCells(page, "added"), (std::vector<std::string>{"H001", "H002", "H003"}));
  EXPECT_TRUE(Rows(page, "removed").empty());
  const std::vector<std::vector<std::string>> changed = Rows(page, "changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0],
            (std::vector<std::string>{"K005", "Harbour Stock", "Harbour Field", "position, name"}));
  const std::vector<std::vector<std::string>> added = Rows(page, "added");
  EXPECT_EQ(added[0],
            (std::vector<std::string>{"H001", "Caf\xC3\xA9 &lt;Nord&gt; &amp; &quot;Sud&quot;",
                                      "Harbour Field"}));

  const std::vector<std::vector<std::string>> sources = Rows(page, "source-list");
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[1], (std::vector<std::string>{
                            "2", "Add-on package", "Harbour Field",
                            dir.Join("Documents/Prepar3D v4 Add-ons/Harbour Field/scenery"), "1",
                            "4", "1", "0", "0"}));
  // The added airports ringed, the one that took a stock airport's place framed; each point
  // carries what follows the name in its line, for the airport's card: its country by number,
  // the areas as they are.
  std::vector<std::string> ringed, framed;
  for (const MapPoint& point : PointsOfPage(page)) {
    if (point.added) ringed.push_back(point.ident);
    if (point.replacing) framed.push_back(point.ident);
    // The code page's altitude marker as the euro sign it stands for.
    if (point.ident == "K005") {
      EXPECT_EQ(point.country, "Country");
      EXPECT_EQ(point.areas,
                "\xE2\x82\xAC"
                "0;@R4,3627,16L,34R;");
    }
  }
  EXPECT_EQ(ringed, (std::vector<std::string>{"H001", "H002", "H003"}));
  EXPECT_EQ(framed, (std::vector<std::string>{"K005"}));
  EXPECT_NE(page.find("Replaced an airport loaded before it (1)"), std::string::npos);
}

// A removed airport is gone from the map: its row carries the place it had, where it zooms to.
TEST_F(RefreshReportTest, ARemovedAirportsRowTellsWhereItWas) {
  InstallPackage("Gone Field", {{"G001", "Gone One", 10.5, -20.25}});
  Refresh();
  fs::remove_all(dir.Join("Documents/Prepar3D v4 Add-ons/Gone Field"));

  const std::string page = Refresh();

  EXPECT_EQ(
      Rows(page, "removed"),
      (std::vector<std::vector<std::string>>{{"G001", "Gone One", "no longer in any source"}}));
  EXPECT_NE(page.find("<tr data-position=\"-20250,10500\"><td>G001</td>"), std::string::npos);
}

// Each line is credited to the source whose airport it is, through replacements of lines held
// twice and replacements of replacements; the names here say which source that is.
TEST_F(RefreshReportTest, EachLineIsCreditedToTheSourceItCameFrom) {
  WriteAirportFile(dir.Join("P3D/scenery/World/ZZZ.bgl"), {{"K001", "S0 Stock again", 1, 1}});
  InstallPackage("S1 Pack", {{"K001", "S1 Replaces", 2, 2, true},
                             {"P100", "S1 New", 3, 3},
                             {"P101", "S1 New too", 4, 4}});
  InstallPackage("S2 Pack", {{"K001", "S2 Replaces again", 5, 5, true},
                             {"P100", "S2 Held twice", 6, 6},
                             {"P200", "S2 New", 7, 7}});

  const std::string page = Refresh();

  const std::vector<MapPoint> points = PointsOfPage(page);
  ASSERT_EQ(points.size(), static_cast<std::size_t>(kStockAirports + 4));
  for (const MapPoint& point : points)
    EXPECT_EQ(point.name.substr(0, 2), "S" + std::to_string(point.source)) << point.name;
  EXPECT_EQ(points[1].name, "S2 Replaces again");
  const std::vector<std::vector<std::string>> sources = Rows(page, "source-list");
  ASSERT_EQ(sources.size(), 3u);
  // Lines in the database, airports replaced.
  EXPECT_EQ(sources[0][5], std::to_string(kStockAirports - 1));
  EXPECT_EQ(sources[1][5], "2");
  EXPECT_EQ(sources[1][6], "1");
  EXPECT_EQ(sources[2][5], "3");
  EXPECT_EQ(sources[2][6], "1");
}

TEST_F(RefreshReportTest, ADamagedPreviousDatabaseGivesAReportWithoutChangesSayingWhy) {
  WriteText(DatabasePath(), "an older database\r\n");
  const std::string page = Refresh();
  EXPECT_NE(page.find("The previous database is damaged (line 1 is not the header of a "
                      "database), so no changes are shown."),
            std::string::npos);
  for (const char* table : {"added", "removed", "changed"})
    EXPECT_EQ(page.find(std::string("<table id=\"") + table + "\">"), std::string::npos);
  EXPECT_EQ(PointsOfPage(page).size(), static_cast<std::size_t>(kStockAirports));
}

TEST_F(RefreshReportTest, TheErrorsOfTheRunAreListedAsTheLogWordsThem) {
  WriteText(dir.Join("P3D/scenery/World/SHORT.BGL"), "abc");
  const std::string page = Refresh();
  // The log holds "\r\n Error reading 'BGLHEADER' !!!\r\r\n  Bypassing this BGL: ...": the page
  // shows the lines of that, each ended once.
  const std::string path = dir.Join("P3D/scenery/World/SHORT.BGL");
  ASSERT_NE(ReadText(dir.Join("log.txt"))
                .find("Error reading 'BGLHEADER' !!!\r\r\n  Bypassing this BGL: " + path),
            std::string::npos);
  EXPECT_NE(page.find("<pre>Error reading &#39;BGLHEADER&#39; !!!\r\n  Bypassing this BGL: " +
                      path + "</pre>"),
            std::string::npos);
  EXPECT_EQ(Rows(page, "source-list")[0][8], "1");
}

// The page's summary is the log's, line for line, with the run's errors after it.
TEST_F(RefreshReportTest, TheSummaryShowsTheLinesOfTheLogsSummaryAndTheErrors) {
  InstallPackage("Harbour Field", {{"K005", "Harbour Stock", 12, 10, true}});
  WriteText(dir.Join("P3D/scenery/World/SHORT.BGL"), "abc");
  const std::string page = Refresh();

  const std::string log = ReadText(dir.Join("log.txt"));
  const std::size_t completed = log.find("Completed WITH ERROR!");
  ASSERT_NE(completed, std::string::npos);
  std::vector<std::string> logged;
  std::istringstream summary(log.substr(log.find('\n', completed) + 1));
  for (std::string line; std::getline(summary, line);)
    logged.push_back(line.substr(0, line.size() - 1));  // its CR left off
  ASSERT_NE(std::find(logged.begin(), logged.end(), "Nbr of airport replaced by add-on scenery: 1"),
            logged.end());
  logged.push_back("Errors: 1");

  const std::size_t table = page.find("<table class=\"facts\" id=\"summary\">");
  ASSERT_NE(table, std::string::npos);
  const std::string rows = page.substr(table, page.find("</table>", table) - table);
  const std::regex row(R"re(<tr><th>(.*?)</th><td class="n">(.*?)</td></tr>)re");
  std::vector<std::string> shown;
  for (auto r = std::sregex_iterator(rows.begin(), rows.end(), row); r != std::sregex_iterator();
       ++r) {
    shown.push_back((*r)[1].str() + " " + (*r)[2].str());
  }
  EXPECT_EQ(shown, logged);
}

TEST_F(RefreshReportTest, ARefreshThatWritesNoDatabaseWritesNoReport) {
  fs::remove_all(dir.Join("P3D/scenery/World"));
  EXPECT_EQ(Refresh(), "");
}

TEST_F(RefreshReportTest, ADatabaseThatCannotBeWrittenLeavesTheEarlierReportAsItWas) {
  WriteText(ReportPath(), "an earlier report");
  fs::create_directories(DatabasePath() + ".tmp");
  EXPECT_EQ(Refresh(), "an earlier report");
  EXPECT_EQ(platform->Only(Kind::Box).back().text, "Error unable to open outfile IcaoDbWgdV4.db");
}

TEST_F(RefreshReportTest, TheDatabaseAndTheLogAreTheSameWithTheReportAsWithout) {
  InstallPackage("Harbour Field", {{"K005", "Harbour Stock", 12, 10, true}});
  for (const bool previous : {false, true}) {
    SCOPED_TRACE(previous ? "over a previous database" : "the first refresh");
    std::vector<std::string> databases, logs;
    for (const bool report : {false, true}) {
      if (previous) {
        Refresh(false);
      } else {
        fs::remove(DatabasePath());
      }
      fs::remove(ReportPath());
      Refresh(report);
      databases.push_back(ReadText(DatabasePath()));
      logs.push_back(ReadText(dir.Join("log.txt")));
      EXPECT_EQ(fs::exists(ReportPath()), report);
    }
    EXPECT_EQ(databases[0], databases[1]);
    EXPECT_EQ(logs[0], logs[1]);
  }
}

TEST_F(RefreshReportTest, TheOpenReportButtonOpensThePageOnceThereIsOne) {
  Program program(*platform);
  ASSERT_TRUE(program.Start());
  EXPECT_FALSE(program.OpenReport());
  EXPECT_TRUE(platform->Only(Kind::ShellOpen).empty());
  program.Refresh();
  platform->events.clear();
  EXPECT_TRUE(program.OpenReport());
  EXPECT_EQ(platform->events,
            (std::vector<PlatformEvent>{{Kind::ShellOpen, BoxKind::Ok, "", ReportPath()}}));
}

// The files the page lists as skipped under the source of that number, and the source's number,
// kind and name before them.
struct SkippedUnder {
  std::string source;
  std::vector<std::string> files;
};
SkippedUnder SkippedFilesOf(const std::string& page, int source) {
  SkippedUnder skipped;
  const std::string list =
      "<ul class=\"skipped-files\" data-source=\"" + std::to_string(source) + "\">";
  const std::size_t start = page.find(list);
  if (start == std::string::npos) return skipped;
  const std::size_t item = page.rfind("<li>", start);
  skipped.source = page.substr(item, page.find_last_not_of("\r\n", start - 1) + 1 - item);
  const std::string text = page.substr(start, page.find("</ul>", start) - start);
  const std::regex file("<li class=\"path\">(.*?)</li>");
  for (auto f = std::sregex_iterator(text.begin(), text.end(), file); f != std::sregex_iterator();
       ++f) {
    skipped.files.push_back((*f)[1]);
  }
  return skipped;
}

// A package made for both simulators ships its airport compiled for Prepar3D v5 beside the one
// for v4, in one folder. Whether the v5 file comes before or after the v4 one in listing order,
// in a package or in the scenery folder, it is passed over as Prepar3D v4 passes it over.
struct BothSimulatorsCase {
  const char* name;
  bool inPackage;
  const char* v4File;
  const char* v5File;
};

void PrintTo(const BothSimulatorsCase& c, std::ostream* out) {
  *out << c.name;
}

class BothSimulatorsTest : public RefreshReportTest,
                           public ::testing::WithParamInterface<BothSimulatorsCase> {};

TEST_P(BothSimulatorsTest, TheV5FileIsSkippedQuietlyAndTheDatabaseIsTheV4Files) {
  const BothSimulatorsCase& c = GetParam();
  const std::string folder =
      c.inPackage ? PackageScenery("LEAB Albacete") : dir.Join("P3D/scenery/LEAB");
  const std::string v5 = folder + kPathSeparator + c.v5File;
  WriteAirportFile(folder + kPathSeparator + c.v4File, {{"LEAB", "Albacete", 38.95, -1.86, true}});
  Refresh();
  const std::string database = ReadText(DatabasePath());
  const std::string log = ReadText(dir.Join("log.txt"));
  fs::remove(DatabasePath());
  platform->events.clear();
  WriteAirportFile(v5, {{"LEAB", "Albacete v5", 38.96, -1.87, true}}, 0x00AB);

  const std::string page = Refresh();

  EXPECT_EQ(ReadText(DatabasePath()), database);
  const std::string line =
      "Prepar3D v5 airport record, not loaded by Prepar3D v4 - skipping this BGL: " + v5;
  std::string withV5 = ReadText(dir.Join("log.txt"));
  const std::size_t at = withV5.find(line + "\r\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(withV5.erase(at, line.size() + 2), log) << "one line more, nothing else";
  EXPECT_TRUE(platform->Only(Kind::Box).empty());
  EXPECT_EQ(platform->Only(Kind::Status).back().text,
            "Completed: " + std::to_string(kStockAirports + 1) +
                " airports found. Database refreshed ok");

  EXPECT_NE(page.find(std::to_string(kStockAirports + 1) + " airports in the database, 0 errors"),
            std::string::npos);
  const int source = c.inPackage ? 2 : 1;
  EXPECT_EQ(Rows(page, "source-list").at(static_cast<std::size_t>(source - 1)).at(8), "0");
  const SkippedUnder skipped = SkippedFilesOf(page, source);
  EXPECT_EQ(skipped.source, c.inPackage ? "<li>2 <span class=\"kind k2\">LEAB Albacete</span>"
                                        : "<li>1 <span class=\"kind k0\">Prepar3D scenery</span>");
  EXPECT_EQ(skipped.files, std::vector<std::string>{line});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BothSimulatorsTest,
    ::testing::Values(BothSimulatorsCase{"PackageV5After", true, "LEAB_ADEP4_ARV187.bgl",
                                         "LEAB_ADEP5_ARV187.bgl"},
                      BothSimulatorsCase{"PackageV5Before", true, "LEAB_P3D4.bgl",
                                         "LEAB_ADEP5_ARV187.bgl"},
                      BothSimulatorsCase{"SceneryFolderV5After", false, "LEAB_ADEP4_ARV187.bgl",
                                         "LEAB_ADEP5_ARV187.bgl"},
                      BothSimulatorsCase{"SceneryFolderV5Before", false, "LEAB_P3D4.bgl",
                                         "LEAB_ADEP5_ARV187.bgl"}),
    [](const ::testing::TestParamInfo<BothSimulatorsCase>& param) { return param.param.name; });

// What a refresh left: the database, the log, the boxes and status texts, the report.
struct Outcome {
  std::string database;
  std::string log;
  std::vector<PlatformEvent> shown;
  std::string report;
  bool temporaryLeft = false;
  int operations = 0;
};

class ReportFaultTest : public RefreshReportTest {
 protected:
  // A refresh from the same start every time (a database and a report of an earlier one) with
  // `plan` armed from the refresh's start to its end.
  Outcome Run(bool report, FileFaultPlan plan) {
    WriteText(DatabasePath(), previousDatabase);
    WriteText(ReportPath(), kEarlierReport);
    Program program(*platform, {}, report);
    EXPECT_TRUE(program.Start());
    platform->events.clear();
    ArmFileFault(plan);
    program.Refresh();
    Outcome outcome;
    outcome.operations = FileOpsSinceArmed();
    ArmFileFault({});
    outcome.database = ReadText(DatabasePath());
    outcome.log = ReadText(dir.Join("log.txt"));
    for (const PlatformEvent& event : platform->events) {
      if (event.kind == Kind::Box || event.kind == Kind::Status) outcome.shown.push_back(event);
    }
    outcome.report = ReadText(ReportPath());
    outcome.temporaryLeft = fs::exists(ReportPath() + ".tmp");
    return outcome;
  }

  void SetUp() override {
    Refresh(false);
    previousDatabase = ReadText(DatabasePath());
  }

  static inline const std::string kEarlierReport = "<p>An earlier report</p>\n";
  std::string previousDatabase;
};

// The report's file operations come after every other of the refresh: each is made to fail in
// turn, and each of its writes from there on, as on a disk that filled up.
TEST_F(ReportFaultTest, AReportThatCannotBeWrittenAddsOneLogLineAndChangesNothingElse) {
  const Outcome without = Run(false, {});
  const Outcome with = Run(true, {});
  ASSERT_NE(with.report, kEarlierReport);
  ASSERT_EQ(with.log, without.log);
  ASSERT_GE(with.operations, without.operations + 5);  // open, writes, flush, close, rename
  const std::string failure = "Unable to write refresh report: " + ReportPath() + "\r\n";
  auto expectKept = [&](const Outcome& run) {
    EXPECT_EQ(run.database, with.database);
    EXPECT_EQ(run.shown, with.shown);
    EXPECT_EQ(run.report, kEarlierReport);
    EXPECT_FALSE(run.temporaryLeft);
  };
  for (int n = without.operations + 1; n <= with.operations; ++n) {
    SCOPED_TRACE("operation " + std::to_string(n));
    const Outcome run = Run(true, {n, false, FileOp::Open, false});
    expectKept(run);
    EXPECT_EQ(run.log, without.log + failure);
  }
  const int writesWithout = Run(false, {0, true, FileOp::Write, false}).operations;
  const int writesWith = Run(true, {0, true, FileOp::Write, false}).operations;
  for (int n = writesWithout + 1; n <= writesWith; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " and on");
    const Outcome run = Run(true, {n, true, FileOp::Write, true});
    expectKept(run);
    // The log's own write fails too.
    EXPECT_EQ(run.log, without.log);
  }
}

}  // namespace
}  // namespace hangarscan
