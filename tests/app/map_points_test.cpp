#include "app/map_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace hangarscan {
namespace {

TEST(MapPointsTest, DrawsEachLineWithAPositionAndMarksTheAddedOnesAfterwards) {
  const std::vector<std::string_view> lines = {
      "177691347450KSEA;Seattle \"Tacoma\";United States;~118.300,6;\x80"
      "1234;@R4,1524,9,27;\r\n",
      "not a record line\n",
      "300000300000NULL;Null Island;;\n",
      "177692347451KBFI;Boeing Field;United States;\x80"
      "55;\n",
  };
  // The last line has no source given.
  const std::vector<int> sources = {2, 0, 1};
  MapPoints points(lines, sources);
  EXPECT_EQ(points.Placed(), 3);
  // Each country once, by the number of the first point that names it.
  EXPECT_EQ(points.Countries(), "\"United States\",\"\",");
  // The code page's altitude marker as the euro sign it stands for.
  EXPECT_EQ(points.Items(),
            "[-122309,47450,2,0,\"KSEA\",\"Seattle \\\"Tacoma\\\"\",0,\"~118.300,6;\xE2\x82\xAC"
            "1234;@R4,1524,9,27;\"],[0,0,1,0,\"NULL\",\"Null Island\",1,\"\"],"
            "[-122308,47451,-1,0,\"KBFI\",\"Boeing Field\",0,\"\xE2\x82\xAC"
            "55;\"],");

  // Lines that were not drawn, or are no lines at all, mark nothing.
  points.Mark(std::vector<int>{2, 1, -1, 4}, MapPoints::kAdded);
  points.Mark(std::vector<int>{0, 2}, MapPoints::kReplacing);
  EXPECT_EQ(points.Items(),
            "[-122309,47450,2,2,\"KSEA\",\"Seattle \\\"Tacoma\\\"\",0,\"~118.300,6;\xE2\x82\xAC"
            "1234;@R4,1524,9,27;\"],[0,0,1,3,\"NULL\",\"Null Island\",1,\"\"],"
            "[-122308,47451,-1,0,\"KBFI\",\"Boeing Field\",0,\"\xE2\x82\xAC"
            "55;\"],");
}

TEST(MapPointsTest, ALineFeedFollowsEverySixteenthPointDrawn) {
  std::vector<std::string> texts;
  std::vector<std::string_view> lines;
  for (int i = 0; i < 40; ++i)
    texts.push_back(i == 3 ? "unplaced\n" : "300000300000A" + std::to_string(i) + ";N;;\n");
  lines.assign(texts.begin(), texts.end());
  const MapPoints points(lines, std::vector<int>(lines.size(), 0));

  const std::string_view items = points.Items();
  EXPECT_EQ(points.Placed(), 39);
  EXPECT_EQ(std::count(items.begin(), items.end(), '\n'), 2);
  // The sixteenth point drawn is line 16, since line 3 was not drawn.
  EXPECT_NE(items.find("\"A16\",\"N\",0,\"\"],\n[0,0,0,0,\"A17\""), std::string_view::npos);
  EXPECT_TRUE(items.ends_with("\"A39\",\"N\",0,\"\"],"));
}

}  // namespace
}  // namespace hangarscan
