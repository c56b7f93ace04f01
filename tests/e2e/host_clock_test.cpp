// The Windows host's clock is the real performance counter: frames are paced to 60 a second by
// waiting, and a stall is slept through, so the plug-in measures what the host says.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "host/host.h"
#include "host/platform.h"

namespace {

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// User and kernel time of the whole process, in seconds.
double cpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Frames that don't wait run thousands a second; frames that spin for their wait burn a core.
TEST(WindowsHostClock, PacesFramesToSixtyASecondWithoutBurningACore) {
  sim::resetHost();
  sim::host().runFrame();
  double wallBefore = wallSeconds(), cpuBefore = cpuSeconds();
  double hostBefore = sim::host().clockSeconds();
  sim::host().runFrames(60);
  double wall = wallSeconds() - wallBefore, cpu = cpuSeconds() - cpuBefore;
  double host = sim::host().clockSeconds() - hostBefore;
  EXPECT_NEAR(host, 1.0, 0.05);
  EXPECT_NEAR(wall, host, 0.01);
  EXPECT_LT(cpu, 0.5 * wall) << "the wait keeps a core busy";
}

// The host's clock moves by exactly the stall, and the frame lasts that long for real, give or take
// a late wake-up; the next frame is a sixtieth again on both.
TEST(WindowsHostClock, AStallIsSleptThroughAndTheNextFrameIsOrdinaryAgain) {
  const double stalls[] = {0.25, 0.0, 1.0 / 120};
  const double jitter = sim::frameJitterSeconds();
  for (double stall : stalls) {
    sim::resetHost();
    sim::host().runFrame();
    double host = sim::host().clockSeconds(), wall = wallSeconds();
    sim::host().stallNextFrame(stall);
    sim::host().runFrame();
    EXPECT_NEAR(sim::host().clockSeconds() - host, stall, 1e-6) << stall;
    EXPECT_NEAR(wallSeconds() - wall, stall, jitter) << stall;
    host = sim::host().clockSeconds();
    wall = wallSeconds();
    sim::host().runFrame();
    EXPECT_NEAR(sim::host().clockSeconds() - host, 1.0 / 60, 1e-6) << stall;
    EXPECT_NEAR(wallSeconds() - wall, 1.0 / 60, jitter) << stall;
  }
}

// A late frame is made up by the next, not passed on to every frame after it.
TEST(WindowsHostClock, ALateFrameDoesNotDelayTheSchedule) {
  sim::resetHost();
  sim::host().runFrame();
  double wall = wallSeconds();
  Sleep(30);  // the game outran its frame by most of another
  sim::host().runFrames(59);
  EXPECT_NEAR(wallSeconds() - wall, 59.0 / 60, sim::frameJitterSeconds());
}

}  // namespace
