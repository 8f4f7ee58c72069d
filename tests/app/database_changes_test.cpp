// The refresh's lines against the database file it replaces: what each line holds, what differs
// between two lines of an airport, and the old file read, refused when it is not a database.
#include "app/database_changes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bglwriter/bgl_writer.h"
#include "platform/file_hooks.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

struct Line {
  std::string key = "340106283936";
  std::string ident = "KABC";
  std::string name = "Alpha Field";
  std::string country = "Land";
  std::string com = "~122.800,5;~118.100,3;";
  std::string runways =
      "\x80"
      "1234;@R4,3627,16L,34R$1ISEA,110300,89$;@R2,900,5,23;";

  std::string Text() const {
    return key + ident + ";" + name + ";" + country + ";" + com + runways + "\n";
  }
};

// A line as Line() gives it but for the change.
Line Changed(void (*change)(Line&)) {
  Line line;
  change(line);
  return line;
}

// The parts SplitRecordLine finds: position, ident, name, country, frequencies, altitude and
// runways.
std::vector<std::string> PartsOf(const RecordParts& parts) {
  return {std::string(parts.position), std::string(parts.ident),       std::string(parts.name),
          std::string(parts.country),  std::string(parts.frequencies), std::string(parts.altitude),
          std::string(parts.runways)};
}

TEST(RecordLineTest, SplitsTheLineIntoItsParts) {
  struct SplitCase {
    const char* what;
    Line line;
    std::vector<std::string> parts;
  };
  const SplitCase cases[] = {
      {"a line with every item",
       Line(),
       {"340106283936", "KABC", "Alpha Field", "Land", "~122.800,5;~118.100,3;",
        "\x80"
        "1234;",
        "@R4,3627,16L,34R$1ISEA,110300,89$;@R2,900,5,23;"}},
      // The name ends at its first semicolon; the rest goes with the country.
      {"a short ident, an airport without runways and a semicolon in its name",
       Changed([](Line& l) {
         l.ident = "7A";
         l.name = "Bay; North";
         l.runways = "";
       }),
       {"340106283936", "7A", "Bay", " North;Land", "~122.800,5;~118.100,3;", "", ""}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = c.line.Text();
    const std::optional<RecordParts> parts = SplitRecordLine(text);
    ASSERT_TRUE(parts);
    EXPECT_EQ(PartsOf(*parts), c.parts);
  }
}

TEST(RecordLineTest, ATextThatIsNoRecordLineHasNoParts) {
  for (const char* text : {"", "\n", "garbage\n", "340106283936;name;country;\n",
                           "340106283936KABC;name\n", "340106283936KABC;name;country;x\n"}) {
    EXPECT_FALSE(SplitRecordLine(text)) << text;
  }
}

TEST(RecordLineTest, AKeyOfTwelveDigitsInRangeIsAPosition) {
  const std::optional<KeyPosition> seattle = PositionOfKey("177691347450");
  ASSERT_TRUE(seattle);
  EXPECT_EQ(seattle->longitude, -122309);
  EXPECT_EQ(seattle->latitude, 47450);
  EXPECT_TRUE(PositionOfKey("120000210000"));
  EXPECT_TRUE(PositionOfKey("480000390000"));
  for (const char* key : {"", "12345", "1200002100001", "119999300000", "300000390001",
                          "-00100300000", "3000003000x0"}) {
    EXPECT_FALSE(PositionOfKey(key)) << key;
  }
}

// The decoded fields in one text: each COM "MHz/type", the altitude, each runway "surface
// length ends" with its ILS "end ident kHz heading"; "?" for a number that is none.
std::string FieldsText(const RecordFields& fields) {
  const auto number = [](std::optional<int> n) { return n ? std::to_string(*n) : "?"; };
  std::string text = "coms";
  for (const ComItem& com : fields.coms)
    text += " " + std::string(com.megahertz) + "/" + number(com.type);
  text += "; altitude " + number(fields.altitude);
  for (const RunwayItem& r : fields.runways) {
    text += "; runway " + number(r.surface) + " " + number(r.length) + " " +
            std::string(r.primaryEnd) + "/" + std::string(r.secondaryEnd);
    for (const IlsItem& ils : r.ils)
      text += " ILS " + std::to_string(ils.end) + " " + std::string(ils.ident) + " " +
              number(ils.kilohertz) + " " + number(ils.heading);
  }
  return text;
}

TEST(RecordLineTest, DecodesTheItemsOfItsAreas) {
  struct FieldsCase {
    const char* what;
    std::string com;
    std::string runways;
    std::string fields;
  };
  const FieldsCase cases[] = {
      {"frequencies, runways and an ILS at each end of one", "~122.800,5;~118.100,3;",
       "\x80"
       "1234;@R4,3627,16L,34R$1ISEA,110300,163$$2ISEB,111500,343$;@R2,900,5,23;",
       "coms 122.800/5 118.100/3; altitude 1234; runway 4 3627 16L/34R ILS 1 ISEA 110300 163 ILS "
       "2 ISEB 111500 343; runway 2 900 5/23"},
      {"no COM, no runway", "", "", "coms; altitude ?"},
      {"runways without COM, a negative altitude", "",
       "\x80"
       "-12;@R1,800,nw,se;",
       "coms; altitude -12; runway 1 800 nw/se"},
      // An ILS the file did not hold leaves its placeholder, which is no ILS.
      {"a placeholder left beside an ILS", "~121.500,6;",
       "\x80"
       "50;@R0,1200,9,27$ILSREPLACESTOUT1:IXX$$2IYY,109900,270$;",
       "coms 121.500/6; altitude 50; runway 0 1200 9/27 ILS 2 IYY 109900 270"},
      {"odd numbers: a surface unknown, the length of none told, a type and an ILS not numbers or "
       "not put in place",
       "~118.000,x;~119.000;",
       "\x80"
       "7;@R99,-2147483648,36C,18C$1IZZ,1,2,3$$1IQQ,abc,4$$*IFRAG,1,2$$1IOK,108100,0$$2IOPEN;@R3;",
       "coms 118.000/? 119.000/?; altitude 7; runway 99 -2147483648 36C/18C ILS 1 IOK 108100 0; "
       "runway 3 ? /"},
  };
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Line line;
    line.com = c.com;
    line.runways = c.runways;
    const std::string text = line.Text();
    const std::optional<RecordParts> parts = SplitRecordLine(text);
    ASSERT_TRUE(parts);
    EXPECT_EQ(FieldsText(DecodeRecordFields(*parts)), c.fields);
  }
}

struct ChangeCase {
  const char* what;
  Line now;
  std::uint8_t parts;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.what;
}

class ChangedPartsTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedPartsTest, SaysWhatDiffers) {
  const std::string beforeText = Line().Text();
  const std::string nowText = GetParam().now.Text();
  const std::optional<RecordParts> before = SplitRecordLine(beforeText);
  const std::optional<RecordParts> now = SplitRecordLine(nowText);
  ASSERT_TRUE(before && now);
  EXPECT_EQ(ChangedParts(*before, *now), GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedPartsTest,
    ::testing::Values(
        ChangeCase{"nothing", Line(), 0},
        ChangeCase{"position", Changed([](Line& l) { l.key = "340107283936"; }), kChangedPosition},
        ChangeCase{"altitude", Changed([](Line& l) { l.runways[1] = '9'; }), kChangedAltitude},
        ChangeCase{"frequencies", Changed([](Line& l) { l.com = "~122.800,5;"; }),
                   kChangedFrequencies},
        ChangeCase{"a runway's length",
                   Changed([](Line& l) { l.runways.replace(l.runways.find("3627"), 4, "3700"); }),
                   kChangedRunways},
        ChangeCase{"an ILS frequency", Changed([](Line& l) {
                     l.runways.replace(l.runways.find("110300"), 6, "110500");
                   }),
                   kChangedIls},
        ChangeCase{"an ILS that no longer resolves", Changed([](Line& l) {
                     l.runways.replace(l.runways.find("$1ISEA,110300,89$"), 17,
                                       "$ILSREPLACESTOUT1:ISEA$");
                   }),
                   kChangedIls},
        ChangeCase{"a runway with its ILS gone", Changed([](Line& l) {
                     l.runways =
                         "\x80"
                         "1234;@R2,900,5,23;";
                   }),
                   kChangedRunways | kChangedIls},
        ChangeCase{"runways where there were none", Changed([](Line& l) { l.runways = ""; }),
                   kChangedAltitude | kChangedRunways | kChangedIls},
        ChangeCase{"name and country", Changed([](Line& l) {
                     l.name = "Alpha Airfield";
                     l.country = "Other Land";
                   }),
                   kChangedName | kChangedCountry},
        ChangeCase{"all but the ident", Changed([](Line& l) {
                     l = Line{"340200284000",
                              "KABC",
                              "Beta",
                              "Elsewhere",
                              "",
                              "\x80"
                              "50;@R1,800,9,27;"};
                   }),
                   kChangedPosition | kChangedAltitude | kChangedFrequencies | kChangedRunways |
                       kChangedIls | kChangedName | kChangedCountry}));

class PreviousDatabaseTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.Join("IcaoDbWgdV4.db"); }
  void WriteDatabase(const std::string& bytes) const {
    fixture::WriteFile(Path(), {bytes.begin(), bytes.end()});
  }
  // A database as the program writes it, with CR LF line ends.
  static std::string Database(const std::vector<std::string>& lines, int count = -1) {
    std::string text =
        "// WARNING !!!! DO NOT EDIT THIS FILE MANUALLY  !!! RUN THE UTILITY\r\n//------\r\n"
        "NBRLINE=" +
        std::to_string(count < 0 ? static_cast<int>(lines.size()) : count) +
        ";MAXLINELENGHT=120;\r\n";
    for (std::string line : lines) {
      line.insert(line.size() - 1, "\r");
      text += line;
    }
    return text;
  }
  DatabaseChanges Compare(const std::vector<std::string>& now) const {
    const std::vector<std::string_view> lines(now.begin(), now.end());
    return CompareWithPreviousDatabase(Path(), lines);
  }

  fixture::TempDir dir;
};

Line Airport(const char* ident, const char* name) {
  Line line;
  line.ident = ident;
  line.name = name;
  return line;
}

TEST_F(PreviousDatabaseTest, MatchesAirportsByIdentTheNthLineOfAnIdentWithTheNth) {
  Line moved = Airport("KCCC", "Gamma");
  moved.key = "340999283936";
  WriteDatabase(Database({Airport("KAAA", "Alpha").Text(), Airport("KBBB", "Beta one").Text(),
                          Airport("KBBB", "Beta two").Text(), Airport("KCCC", "Gamma").Text(),
                          Airport("KDDD", "Delta <gone>").Text()}));

  const DatabaseChanges changes =
      Compare({Airport("KAAA", "Alpha").Text(), Airport("KBBB", "Beta one").Text(),
               Airport("KEEE", "Epsilon").Text(), moved.Text(), Airport("KBBB", "Beta two").Text(),
               Airport("KBBB", "Beta three").Text()});

  EXPECT_EQ(changes.previous, DatabaseChanges::Previous::Compared);
  EXPECT_EQ(changes.previousLines, 5);
  EXPECT_EQ(changes.added, (std::vector<int>{2, 5}));
  ASSERT_EQ(changes.removed.size(), 1u);
  EXPECT_EQ(changes.removed[0].ident, "KDDD");
  EXPECT_EQ(changes.removed[0].name, "Delta <gone>");
  ASSERT_TRUE(changes.removed[0].position.has_value());
  EXPECT_EQ(changes.removed[0].position->longitude, 40106);
  EXPECT_EQ(changes.removed[0].position->latitude, -16064);
  ASSERT_EQ(changes.changed.size(), 1u);
  EXPECT_EQ(changes.changed[0].line, 3);
  EXPECT_EQ(changes.changed[0].parts, kChangedPosition);
}

// Lines that stand as they were, where they were: the whole table, a part of it, or one more or
// one less line at its end.
struct StandingCase {
  const char* what;
  std::vector<std::string> before;
  std::vector<std::string> now;
  std::vector<int> added;
  std::vector<std::string> removed;  // idents
  std::vector<int> changed;
};

void PrintTo(const StandingCase& c, std::ostream* out) {
  *out << c.what;
}

class StandingLinesTest : public PreviousDatabaseTest,
                          public ::testing::WithParamInterface<StandingCase> {};

TEST_P(StandingLinesTest, MatchAsAnyOtherLines) {
  const StandingCase& c = GetParam();
  WriteDatabase(Database(c.before));
  const DatabaseChanges changes = Compare(c.now);
  ASSERT_EQ(changes.previous, DatabaseChanges::Previous::Compared);
  EXPECT_EQ(changes.added, c.added);
  std::vector<std::string> removed;
  for (const RemovedAirport& airport : changes.removed)
    removed.push_back(airport.ident);
  EXPECT_EQ(removed, c.removed);
  std::vector<int> changed;
  for (const ChangedAirport& airport : changes.changed)
    changed.push_back(airport.line);
  EXPECT_EQ(changed, c.changed);
}

const std::string kAlpha = Airport("KAAA", "Alpha").Text();
const std::string kBeta = Airport("KBBB", "Beta").Text();
const std::string kBetaTwo = Airport("KBBB", "Beta two").Text();
const std::string kGamma = Airport("KCCC", "Gamma").Text();

INSTANTIATE_TEST_SUITE_P(
    Cases, StandingLinesTest,
    ::testing::Values(
        StandingCase{
            "every line", {kAlpha, kBeta, kBetaTwo}, {kAlpha, kBeta, kBetaTwo}, {}, {}, {}},
        StandingCase{"one line more", {kAlpha, kBeta}, {kAlpha, kBeta, kGamma}, {2}, {}, {}},
        StandingCase{"one line less", {kAlpha, kBeta, kGamma}, {kAlpha, kBeta}, {}, {"KCCC"}, {}},
        StandingCase{"an ident's second line first",
                     {kAlpha, kBeta, kBetaTwo},
                     {kAlpha, kBetaTwo, kBeta},
                     {},
                     {},
                     {1, 2}},
        StandingCase{"a line inserted",
                     {kAlpha, kBeta, kGamma},
                     {kAlpha, kGamma, kBeta, kGamma},
                     {3},
                     {},
                     {}}));

TEST_F(PreviousDatabaseTest, ALineWithNoIdentIsNoAirportLineEvenWhereItStandsAsItWas) {
  const std::vector<std::string> lines = {kAlpha, Airport("", "Nameless").Text(), kBeta};
  WriteDatabase(Database(lines));
  const DatabaseChanges changes = Compare(lines);
  EXPECT_EQ(changes.previous, DatabaseChanges::Previous::Damaged);
  EXPECT_EQ(changes.why, "line 5 is not an airport line");
}

TEST_F(PreviousDatabaseTest, AnEmptyDatabaseAgainstAnEmptyTableChangesNothing) {
  WriteDatabase(Database({}));
  const DatabaseChanges changes = Compare({});
  EXPECT_EQ(changes.previous, DatabaseChanges::Previous::Compared);
  EXPECT_TRUE(changes.added.empty() && changes.removed.empty() && changes.changed.empty());
}

TEST_F(PreviousDatabaseTest, AMissingDatabaseIsTheFirstRefreshAndAFolderCannotBeRead) {
  EXPECT_EQ(Compare({Line().Text()}).previous, DatabaseChanges::Previous::Missing);
  std::filesystem::create_directories(Path());
  const DatabaseChanges folder = Compare({Line().Text()});
  EXPECT_EQ(folder.previous, DatabaseChanges::Previous::Unreadable);
  EXPECT_EQ(folder.why, "it is a folder");
  EXPECT_TRUE(folder.added.empty());
}

// A read of the previous database that fails, at any of its reads and in any way, gives a report
// without changes: never a comparison with part of a database.
TEST_F(PreviousDatabaseTest, AFailingReadGivesNoChanges) {
  WriteDatabase(Database({Airport("KAAA", "Alpha").Text(), Airport("KBBB", "Beta").Text()}));
  const std::vector<std::string> now = {Airport("KAAA", "Alpha").Text(),
                                        Airport("KCCC", "Gamma").Text()};
  ArmReadFault({});
  ASSERT_EQ(Compare(now).previous, DatabaseChanges::Previous::Compared);
  const int reads = ReadsSinceArmed();
  ASSERT_GT(reads, 1);
  for (const ReadFault fault : {ReadFault::Error, ReadFault::Short}) {
    for (const bool sticky : {false, true}) {
      for (int nth = 1; nth <= reads; ++nth) {
        SCOPED_TRACE(std::to_string(nth) + (sticky ? " on" : "") +
                     (fault == ReadFault::Short ? ", short" : ""));
        ArmReadFault({nth, fault, sticky});
        const DatabaseChanges changes = Compare(now);
        ArmReadFault({});
        EXPECT_NE(changes.previous, DatabaseChanges::Previous::Compared);
        EXPECT_FALSE(changes.why.empty());
        EXPECT_TRUE(changes.added.empty() && changes.removed.empty() && changes.changed.empty());
      }
    }
  }
}

struct DamageCase {
  const char* what;
  std::string bytes;
  std::string why;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.what;
}

class DamagedDatabaseTest : public PreviousDatabaseTest,
                            public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDatabaseTest, IsRefusedWholeSayingWhere) {
  WriteDatabase(GetParam().bytes);
  const DatabaseChanges changes = Compare({Line().Text()});
  EXPECT_EQ(changes.previous, DatabaseChanges::Previous::Damaged);
  EXPECT_EQ(changes.why, GetParam().why);
  EXPECT_TRUE(changes.added.empty() && changes.removed.empty() && changes.changed.empty());
}

const std::string kGood = Line().Text();
const std::string kHeader = "// WARNING\r\n//---\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDatabaseTest,
    ::testing::Values(
        DamageCase{"an empty file", "", "line 1 is not the header of a database"},
        DamageCase{"another file", "an older database\r\n",
                   "line 1 is not the header of a database"},
        DamageCase{"no count", kHeader + "NBRLINE=;MAXLINELENGHT=10;\r\n",
                   "line 3 is not \"NBRLINE=...;MAXLINELENGHT=...;\""},
        DamageCase{"a count beyond the table", kHeader + "NBRLINE=50001;MAXLINELENGHT=10;\r\n",
                   "line 3 is not \"NBRLINE=...;MAXLINELENGHT=...;\""},
        DamageCase{"cut after its lines", kHeader + "NBRLINE=3;MAXLINELENGHT=10;\r\n" + kGood,
                   "it ends after 1 of its 3 airport lines"},
        DamageCase{"more lines than announced",
                   kHeader + "NBRLINE=1;MAXLINELENGHT=10;\r\n" + kGood + kGood,
                   "it holds more than the 1 airport lines its header announces"},
        DamageCase{"a line too long",
                   kHeader + "NBRLINE=1;MAXLINELENGHT=10;\r\n" + std::string(1200, 'x') + "\r\n",
                   "line 4 is longer than 999 characters"},
        DamageCase{"a last line cut short",
                   kHeader + "NBRLINE=1;MAXLINELENGHT=10;\r\n" + kGood.substr(0, 30),
                   "line 4 is cut short"},
        DamageCase{"a line that is no airport's",
                   kHeader + "NBRLINE=2;MAXLINELENGHT=10;\r\n" + kGood + "garbage\r\n",
                   "line 5 is not an airport line"}));

}  // namespace
}  // namespace hangarscan
