#include "env/scenery_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/airport_tables.h"
#include "base/text.h"
#include "bgl/bgl_decoder.h"
#include "bglwriter/bgl_writer.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

using Kind = PlatformEvent::Kind;
using Strings = std::vector<std::string>;

// Every file that reaches the airport pass, as its path below the scenery root with '/'.
Strings gDecoded;
std::string gRoot;

Flow RecordDecoded(BglDecoder& decoder, int) {
  std::string path(decoder.Path());
  path.erase(0, gRoot.size() + 1);
  for (char& c : path) {
    if (c == kPathSeparator) c = '/';
  }
  gDecoded.push_back(path);
  return Flow::GoOn;
}
class SceneryWalkTest : public fixture::CoreTest {
 protected:
  SceneryWalkTest() {
    gDecoded.clear();
    gRoot = dir.Join("scenery");
    std::filesystem::create_directories(gRoot);
  }

  // A BGL file with one airport section, so that its decoding is seen; or a folder.
  void Bgl(const std::string& relative) const {
    const std::string path = gRoot + kPathSeparator + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    fixture::BglFile file;
    file.AddSection(kSectionAirport);
    file.WriteTo(path);
  }
  void Folder(const std::string& relative) const {
    std::filesystem::create_directories(gRoot + kPathSeparator + relative);
  }
  void Text(const std::string& relative) const {
    fixture::WriteFile(gRoot + kPathSeparator + relative, {'h', 'i'});
  }

 private:
  fixture::UseSections sections_{
      parts,
      {RecordDecoded, fixture::SkipSection, fixture::SkipSubstitution, fixture::SkipSection}};
};

TEST_F(SceneryWalkTest, DecodesEveryNameHoldingTheBglExtensionDepthFirstInSortedOrder) {
  Bgl("World/scenery/APX41.BGL");
  Bgl("Addon/MyAirport.bgl");
  Bgl("a.Bgl");
  Bgl("old.bgl.bak");
  Text("readme.txt");
  // Compared after folding to upper case: '_' sorts after the letters, so after "Zeta".
  Bgl("_under.bgl");
  Bgl("Zeta/z.bgl");
  Bgl("mid/m.bgl");
  Bgl("Mid.bgl/inside.bgl");  // a folder named like a BGL file is walked, not decoded
  Folder("Empty");

  WalkAndDecode({gRoot});

  const Strings expected = {
      "a.Bgl",       "Addon/MyAirport.bgl",     "mid/m.bgl",  "Mid.bgl/inside.bgl",
      "old.bgl.bak", "World/scenery/APX41.BGL", "Zeta/z.bgl", "_under.bgl"};
  EXPECT_EQ(gDecoded, expected);
  EXPECT_EQ(DecoderErrorCount(), 0);
  EXPECT_TRUE(platform->Only(Kind::Box).empty());
}

TEST_F(SceneryWalkTest, NamesBeginningWithAFullStopAreSkippedWithAllTheyHold) {
  Bgl(".hidden/h.bgl");
  Bgl(".hidden/deeper/d.bgl");
  Bgl(".bgl");
  Bgl(".x.bgl");
  Bgl("kept.bgl");

  WalkAndDecode({gRoot});

  EXPECT_EQ(gDecoded, Strings{"kept.bgl"});
  EXPECT_EQ(DecoderErrorCount(), 0);
}

TEST_F(SceneryWalkTest, AnEmptyFolderGivesNeitherErrorNorDecoding) {
  WalkAndDecode({gRoot});
  EXPECT_TRUE(gDecoded.empty());
  EXPECT_EQ(DecoderErrorCount(), 0);
  EXPECT_TRUE(platform->events.empty());
}

TEST_F(SceneryWalkTest, AFolderThatCannotBeListedIsReportedOnceWithItsPath) {
  Text("plain.bgl");  // a file where a folder is expected cannot be listed either
  for (const std::string& missing :
       {dir.Join("no/such/scenery"), gRoot + kPathSeparator + "plain.bgl"}) {
    platform->events.clear();
    ResetErrors();
    WalkAndDecode({missing});
    EXPECT_EQ(DecoderErrorCount(), 1);
    const std::vector<PlatformEvent> expected = {
        {Kind::Box, BoxKind::Ok, "Error!",
         "Error INVALID_HANDLE_VALUE in FindFirstFile -  See Log file"},
        {Kind::Log, BoxKind::Ok, "",
         "Error INVALID_HANDLE_VALUE in FindFirstFile" + missing + "\n"},
    };
    EXPECT_EQ(platform->events, expected);
  }
  EXPECT_TRUE(gDecoded.empty());
}

// A child path of 259 characters is used; one of 260 is refused as a path the system cannot open:
// a folder with the listing report, a BGL file with the report of a BGL that cannot be opened.
// Either way the walk goes on with the next entry.
TEST_F(SceneryWalkTest, ChildPathsLongerThan259CharactersAreReportedAndTheWalkGoesOn) {
  const std::size_t rootLength = gRoot.size() + 1;
  const std::string deep(kMaxPathLength - 20 - rootLength, 'd');
  const std::string folder = gRoot + kPathSeparator + deep;
  ASSERT_EQ(folder.size(), kMaxPathLength - 20);
  // Below `folder`, a name of 19 characters gives 259, one of 20 gives 260.
  const std::string fits = std::string(15, 'f') + ".bgl";
  const std::string tooLongFile = std::string(16, 'g') + ".bgl";
  const std::string tooLongFolder(20, 'h');
  Bgl(deep + "/" + fits);
  Bgl(deep + "/" + tooLongFile);
  Bgl(deep + "/" + tooLongFolder + "/x.bgl");
  Bgl(deep + "/zz.bgl");
  ASSERT_EQ((folder + kPathSeparator + fits).size(), kMaxPathLength);

  WalkAndDecode({gRoot});

  EXPECT_EQ(gDecoded, (Strings{deep + "/" + fits, deep + "/zz.bgl"}));
  EXPECT_EQ(DecoderErrorCount(), 2);
  const std::vector<PlatformEvent> expected = {
      {Kind::Box, BoxKind::Ok, "Error !", "Error unable to open BGL - See log file"},
      {Kind::Log, BoxKind::Ok, "",
       "Error, unable to open BGL:" + folder + kPathSeparator + tooLongFile + "\n"},
      {Kind::Box, BoxKind::Ok, "Error!",
       "Error INVALID_HANDLE_VALUE in FindFirstFile -  See Log file"},
      {Kind::Log, BoxKind::Ok, "",
       "Error INVALID_HANDLE_VALUE in FindFirstFile" + folder + kPathSeparator + tooLongFolder +
           "\n"},
  };
  EXPECT_EQ(platform->events, expected);
}

}  // namespace
}  // namespace hangarscan
