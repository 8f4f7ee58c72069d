#include "base/airport_tables.h"

#include <algorithm>

namespace hangarscan {

void AppendAirportLine(AirportTables& tables, std::string_view line, std::uint32_t key) {
  if (tables.airportTable.Size() >= kTableEntries) CompactAirportTable(tables);
  const int entry = tables.airportTable.Size();
  tables.airportTable.Append(line);
  tables.airportKeyList[static_cast<std::size_t>(entry)] = key;
}

std::optional<int> ReplaceAirportLines(AirportTables& tables, std::string_view line,
                                       std::uint32_t key) {
  CatchUpKeyIndex(tables);
  const int first = tables.keyIndex.First(key);
  if (first < 0) return std::nullopt;
  int removed = 0;
  for (int i = tables.keyIndex.Next(first); i >= 0; i = tables.keyIndex.Next(i)) {
    tables.airportTable.Remove(i);
    ++removed;
  }
  tables.keyIndex.ForgetAllButFirst(key);
  tables.airportTable.Replace(first, line);
  tables.airportKeyList[static_cast<std::size_t>(first)] = key;
  return removed;
}

void CatchUpKeyIndex(AirportTables& tables) {
  // The counted lines end there: a spare line after them takes no part.
  const int stored =
      std::clamp(tables.counters.airportsStored + tables.airportTable.Removed(), 0, kTableEntries);
  tables.keyIndex.CatchUp(tables.airportKeyList, stored);
}

void CompactAirportTable(AirportTables& tables) {
  const int used = tables.airportTable.Size();
  if (tables.airportTable.Removed() == 0) return;
  tables.airportTable.Compact([&tables](int from, int to) {
    tables.airportKeyList[static_cast<std::size_t>(to)] =
        tables.airportKeyList[static_cast<std::size_t>(from)];
  });
  // Entries past the end keep no key, as the reset leaves them.
  std::fill(tables.airportKeyList.begin() + tables.airportTable.Size(),
            tables.airportKeyList.begin() + used, 0u);
  tables.keyIndex.Clear();
}

}  // namespace hangarscan
