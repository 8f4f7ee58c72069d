#include "bgl/saved_results.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hangarscan {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr FileKey kKey{1234, 5678, 42, 9012};
constexpr std::size_t kCountAt = 8 + 8 + 4 + 4 + 3;  // magic, length, format, version "1.0"
// The first entry's counters, after the count, its path and its key.
constexpr std::size_t kCountersAt = kCountAt + 4 + 4 + 16 + 32;

// A file's outcome with one item of every kind.
void FillResult(FileResult& result) {
  result.Start();
  result.Opened({}, false);
  result.AddBox(BoxKind::OkInformation, "Caption", "Box text");
  result.AddLog("a log line\n");
  result.AddError("an error\n");
  result.AddSkip("a skip\n");
  result.AddLine({"KSEA;line;\n", "KSEA", "Seattle", 0x1234, true, {47.5, -122.25}});
  result.AddCorrection({"0001KCOR", "KCOR", 0x4321, 130, {-33.25, 151.5}, 2});
  result.Counters().runwaysFound = 3;
  result.Counters().comsFound = 2;
}

Bytes BlockOf(const FileResult& result, std::string_view version = "1.0") {
  ResultRecorder recorder(version);
  recorder.Begin("C:\\scenery\\A.bgl", kKey);
  for (std::size_t i = 0; i < result.ItemCount(); ++i)
    recorder.Add(result, i);
  recorder.End(true, result.Counters());
  recorder.Begin("C:\\scenery\\dropped.bgl", kKey);
  recorder.End(false, {});
  const std::span<const std::uint8_t> block = recorder.Finish();
  return {block.begin(), block.end()};
}

// The block with its length and checksum made right for its bytes.
Bytes Resealed(Bytes bytes) {
  for (std::size_t i = 0; i < 8; ++i)
    bytes[8 + i] = static_cast<std::uint8_t>(bytes.size() >> (8 * i));
  const std::uint64_t checksum = BlockChecksum({bytes.data(), bytes.size() - 8});
  for (std::size_t i = 0; i < 8; ++i)
    bytes[bytes.size() - 8 + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
  return bytes;
}

TEST(SavedResultsTest, AnOutcomeComesBackItemForItemUnderItsPathAndKey) {
  FileResult result;
  FillResult(result);
  SavedResults saved;
  ASSERT_EQ(saved.Load(BlockOf(result), "1.0"), SavedRefusal::Loaded);
  ASSERT_EQ(saved.Size(), 1u);  // the dropped entry left nothing

  std::size_t cursor = 0;
  const int entry = saved.Find("C:\\scenery\\A.bgl", kKey, cursor);
  ASSERT_EQ(entry, 0);
  FileResult back;
  back.Start();
  saved.Replay(entry, back);
  ASSERT_EQ(back.ItemCount(), result.ItemCount());
  for (std::size_t i = 0; i < result.ItemCount(); ++i)
    EXPECT_EQ(back.ItemAt(i).kind, result.ItemAt(i).kind) << i;
  EXPECT_TRUE(back.WasOpened());
  EXPECT_EQ(back.BoxAt(0).kind, BoxKind::OkInformation);
  EXPECT_EQ(back.BoxAt(0).caption, "Caption");
  EXPECT_EQ(back.BoxAt(0).text, "Box text");
  EXPECT_EQ(back.TextAt(0), "a log line\n");
  EXPECT_EQ(back.TextAt(2), "a skip\n");
  const ComposedLine line = back.LineAt(0);
  EXPECT_EQ(line.text, "KSEA;line;\n");
  EXPECT_EQ(line.name, "Seattle");
  EXPECT_EQ(line.encodedIdent, 0x1234u);
  EXPECT_TRUE(line.replacesAirport);
  EXPECT_EQ(line.position.longitude, -122.25);
  const Correction correction = back.CorrectionAt(0);
  EXPECT_EQ(correction.keyAndIdent, "0001KCOR");
  EXPECT_EQ(correction.altitude, 130);
  EXPECT_EQ(correction.position.latitude, -33.25);
  EXPECT_EQ(correction.ordinal, 2);
  EXPECT_EQ(back.Counters().runwaysFound, 3);
  EXPECT_EQ(back.Counters().comsFound, 2);
}

TEST(SavedResultsTest, AChangedKeyOrAnotherPathFindsNothing) {
  FileResult result;
  FillResult(result);
  SavedResults saved;
  ASSERT_EQ(saved.Load(BlockOf(result), "1.0"), SavedRefusal::Loaded);
  for (const FileKey& key : {FileKey{1235, 5678, 42, 9012}, FileKey{1234, 5679, 42, 9012},
                             FileKey{1234, 5678, 43, 9012}, FileKey{1234, 5678, 42, 9013}}) {
    std::size_t cursor = 0;
    EXPECT_EQ(saved.Find("C:\\scenery\\A.bgl", key, cursor), -1);
  }
  std::size_t cursor = 0;
  EXPECT_EQ(saved.Find("C:\\scenery\\B.bgl", kKey, cursor), -1);
}

struct Damage {
  const char* name;
  Bytes (*apply)(Bytes block);
  SavedRefusal refusal;
};

const Damage kDamages[] = {
    {"Empty", [](Bytes) { return Bytes{}; }, SavedRefusal::Cut},
    {"CutInTheMagic",
     [](Bytes b) {
       b.resize(5);
       return b;
     },
     SavedRefusal::Cut},
    {"CutInTheEntries",
     [](Bytes b) {
       b.resize(b.size() - 20);
       return b;
     },
     SavedRefusal::Cut},
    {"ByteAdded",
     [](Bytes b) {
       b.push_back(0);
       return b;
     },
     SavedRefusal::Damaged},
    {"NotASavedFile", [](Bytes b) { return Bytes(b.size(), 'x'); }, SavedRefusal::Damaged},
    {"BitFlipped",
     [](Bytes b) {
       b[b.size() / 2] ^= 0x10;
       return b;
     },
     SavedRefusal::ChecksumFailed},
    {"OtherFormatVersion",
     [](Bytes b) {
       b[16] ^= 1;
       return b;
     },
     SavedRefusal::OtherVersion},
    {"OtherProgramVersion",
     [](Bytes b) {
       b[kCountAt - 1] = '1';
       return Resealed(b);
     },
     SavedRefusal::OtherVersion},
    // A count no file of this size could hold: refused before anything is allocated for it.
    {"CountBeyondTheBytes",
     [](Bytes b) {
       for (std::size_t i = 0; i < 4; ++i)
         b[kCountAt + i] = 0xFF;
       return Resealed(b);
     },
     SavedRefusal::Damaged},
    {"ItemOfNoKind",
     [](Bytes b) {
       // The first item's kind, after the entry's path, key, counters, count and length.
       b[kCountersAt + 13 * 4 + 8] = 0x7F;
       return Resealed(b);
     },
     SavedRefusal::Damaged},
    // Stored airports are counted by the tables as lines are applied, never by a file.
    {"AirportsStoredByAFile",
     [](Bytes b) {
       b[kCountersAt] = 1;
       return Resealed(b);
     },
     SavedRefusal::Damaged},
    // Counts no installation reaches, which the refresh's own counts would overflow when added.
    {"ACountPastAnyInstallation",
     [](Bytes b) {
       b[kCountersAt + 3 * 4 + 3] = 0x7F;
       return Resealed(b);
     },
     SavedRefusal::Damaged},
    {"ACountBelowZero",
     [](Bytes b) {
       b[kCountersAt + 3 * 4 + 3] = 0x80;  // runways found, its high byte
       return Resealed(b);
     },
     SavedRefusal::Damaged},
};

class SavedResultsDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(SavedResultsDamageTest, ADamagedBlockIsRefusedWhole) {
  FileResult result;
  FillResult(result);
  SavedResults saved;
  EXPECT_EQ(saved.Load(GetParam().apply(BlockOf(result)), "1.0"), GetParam().refusal);
  EXPECT_EQ(saved.Size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Damages, SavedResultsDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace hangarscan
