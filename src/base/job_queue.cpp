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
  // The job being run lives here, not on the job script's stack: a job waiting when the plug-in
  // unloads is never resumed, so its stack never unwinds, and the reset must free what it owns.
  Job current;
  bool started = false;
};
JobQueueState state;

}  // namespace

bool queueJob(const char* name, Action action, const void* group) {
  if (state.waiting.size() >= jobQueueLimit) {
    notify("%s", queueFullText);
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

const std::string& runningJobName() { return state.current.name; }

void resetJobQueue() { state = JobQueueState{}; }

void jobScript() {
  if (state.started) return;
  state.started = true;
  for (;;) {
    if (!state.waiting.empty()) {
      state.current = std::move(state.waiting.front());
      state.waiting.pop_front();
      state.current.action();
      state.current = Job{};  // what the action owned goes now, as with a job of its own
    }
    scriptWait(0);
  }
}

}  // namespace qor
