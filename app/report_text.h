// Texts of the refresh report, made safe for the page. The page is UTF-8, while what it shows
// comes as bytes: airport names in the Windows code page (1252), as scenery compilers write
// them; paths, titles and log texts as the system and the configuration files gave them, which
// is UTF-8 on POSIX and mostly the code page on Windows.
#pragma once

#include <string>
#include <string_view>

namespace hangarscan {

enum class TextBytes {
  CodePage,  // every byte a character of code page 1252
  System,    // UTF-8 where the bytes are UTF-8; any other byte as in code page 1252
};

// Each appends the text as UTF-8; bytes the code page leaves undefined, and control characters
// other than tab, CR and LF, become U+FFFD, so that nothing unprintable reaches the page.

// For HTML element content or a quoted attribute value: & < > " ' as character references.
void AppendHtmlText(std::string& out, std::string_view bytes, TextBytes kind);

// For the inside of a double-quoted JavaScript string in a script element:
// \ and " escaped, and < > & and every character below 0x20, U+2028 and U+2029 as \u escapes,
// so that no text can end the string or the script element.
void AppendScriptText(std::string& out, std::string_view bytes, TextBytes kind);

}  // namespace hangarscan
