#include "base/refresh_state.h"

#include <algorithm>

namespace hangarscan {

RefreshState gState;

void ResetRun() {
  const auto used = static_cast<std::size_t>(std::clamp(
      std::max(gState.Counters.AirportsStored, gState.AirportTable.Size()), 0, kTableEntries));
  gState.AirportTable.Clear();
  std::fill_n(gState.AirportKeyList.begin(), used, 0u);
  gState.AirportKeyList[kTableLines] = 0;
  gState.KeyIndex.Clear();
  gState.ErrorCount = 0;
  gState.Counters = {};
}

void ResetRefreshState() {
  gState.CurrentBglFile.Close();
  ResetRun();
  gState.InstallRoot = {};
  gState.LogPath = {};
  gState.SceneryRoot = {};
  gState.CurrentBglPath = {};
  gState.StatusCounter = 0;
}

}  // namespace hangarscan
