#include "bgl/staged_file.h"

#include <algorithm>

namespace hangarscan {

bool StagedFile::Copy(std::string_view piece, Span& into) {
  if (piece.size() > kTextBytes - textUsed_) return false;
  std::copy(piece.begin(), piece.end(), text_.begin() + static_cast<std::ptrdiff_t>(textUsed_));
  into = {static_cast<std::uint32_t>(textUsed_), static_cast<std::uint32_t>(piece.size())};
  textUsed_ += piece.size();
  return true;
}

bool StagedFile::Add(const ComposedLine& line) {
  if (lineCount_ == kLines) {
    declined_ = true;
    return false;
  }
  Staged& staged = lines_[static_cast<std::size_t>(lineCount_)];
  if (!Copy(line.text, staged.text) || !Copy(line.ident, staged.ident) ||
      !Copy(line.name, staged.name)) {
    declined_ = true;
    return false;
  }
  staged.encodedIdent = line.encodedIdent;
  staged.replacesAirport = line.replacesAirport;
  staged.position = line.position;
  ++lineCount_;
  return true;
}

ComposedLine StagedFile::Line(int i) const {
  const Staged& staged = lines_[static_cast<std::size_t>(i)];
  return {View(staged.text),   View(staged.ident),     View(staged.name),
          staged.encodedIdent, staged.replacesAirport, staged.position};
}

void AddFound(RefreshCounters& into, const RefreshCounters& found) {
  into.airportStructures += found.airportStructures;
  into.airportsWithoutRunway += found.airportsWithoutRunway;
  into.runwaysFound += found.runwaysFound;
  into.comsFound += found.comsFound;
  into.ilsFound += found.ilsFound;
  into.memoryExtensions += found.memoryExtensions;
  into.helipadOnlyAirports += found.helipadOnlyAirports;
}

}  // namespace hangarscan
