// A staged file keeps its lines whole or declines: a file of more lines or text than it holds is
// decoded again at its turn, never stored in part.
#include "bgl/staged_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hangarscan {
namespace {

struct Case {
  const char* what;
  int lines;
  std::size_t lineBytes;
  bool declined;
};

TEST(StagedFileTest, KeepsEveryLineOrDeclines) {
  const Case cases[] = {
      {"one line", 1, 60, false},
      {"as many lines as it holds", StagedFile::kLines, 60, false},
      {"one line more", StagedFile::kLines + 1, 60, true},
      {"long lines up to its text", 200, StagedFile::kTextBytes / 200 - 20, false},
      {"long lines beyond its text", 300, StagedFile::kTextBytes / 200 - 20, true},
  };
  const auto staged = std::make_unique<StagedFile>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    staged->Start();
    staged->Found().runwaysFound = 7;
    bool added = true;
    for (int i = 0; i < c.lines && added; ++i) {
      const std::string text(c.lineBytes, static_cast<char>('a' + i % 26));
      added = staged->Add({text, "KSEA", "Seattle", 42, i % 2 == 0, {47.5, -122.3}});
    }
    EXPECT_EQ(staged->Declined(), c.declined);
    EXPECT_EQ(added, !c.declined);
    if (c.declined) continue;
    ASSERT_EQ(staged->LineCount(), c.lines);
    const ComposedLine last = staged->Line(c.lines - 1);
    EXPECT_EQ(last.text, std::string(c.lineBytes, static_cast<char>('a' + (c.lines - 1) % 26)));
    EXPECT_EQ(last.ident, "KSEA");
    EXPECT_EQ(last.name, "Seattle");
    EXPECT_EQ(last.encodedIdent, 42u);
    EXPECT_EQ(last.replacesAirport, (c.lines - 1) % 2 == 0);
    EXPECT_EQ(last.position.longitude, -122.3);
  }
  staged->Start();
  EXPECT_FALSE(staged->Declined());
  EXPECT_EQ(staged->LineCount(), 0);
  EXPECT_EQ(staged->Found().runwaysFound, 0) << "counts start anew";
}

}  // namespace
}  // namespace hangarscan
