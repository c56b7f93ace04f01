#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "child_process.h"

namespace qor::trials {
namespace {

std::string ownFolder() {
  std::error_code failed;
  return std::filesystem::read_symlink("/proc/self/exe", failed).parent_path().string();
}

}  // namespace

ChildProcess::~ChildProcess() { kill(); }

bool ChildProcess::start(const std::string& name, const std::vector<std::string>& arguments,
                         std::string& error) {
  std::string program = ownFolder() + "/" + name;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // Forks and execs without copying the test's pages first: its memory is large and written on
  // after every start, so a plain fork costs more than the trial's own work.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (failed != 0) {
    close(ends[0]);
    error = "posix_spawn " + program + ": " + std::strerror(failed);
    return false;
  }
  process_ = pid;
  output_ = ends[0];
  buffer_.clear();
  endedByItself_ = false;
  exitCode_ = 0;
  return true;
}

bool ChildProcess::fill() {
  char block[4096];
  for (;;) {
    ssize_t n = read(static_cast<int>(output_), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer_.append(block, static_cast<std::size_t>(n));
    return true;
  }
}

void ChildProcess::kill() {
  if (process_ < 0) return;
  auto pid = static_cast<pid_t>(process_);
  int status = 0;
  // Ended already: its exit is told apart from the kill's by waiting without blocking first.
  if (waitpid(pid, &status, WNOHANG) == pid) {
    endedByItself_ = true;
  } else {
    ::kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    endedByItself_ = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  process_ = -1;
  // Nobody else holds the write end: the output ends here.
  while (fill()) {
  }
  close(static_cast<int>(output_));
  output_ = -1;
}

void pauseFor(std::uint32_t microseconds) {
  timespec wait{static_cast<time_t>(microseconds / 1000000),
                static_cast<long>(microseconds % 1000000) * 1000};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace qor::trials
