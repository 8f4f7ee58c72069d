// What a text file's writer hands the system: every LF as CR LF, the bytes in order, nothing kept
// back once it is flushed, closed or destroyed.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_io.h"
#include "tests/support/running_copy.h"
#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

std::string WithCrLf(const std::string& text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

// Lines of every length up to a few hundred bytes, some CR LF already: well over one block of
// the writer, with line ends on both sides of each block's end.
std::string LongText() {
  std::string text;
  for (int line = 0; text.size() < 300 * 1024; ++line) {
    text.append(static_cast<std::size_t>(line * 7 % 301), static_cast<char>('a' + line % 26));
    text += line % 5 == 0 ? "\r\n" : "\n";
  }
  return text;
}

enum class Ending { Flush, Close, Destroy };

TEST(TextOutFileTest, TextInPiecesOfEverySizeComesOutWholeWithCrLfHoweverTheWriterEnds) {
  const std::string text = LongText();
  for (const Ending ending : {Ending::Flush, Ending::Close, Ending::Destroy}) {
    SCOPED_TRACE(static_cast<int>(ending));
    fixture::TempDir dir;
    const std::string path = dir.Join("out.txt");
    {
      TextOutFile out;
      ASSERT_TRUE(out.Open(path, WriteMode::Truncate));
      std::size_t at = 0;
      // One piece larger than a block, then pieces of one byte and up.
      for (std::size_t size = 100 * 1024; at < text.size(); size = size % 997 + 1) {
        ASSERT_TRUE(out.Write(std::string_view(text).substr(at, size)));
        at += size;
      }
      if (ending == Ending::Flush) {
        ASSERT_TRUE(out.Flush());
        EXPECT_EQ(fixture::ReadText(path), WithCrLf(text)) << "while the writer is open";
      }
      if (ending == Ending::Close) {
        ASSERT_TRUE(out.Close());
      }
    }
    EXPECT_EQ(fixture::ReadText(path), WithCrLf(text));
  }
}

#ifdef __linux__
TEST(TextOutFileTest, BytesTheSystemRefusesFailTheFlushOrTheCloseThatHandsThemOver) {
  for (const bool flushFirst : {true, false}) {
    TextOutFile out;
    ASSERT_TRUE(out.Open("/dev/full", WriteMode::Truncate));
    EXPECT_TRUE(out.Write("waits for the flush\n"));
    if (flushFirst) {
      EXPECT_FALSE(out.Flush());
    } else {
      EXPECT_FALSE(out.Close());
    }
  }
}
#endif

}  // namespace
}  // namespace hangarscan
