// The front door's refusals: said once, then counted and said at most once a minute.
#include "app/web/refusal_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnwick::web {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(RefusalLogTest, AFloodIsSaidOnceAMinuteWithItsCount) {
  std::vector<std::string> lines;
  auto now = std::chrono::steady_clock::time_point();
  // The log writes through the first callback and reads time from the second, so the test steps
  // the clock by hand.
  RefusalLog log([&](const std::string& line) { lines.push_back(line); }, [&] { return now; });
  // Only the first of 50000 refusals is said at once; the other 49999 are counted.
  for (int i = 0; i < 50000; ++i) log.Refused(1001);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("A connection of user 1001 was refused"));

  now += std::chrono::seconds(59);
  // At 59 seconds the refusal is still only counted.
  log.Refused(std::nullopt);
  EXPECT_EQ(lines.size(), 1u);
  now += std::chrono::seconds(1);
  // At 60 seconds a line is due. It counts 49999 + 1 + 1 = 50001 refusals, including this one, and
  // names its user.
  log.Refused(1002);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[1], HasSubstr("50001 more connections were refused"));
  EXPECT_THAT(lines[1], HasSubstr("the last of user 1002"));

  log.Refused(std::nullopt);
  // Flush says what is still counted even before a minute has passed, and names no owner when the
  // user is unknown. A second Flush with nothing counted writes nothing.
  log.Flush();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[2], HasSubstr("1 more connection was refused"));
  EXPECT_THAT(lines[2], HasSubstr("whose owner is unknown"));
  log.Flush();
  EXPECT_EQ(lines.size(), 3u);
}

}  // namespace
}  // namespace tarnwick::web
