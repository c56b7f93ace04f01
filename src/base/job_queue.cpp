#include "base/job_queue.h"

#include <deque>
#include <utility>

#include "base/log.h"
#include "platform/host.h"

namespace qor {
namespace {

// From load to unload; jobs still waiting then never run. Only the two script fibers touch it, and
// neither queueJob nor the take-and-remove step waits, so it needs no lock.
struct JobQueueState {
  std::deque<Job> waiting;
  std::string running;
  bool started = false;
};
JobQueueState state;

}  // namespace

bool queueJob(const char* name, Action action, const void* group) {
  if (state.waiting.size() >= jobQueueLimit) {
    notify("Too much queued, wait a moment");
    return false;
  }
  state.waiting.push_back(Job{name ? name : "job", std::move(action), group});
  return true;
}

std::optional<Job> takeWaitingJob(const void* group) {
  if (!group || state.waiting.empty() || state.waiting.front().group != group) return std::nullopt;
  Job job = std::move(state.waiting.front());
  state.waiting.pop_front();
  return job;
}

std::size_t jobsWaiting() { return state.waiting.size(); }

const std::string& runningJobName() { return state.running; }

void resetJobQueue() { state = JobQueueState{}; }

void jobScript() {
  if (state.started) return;
  state.started = true;
  for (;;) {
    if (!state.waiting.empty()) {
      Job job = std::move(state.waiting.front());
      state.waiting.pop_front();
      state.running = job.name;
      job.action();
      state.running.clear();
    }
    scriptWait(0);
  }
}

}  // namespace qor
