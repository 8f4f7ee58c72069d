#include "base/airport_table.h"

#include <algorithm>

namespace hangarscan {

void AppendAirportLine(RefreshState& state, std::string_view line, std::uint32_t key) {
  if (state.AirportTable.Size() >= kTableEntries) CompactAirportTable(state);
  const int entry = state.AirportTable.Size();
  state.AirportTable.Append(line);
  state.AirportKeyList[static_cast<std::size_t>(entry)] = key;
}

std::optional<int> ReplaceAirportLines(RefreshState& state, std::string_view line,
                                       std::uint32_t key) {
  CatchUpKeyIndex(state);
  const int first = state.KeyIndex.First(key);
  if (first < 0) return std::nullopt;
  int removed = 0;
  for (int i = state.KeyIndex.Next(first); i >= 0; i = state.KeyIndex.Next(i)) {
    state.AirportTable.Remove(i);
    ++removed;
  }
  state.KeyIndex.ForgetAllButFirst(key);
  state.AirportTable.Replace(first, line);
  state.AirportKeyList[static_cast<std::size_t>(first)] = key;
  return removed;
}

void CatchUpKeyIndex(RefreshState& state) {
  // The counted lines end there: a spare line after them takes no part.
  const int stored =
      std::clamp(state.Counters.AirportsStored + state.AirportTable.Removed(), 0, kTableEntries);
  state.KeyIndex.CatchUp(state.AirportKeyList, stored);
}

void CompactAirportTable(RefreshState& state) {
  const int used = state.AirportTable.Size();
  if (state.AirportTable.Removed() == 0) return;
  state.AirportTable.Compact([&state](int from, int to) {
    state.AirportKeyList[static_cast<std::size_t>(to)] =
        state.AirportKeyList[static_cast<std::size_t>(from)];
  });
  // Entries past the end keep no key, as the reset leaves them.
  std::fill(state.AirportKeyList.begin() + state.AirportTable.Size(),
            state.AirportKeyList.begin() + used, 0u);
  state.KeyIndex.Clear();
}

}  // namespace hangarscan
