/*
 * Checks the text that log, notify and formatText produce and where it ends up, then the host's
 * clock and window focus as the editor sees them. Each test resets the simulated host first, so
 * that line counts and indexes start from nothing, then makes its calls and reads back what the
 * host recorded.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host.h"

namespace qor {
namespace {

TEST(Log, NotifyWritesTheLogLineFirstThenTheScreenLine) {
  sim::resetHost();
  notify("couldn't create %s", "prop_bench_01");
  ASSERT_EQ(sim::host().logLines().size(), 1u);
  EXPECT_EQ(sim::host().logLines()[0], "[QOR] couldn't create prop_bench_01");
  ASSERT_EQ(sim::host().notifications().size(), 1u);
  EXPECT_EQ(sim::host().notifications()[0], "QOR Map Editor: couldn't create prop_bench_01");
}

// The cut is counted before the prefix: 2047 bytes for log and formatText, 1023 for notify.
TEST(Log, LongMessagesAreCutBeforeThePrefix) {
  sim::resetHost();
  std::string long1500(1500, 'x');
  std::string long3000(3000, 'y');
  notify("%s", long1500.c_str());
  log("%s", long1500.c_str());
  log("%s", long3000.c_str());
  const auto& lines = sim::host().logLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[QOR] " + std::string(1023, 'x'));
  EXPECT_EQ(sim::host().notifications()[0], "QOR Map Editor: " + std::string(1023, 'x'));
  // 1500 bytes are under log's limit but over notify's, so the same text comes back whole here and
  // cut in lines[0].
  EXPECT_EQ(lines[1], "[QOR] " + long1500);
  EXPECT_EQ(lines[2], "[QOR] " + std::string(2047, 'y'));
  EXPECT_EQ(formatText("%s", long3000.c_str()), std::string(2047, 'y'));
}

TEST(Log, LogAloneShowsNothingOnScreen) {
  sim::resetHost();
  log("v%s ready (game %u)", "1.0.2", 12345u);
  EXPECT_EQ(sim::host().logLines().at(0), "[QOR] v1.0.2 ready (game 12345)");
  EXPECT_TRUE(sim::host().notifications().empty());
}

TEST(Clock, FollowsTheHostClockInSeconds) {
  sim::resetHost();
  double before = clockSeconds();
  sim::host().runFrames(60);
  EXPECT_NEAR(clockSeconds() - before, 1.0, 1e-6);
  // The stalled frame lasts 2.5 s in all, so 61 frames make 3.5 s: a clock that counted frames
  // would fail.
  sim::host().stallNextFrame(2.5);
  sim::host().runFrame();
  EXPECT_NEAR(clockSeconds() - before, 3.5, 1e-6);
}

TEST(Foreground, OnlyTheGamesOwnWindowCounts) {
  sim::resetHost();
  EXPECT_TRUE(gameIsForeground());
  sim::host().setFocus(sim::Host::Focus::otherProgram);
  EXPECT_FALSE(gameIsForeground());
  // No focused window at all is a case apart from another program having the focus.
  sim::host().setFocus(sim::Host::Focus::none);
  EXPECT_FALSE(gameIsForeground());
}

}  // namespace
}  // namespace qor
