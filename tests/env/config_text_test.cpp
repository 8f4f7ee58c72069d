#include "env/config_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenery_config_examples.h"

namespace hangarscan {
namespace {

using fixture::Utf16Bytes;

TEST(DecodeConfigTextTest, TurnsEachEncodingIntoUtf8) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"[General]\r\nTitle=x\n", "[General]\r\nTitle=x\n"},
      {"\xEF\xBB\xBF[General]", "[General]"},
      {"\xEF\xBB\xBF", ""},
      {"", ""},
      // Bytes of the system's code page pass as they are.
      {"Local=D:\\Sc\xE8nes", "Local=D:\\Sc\xE8nes"},
      {Utf16Bytes(u"[A]\r\nk=v", false), "[A]\r\nk=v"},
      {Utf16Bytes(u"[A]\r\nk=v", true), "[A]\r\nk=v"},
      {Utf16Bytes(u"\u00E9\u20AC\U0001F600", false), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {Utf16Bytes(u"\U0010FFFF", true), "\xF4\x8F\xBF\xBF"},
      {Utf16Bytes(u"", false), ""},
  };
  for (const Case& c : cases) {
    const DecodedText decoded = DecodeConfigText(c.bytes);
    EXPECT_FALSE(decoded.fault) << c.bytes;
    EXPECT_EQ(decoded.text, c.text) << c.bytes;
  }
}

TEST(DecodeConfigTextTest, RefusesWhatIsNoText) {
  struct Case {
    std::string bytes;
    int line;
    std::string_view reason;
  };
  const Case cases[] = {
      {std::string("a\nb\nc\0d", 7), 3, "binary content"},
      // UTF-16 without its mark reads as UTF-8 with NULs.
      {std::string("[\0A\0]\0", 6), 1, "binary content"},
      {Utf16Bytes(u"a\nb\n\xDC00", false), 3, "invalid UTF-16"},
      {Utf16Bytes(u"a\n\xD800"
                  u"b",
                  false),
       2, "invalid UTF-16"},
      {Utf16Bytes(u"a\n\xD800", true), 2, "invalid UTF-16"},
      {Utf16Bytes(u"a\n\xD800\xD800\xDC00", true), 2, "invalid UTF-16"},
      {Utf16Bytes(u"a\nb", false) + "c", 2, "UTF-16 of an odd length"},
      {Utf16Bytes(std::u16string_view(u"x\n\0", 3), false), 2, "binary content"},
      {std::string(kMaxConfigBytes + 1, 'a'), 0, "file larger than 4 MB"},
  };
  for (const Case& c : cases) {
    const DecodedText decoded = DecodeConfigText(c.bytes);
    ASSERT_TRUE(decoded.fault) << c.reason;
    EXPECT_EQ(decoded.fault->line, c.line) << c.reason;
    EXPECT_EQ(decoded.fault->reason, c.reason);
    EXPECT_TRUE(decoded.text.empty());
  }
  EXPECT_FALSE(DecodeConfigText(std::string(kMaxConfigBytes, 'a')).fault);
}

}  // namespace
}  // namespace hangarscan
