#include "base/refresh_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/text.h"

#include "tests/support/test_env.h"

namespace hangarscan {
namespace {

class RefreshStateTest : public fixture::CoreTest {};

TEST_F(RefreshStateTest, ResetClearsTheRunButKeepsPathsAndStatusPacing) {
  gState.ErrorCount = 3;
  gState.Counters.AirportsStored = 2;
  gState.Counters.HelipadOnlyAirports = 7;
  gState.StatusCounter = 17;
  gState.AirportTable.Append("line\n");
  gState.AirportTable.Append("spare\n");
  gState.AirportKeyList[0] = 98;
  gState.AirportKeyList[kTableLines] = 99;
  CopyText(gState.SceneryRoot, "D:\\P3D\\scenery");

  ResetRun();

  EXPECT_EQ(gState.ErrorCount, 0);
  const RefreshCounters zero{};
  EXPECT_EQ(std::memcmp(&gState.Counters, &zero, sizeof zero), 0);
  EXPECT_EQ(gState.AirportTable.Size(), 0);
  EXPECT_EQ(gState.AirportTable.Line(0), "");
  EXPECT_TRUE(std::all_of(gState.AirportKeyList.begin(), gState.AirportKeyList.end(),
                          [](std::uint32_t key) { return key == 0; }));
  EXPECT_EQ(gState.StatusCounter, 17);
  EXPECT_EQ(TextOf(gState.SceneryRoot), "D:\\P3D\\scenery");
}

}  // namespace
}  // namespace hangarscan
