// The mark a runway fragment leaves for the ILS of one runway end, "$ILSREPLACESTOUT1:<ident>$"
// (primary end) or "$ILSREPLACESTOUT2:<ident>$" (secondary end); the ILS substitution replaces
// it with the file's ILS fragment of that ident.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/text.h"
#include "base/text_builder.h"

namespace hangarscan {

// What every placeholder starts with, whatever its end and ident.
inline constexpr std::string_view kIlsPlaceholderMarker = "$ILSREPL";
// What comes before the end digit, the colon and the ident.
inline constexpr std::string_view kIlsPlaceholderHead = "$ILSREPLACESTOUT";

enum class RunwayEnd : char { Primary = '1', Secondary = '2' };

class IlsPlaceholder {
 public:
  IlsPlaceholder(RunwayEnd end, std::string_view ident)
      : end_(end),
        length_(TextBuilder(text_)
                    .Add(kIlsPlaceholderHead)
                    .Add(static_cast<char>(end))
                    .Add(':')
                    .Add(ident)
                    .Add('$')
                    .Size()) {}
  RunwayEnd End() const { return end_; }
  std::string_view View() const { return {text_.data(), length_}; }

 private:
  RunwayEnd end_;
  std::array<char, 50> text_{};
  std::size_t length_;
};

}  // namespace hangarscan
