#pragma once
// Slow work (model loads, task waits, map loads) runs as jobs on the job script, one at a time, in
// the order queued. A job may wait with scriptWait; the frames go on meanwhile, so a job re-checks
// what it depends on after each wait.
// A running job may take the jobs of its own group waiting right behind it and do their work
// together with its own (entity creations do, to keep many under way at once); a job of another
// group, or of none, is never overtaken.

#include <cstddef>
#include <optional>
#include <string>

#include "base/action.h"

namespace qor {

struct Job {
  std::string name;  // "create", "preview", "autoload"; "job" when the caller gives none
  Action action;
  // Jobs of one group (non-null) can be run together by a running job of that group; see
  // takeWaitingJob.
  const void* group = nullptr;
};

inline constexpr std::size_t jobQueueLimit = 4096;
// What the user is told when work is refused for want of room.
inline constexpr const char* queueFullText = "Too much queued, wait a moment";

// Appends the job and returns true; with 4096 jobs waiting it shows "Too much queued, wait a
// moment", destroys the action unrun and returns false. Never runs the job itself.
bool queueJob(const char* name, Action action, const void* group = nullptr);

// For a running job that does the work of many jobs at once: takes the first waiting job out of
// the queue when it belongs to `group` (non-null), none otherwise. So it never runs a job ahead of
// one queued before it.
std::optional<Job> takeWaitingJob(const void* group);

// Jobs waiting, not counting the one being run.
std::size_t jobsWaiting();

// Name of the job being run, empty when none.
const std::string& runningJobName();

// The job script: registered with the host, never returns once started. A second entry before a
// reset returns at once.
void jobScript();

// Drops every waiting job unrun and frees the one being run with all its action owns, as at load.
// Only once the job script is unregistered: a job it was running is never resumed.
void resetJobQueue();

}  // namespace qor
