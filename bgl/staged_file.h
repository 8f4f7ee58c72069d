// A file decoded ahead, on a thread of its own, waiting for its turn: the lines it gives and what
// its decoding counted, to be stored when the walk comes to it, as if it were decoded then, while
// the file still stands as it was decoded (its stamp). A file whose decoding said anything (an
// error, a box, a log line) or met what only the tables can decide (a correction) is declined:
// the walk decodes it again at its turn, so that whatever it says comes in its place. Allocated
// once and used file after file; nothing is cleared but the counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/airport_tables.h"
#include "bgl/position.h"
#include "platform/file_io.h"

namespace hangarscan {

// A record line as the table side stores it: its text, and what the host hears of it.
struct ComposedLine {
  std::string_view text;
  std::string_view ident;
  std::string_view name;
  std::uint32_t encodedIdent;
  bool replacesAirport;
  Position position;
};

class StagedFile {
 public:
  // A file of more lines or text is declined: the walk decodes it at its turn.
  static constexpr int kLines = 1024;
  static constexpr std::size_t kTextBytes = 256 * 1024;

  void Start() {
    found_ = {};
    lineCount_ = 0;
    textUsed_ = 0;
    declined_ = false;
  }
  // False, the file declined, when the line does not fit.
  bool Add(const ComposedLine& line);
  void Decline() { declined_ = true; }
  void SetStamp(const FileStamp& stamp) { stamp_ = stamp; }

  bool Declined() const { return declined_; }
  const FileStamp& Stamp() const { return stamp_; }
  // What the decoding counted; only counts found in a file, none of the table's.
  RefreshCounters& Found() { return found_; }
  const RefreshCounters& Found() const { return found_; }
  int LineCount() const { return lineCount_; }
  ComposedLine Line(int i) const;

 private:
  struct Span {
    std::uint32_t at;
    std::uint32_t length;
  };
  struct Staged {
    Span text;
    Span ident;
    Span name;
    std::uint32_t encodedIdent;
    bool replacesAirport;
    Position position;
  };

  bool Copy(std::string_view piece, Span& into);
  std::string_view View(Span span) const { return {text_.data() + span.at, span.length}; }

  RefreshCounters found_{};
  int lineCount_ = 0;
  std::size_t textUsed_ = 0;
  bool declined_ = false;
  FileStamp stamp_;
  std::array<Staged, kLines> lines_;
  std::array<char, kTextBytes> text_;
};

// Adds the counts a file's decoding found to the table's.
void AddFound(RefreshCounters& into, const RefreshCounters& found);

}  // namespace hangarscan
