#pragma once
// A child program of the tests' own, started beside the test's executable in the current folder,
// read through its standard output and killed at once: SIGKILL on Linux, TerminateProcess on
// Windows. One implementation per system.

#include <cstdint>
#include <string>
#include <vector>

namespace qor::trials {

class ChildProcess {
 public:
  ChildProcess() = default;
  // A child still running is killed.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program file `name` from the folder of the running executable with `arguments`.
  // False, with the reason in `error`, when it can't be started.
  bool start(const std::string& name, const std::vector<std::string>& arguments,
             std::string& error);

  // The next whole line the child writes, without its line break (a carriage return before it
  // dropped too). False when the child ended before it wrote one.
  bool readLine(std::string& line);

  // Kills the child if it is still running and waits until it has ended. Then rest() holds what
  // it wrote that readLine didn't hand out, a line cut by the kill included.
  void kill();

  const std::string& rest() const { return buffer_; }
  // Whether it ended before the kill came, and then its exit code.
  bool endedByItself() const { return endedByItself_; }
  int exitCode() const { return exitCode_; }

 private:
  bool fill();  // more of the output into buffer_; false at its end

  std::intptr_t process_ = -1;  // a process id or a process handle; -1 when none
  std::intptr_t output_ = -1;   // the reading end of the child's standard output
  std::string buffer_;
  bool endedByItself_ = false;
  int exitCode_ = 0;
};

// Waits about `microseconds`, as finely as the system can.
void pauseFor(std::uint32_t microseconds);

}  // namespace qor::trials
