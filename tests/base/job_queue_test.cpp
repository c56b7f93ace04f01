#include "base/job_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "../app/plugin_fixture.h"
#include "host/host.h"
#include "platform/host.h"

namespace qor {
namespace {

int moduleToken;  // stands in for the plug-in's module handle

// The job script on a host fiber, as the plug-in registers it.
class JobQueueTest : public testing::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    scriptRegister(&moduleToken, jobScript);
  }
  void TearDown() override {
    scriptUnregister(&moduleToken);
    PluginTest::TearDown();
  }
};

TEST_F(JobQueueTest, RefusesTheJobPastTheLimitAndDestroysItUnrun) {
  for (std::size_t i = 0; i < jobQueueLimit; ++i) ASSERT_TRUE(queueJob("create", [] {}));
  auto owned = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owned;
  bool ran = false;
  EXPECT_FALSE(queueJob("create", [owned = std::move(owned), &ran] { ran = *owned == 7; }));
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(ran);
  EXPECT_EQ(jobsWaiting(), jobQueueLimit);
  ASSERT_EQ(sim::host().notifications().size(), 1u);
  EXPECT_EQ(sim::host().notifications()[0], "QOR Map Editor: Too much queued, wait a moment");
  // The job being run no longer counts: one frame later there is room again.
  sim::host().runFrame();
  EXPECT_EQ(jobsWaiting(), jobQueueLimit - 1);
  EXPECT_TRUE(queueJob("create", [] {}));
}

TEST_F(JobQueueTest, StartsOneJobPerFrameInTheOrderQueued) {
  std::vector<std::pair<int, std::uint64_t>> started;
  for (int i = 0; i < 3; ++i) {
    queueJob("job", [i, &started] { started.emplace_back(i, sim::host().frameNumber()); });
  }
  EXPECT_TRUE(started.empty());  // nothing runs inside queueJob
  sim::host().runFrames(5);
  ASSERT_EQ(started.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(started[i].first, static_cast<int>(i));
  EXPECT_EQ(started[1].second, started[0].second + 1);
  EXPECT_EQ(started[2].second, started[1].second + 1);
}

int framesSeen = 0;

// Stands in for the main script: counts the frames that run while a job waits.
void countingScript() {
  for (;;) {
    ++framesSeen;
    scriptWait(0);
  }
}

TEST_F(JobQueueTest, AWaitingJobDelaysTheJobsBehindItWhileFramesGoOn) {
  int otherToken;
  scriptRegister(&otherToken, countingScript);
  std::uint64_t firstStart = 0, secondStart = 0;
  queueJob("create", [&firstStart] {
    firstStart = sim::host().frameNumber();
    for (int i = 0; i < 300; ++i) scriptWait(0);
  });
  queueJob("create", [&secondStart] { secondStart = sim::host().frameNumber(); });
  sim::host().runFrames(310);
  EXPECT_GE(secondStart, firstStart + 300);
  EXPECT_EQ(framesSeen, 310);
  scriptUnregister(&otherToken);
}

TEST_F(JobQueueTest, AJobWithoutANameIsCalledJob) {
  std::string seen;
  queueJob(nullptr, [&seen] { seen = runningJobName(); });
  sim::host().runFrame();
  EXPECT_EQ(seen, "job");
  EXPECT_EQ(runningJobName(), "");
}

// A job takes the waiting jobs of its group only from the front, so it never runs one ahead of a
// job queued before it; jobs of no group are never taken.
TEST_F(JobQueueTest, AJobTakesOnlyItsGroupsJobsFromTheFront) {
  int group = 0, other = 0;
  std::vector<int> ran;
  queueJob("a", [&] {
    while (std::optional<Job> next = takeWaitingJob(&group)) next->action();
    ran.push_back(1);
  }, &group);
  queueJob("b", [&] { ran.push_back(2); }, &group);
  queueJob("c", [&] { ran.push_back(3); }, &other);
  queueJob("d", [&] { ran.push_back(4); }, &group);
  queueJob(nullptr, [&] { ran.push_back(5); });
  EXPECT_FALSE(takeWaitingJob(nullptr)) << "a job of no group";
  EXPECT_FALSE(takeWaitingJob(&other)) << "behind the job in front";
  sim::host().runFrames(12);
  EXPECT_EQ(ran, (std::vector<int>{2, 1, 3, 4, 5}));
  EXPECT_EQ(jobsWaiting(), 0u);
}

// Guards against a running job kept on the job script's stack, which never unwinds once the
// script is unregistered (the plug-in unloads): the reset must free it with the waiting ones, and
// a job script registered again runs jobs afresh.
TEST_F(JobQueueTest, TheResetFreesTheJobBeingRunAndTheWaitingOnes) {
  auto running = std::make_shared<int>(1), waiting = std::make_shared<int>(2);
  std::weak_ptr<int> runningWatch = running, waitingWatch = waiting;
  queueJob("create", [owned = std::move(running)] {
    for (;;) scriptWait(0);
  });
  queueJob("create", [owned = std::move(waiting)] {});
  sim::host().runFrames(3);
  ASSERT_EQ(runningJobName(), "create");
  scriptUnregister(&moduleToken);
  resetJobQueue();
  EXPECT_TRUE(runningWatch.expired()) << "the job being run";
  EXPECT_TRUE(waitingWatch.expired()) << "the job waiting";
  EXPECT_EQ(runningJobName(), "");
  EXPECT_EQ(jobsWaiting(), 0u);

  scriptRegister(&moduleToken, jobScript);
  bool ran = false;
  queueJob("job", [&ran] { ran = true; });
  sim::host().runFrames(2);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace qor
