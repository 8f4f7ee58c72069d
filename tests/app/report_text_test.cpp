// Texts of the refresh report: bytes of the code page or of the system made UTF-8, then safe in
// HTML and inside a script's strings.
#include "app/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace hangarscan {
namespace {

struct TextCase {
  const char* what;
  std::string bytes;
  TextBytes kind;
  std::string html;
  std::string script;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.what;
}

class ReportTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReportTextTest, ShowsTheTextAsItReadsAndNothingThatCouldEndItsPlace) {
  const TextCase& c = GetParam();
  std::string html;
  AppendHtmlText(html, c.bytes, c.kind);
  EXPECT_EQ(html, c.html);
  std::string script;
  AppendScriptText(script, c.bytes, c.kind);
  EXPECT_EQ(script, c.script);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportTextTest,
    ::testing::Values(
        TextCase{"plain", "Seattle Tacoma Intl", TextBytes::CodePage, "Seattle Tacoma Intl",
                 "Seattle Tacoma Intl"},
        TextCase{"markup and quotes", "<Nord> & \"Sud\" l'Est", TextBytes::CodePage,
                 "&lt;Nord&gt; &amp; &quot;Sud&quot; l&#39;Est",
                 "\\u003cNord\\u003e \\u0026 \\\"Sud\\\" l'Est"},
        TextCase{"a script's end in a name", "</script><b>", TextBytes::CodePage,
                 "&lt;/script&gt;&lt;b&gt;", "\\u003c/script\\u003e\\u003cb\\u003e"},
        TextCase{"Latin-1 letters", "Z\xFCrich Fl\xE9 S\xE3o", TextBytes::CodePage,
                 "Z\xC3\xBCrich Fl\xC3\xA9 S\xC3\xA3o", "Z\xC3\xBCrich Fl\xC3\xA9 S\xC3\xA3o"},
        TextCase{"the code page's own characters from 0x80 to 0x9F",
                 "\x80 \x8A\x9A \x93Quote\x94 \x96", TextBytes::CodePage,
                 "\xE2\x82\xAC \xC5\xA0\xC5\xA1 \xE2\x80\x9CQuote\xE2\x80\x9D \xE2\x80\x93",
                 "\xE2\x82\xAC \xC5\xA0\xC5\xA1 \xE2\x80\x9CQuote\xE2\x80\x9D \xE2\x80\x93"},
        TextCase{"bytes the code page leaves undefined, and controls",
                 "a\x81"
                 "b\x01"
                 "c\x7F",
                 TextBytes::CodePage,
                 "a\xEF\xBF\xBD"
                 "b\xEF\xBF\xBD"
                 "c\xEF\xBF\xBD",
                 "a\xEF\xBF\xBD"
                 "b\xEF\xBF\xBD"
                 "c\xEF\xBF\xBD"},
        TextCase{"line ends, a backslash", "one\r\ntwo\\", TextBytes::System, "one\r\ntwo\\",
                 "one\\u000d\\u000atwo\\\\"},
        TextCase{"UTF-8 of the system kept", "/home/j\xC3\xB6rg/\xE6\x97\xA5", TextBytes::System,
                 "/home/j\xC3\xB6rg/\xE6\x97\xA5", "/home/j\xC3\xB6rg/\xE6\x97\xA5"},
        TextCase{"UTF-8 in a name taken as the code page", "j\xC3\xB6rg", TextBytes::CodePage,
                 "j\xC3\x83\xC2\xB6rg", "j\xC3\x83\xC2\xB6rg"},
        TextCase{"the code page where the system's bytes are not UTF-8", "C:\\Sc\xE8nes\\\xC3",
                 TextBytes::System, "C:\\Sc\xC3\xA8nes\\\xC3\x83",
                 "C:\\\\Sc\xC3\xA8nes\\\\\xC3\x83"},
        TextCase{"overlong UTF-8 and a surrogate are not UTF-8", "\xC0\xBC\xED\xA0\x80",
                 TextBytes::System, "\xC3\x80\xC2\xBC\xC3\xAD\xC2\xA0\xE2\x82\xAC",
                 "\xC3\x80\xC2\xBC\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        TextCase{"line and paragraph separators end no script string",
                 "a\xE2\x80\xA8"
                 "b\xE2\x80\xA9",
                 TextBytes::System,
                 "a\xE2\x80\xA8"
                 "b\xE2\x80\xA9",
                 "a\\u2028b\\u2029"}));

}  // namespace
}  // namespace hangarscan
