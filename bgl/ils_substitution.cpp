#include "bgl/ils_substitution.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "bgl/airport_slots.h"
#include "bgl/bgl_decoder.h"
#include "bgl/ils_placeholder.h"
#include "env/find_no_case.h"

namespace hangarscan {
namespace {

constexpr std::size_t kMaxIdentLength = 6;

// Builds a text in a scratch buffer piece by piece; false once a piece would not fit with the
// terminator.
class ScratchText {
 public:
  explicit ScratchText(std::span<char> scratch) : scratch_(scratch) {}
  bool Append(std::string_view piece) {
    if (scratch_.empty() || piece.size() > scratch_.size() - 1 - length_) return false;
    std::memcpy(scratch_.data() + length_, piece.data(), piece.size());
    length_ += piece.size();
    return true;
  }
  std::string_view Finish() {
    scratch_[length_] = '\0';
    return {scratch_.data(), length_};
  }

 private:
  std::span<char> scratch_;
  std::size_t length_ = 0;
};

// The ident between "$*" and the first comma, at most six characters; empty when there is
// none. An empty ident serves no placeholder.
std::string_view FragmentIdent(const IlsFragment& fragment) {
  const std::string_view text = TextOf(fragment);
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || comma < 2) return {};
  return text.substr(2, std::min(comma - 2, kMaxIdentLength));
}

// Replaces every occurrence of the placeholder in the slot's runway text by the fragment marked
// with the placeholder's runway end. False, with text and fragment as they were, when the slot
// holds no such placeholder or the result would outgrow the runway text.
bool ReplacePlaceholder(std::span<char> scratch, const IlsPlaceholder& placeholder,
                        IlsFragment& fragment, BglAirportSlot& slot) {
  const std::string_view runwayText = TextOf(slot.runwayText);
  if (runwayText.find(placeholder.View()) == std::string_view::npos) return false;
  const char mark = fragment[1];
  fragment[1] = static_cast<char>(placeholder.End());
  const auto result = ReplaceAllNoCase(scratch, runwayText, placeholder.View(), TextOf(fragment));
  if (!result || result->size() >= slot.runwayText.size()) {
    fragment[1] = mark;
    return false;
  }
  CopyText(slot.runwayText, *result);
  return true;
}

// The placeholders of one fragment's ident, primary and secondary runway end, formed once for all
// the slots they are sought in.
struct FragmentPlaceholders {
  explicit FragmentPlaceholders(std::string_view ident)
      : primary(RunwayEnd::Primary, ident), secondary(RunwayEnd::Secondary, ident) {}
  IlsPlaceholder primary;
  IlsPlaceholder secondary;
};

// The kinds of placeholder (0, 1 or 2) the fragment replaced in the slot.
int ServeSlot(std::span<char> scratch, const FragmentPlaceholders& placeholders,
              IlsFragment& fragment, BglAirportSlot& slot) {
  int replaced = 0;
  if (ReplacePlaceholder(scratch, placeholders.primary, fragment, slot)) ++replaced;
  if (ReplacePlaceholder(scratch, placeholders.secondary, fragment, slot)) ++replaced;
  return replaced;
}

// A bit for each ident that a placeholder in a runway text may name. A file has about as many
// fragments as pending slots, so a fragment tests every slot's sketch, and searches the texts of
// the few whose sketch holds its ident's bit.
using IdentSketch = std::uint64_t;

IdentSketch IdentBit(std::string_view ident) {
  std::uint32_t hash = 0;
  for (const char c : ident)
    hash = hash * 31 + static_cast<unsigned char>(c);
  return IdentSketch{1} << (hash % 64);
}

// Wherever the head of a placeholder lies, the text after its end digit and colon up to each '$'
// that an ident of a fragment could reach: every ident a placeholder there could name, and more.
IdentSketch SketchOf(std::string_view text) {
  constexpr std::size_t kIdentAt = kIlsPlaceholderHead.size() + 2;
  IdentSketch sketch = 0;
  for (std::size_t at = text.find(kIlsPlaceholderHead); at != std::string_view::npos;
       at = text.find(kIlsPlaceholderHead, at + 1)) {
    const std::string_view idents = text.substr(at).substr(0, kIdentAt + kMaxIdentLength + 1);
    for (std::size_t end = kIdentAt + 1; end < idents.size(); ++end) {
      if (idents[end] == '$') sketch |= IdentBit(idents.substr(kIdentAt, end - kIdentAt));
    }
  }
  return sketch;
}

// The file's slots that hold placeholders, in table order, each with the sketch of its text.
class PendingSlots {
 public:
  explicit PendingSlots(BglFileTables& file) {
    const int slots = std::clamp(file.slotsInUse, 0, kAirportSlots);
    for (int s = 0; s < slots; ++s) {
      BglAirportSlot& slot = file.airportSlots[s];
      if (slot.ilsPending != 0) pending_[count_++] = {&slot, SketchOf(TextOf(slot.runwayText))};
    }
  }

  // Gives the fragment to the lowest slot that holds its placeholder: the kinds of placeholder it
  // replaced there, 0 when no slot took it.
  int Serve(std::span<char> scratch, IlsFragment& fragment, std::string_view ident) {
    const IdentSketch bit = IdentBit(ident);
    const FragmentPlaceholders placeholders(ident);
    for (int p = 0; p < count_; ++p) {
      Pending& pending = pending_[static_cast<std::size_t>(p)];
      if ((pending.sketch & bit) == 0) continue;
      const int replaced = ServeSlot(scratch, placeholders, fragment, *pending.slot);
      if (replaced == 0) continue;
      // The fragment's own text may carry placeholders for later fragments.
      const std::string_view text = TextOf(pending.slot->runwayText);
      if (text.find(kIlsPlaceholderMarker) == std::string_view::npos) pending.slot->ilsPending = 0;
      pending.sketch = pending.slot->ilsPending != 0 ? SketchOf(text) : 0;
      return replaced;
    }
    return 0;
  }

 private:
  struct Pending {
    BglAirportSlot* slot;
    IdentSketch sketch;
  };
  std::array<Pending, kAirportSlots> pending_;
  int count_ = 0;
};

void ReportUnreplaced(BglDecoder& d, int replacements) {
  Reporter& report = d.Report();
  report.Error("Error Some ILS data not replaced, database may be corrupted - See log file",
               "Error!", "%s data1: %i data2: %i\n",
               "Error Some ILS data not replaced, database may be corrupted see data: ",
               replacements, d.File().ilsPlaceholderCount);
  report.Log("%s%.*s\n", "Error was found in this BGL : ", static_cast<int>(d.Path().size()),
             d.Path().data());
}

}  // namespace

std::optional<std::string_view> ReplaceAllNoCase(std::span<char> scratch, std::string_view text,
                                                 std::string_view pattern,
                                                 std::string_view replacement) {
  ScratchText result(scratch);
  if (!pattern.empty()) {
    for (std::size_t at = FindNoCase(text, pattern); at != std::string_view::npos;
         at = FindNoCase(text, pattern)) {
      if (!result.Append(text.substr(0, at)) || !result.Append(replacement)) return std::nullopt;
      text.remove_prefix(at + pattern.size());
    }
  }
  if (!result.Append(text)) return std::nullopt;
  return result.Finish();
}

// Each fragment serves the lowest slot that holds its placeholder, and is then spent.
void SubstituteIlsData(BglDecoder& decoder) {
  BglFileTables& file = decoder.File();
  int replacements = 0;
  const int fragments = std::clamp(file.ilsFragmentCount, 0, kIlsFragmentEntries);
  if (fragments > 0 && file.ilsPlaceholderCount != 0) {
    PendingSlots pending(file);
    for (int f = 0; f < fragments && replacements != file.ilsPlaceholderCount; ++f) {
      IlsFragment& fragment = file.ilsFragments[f];
      const std::string_view ident = FragmentIdent(fragment);
      if (ident.empty()) continue;
      const int replaced = pending.Serve(file.messageScratch, fragment, ident);
      if (replaced == 0) continue;
      replacements += replaced;
      fragment[0] = '\0';
    }
  }
  if (replacements != file.ilsPlaceholderCount) ReportUnreplaced(decoder, replacements);
}

}  // namespace hangarscan
