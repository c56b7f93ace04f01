#pragma once
// Cooperative fibers for the host's scripts: ucontext on Linux, Windows fibers on Windows. The host
// resumes a fiber from its own (main) context; the fiber runs until it yields or its body returns.

#include <cstddef>
#include <functional>
#include <memory>

namespace sim {

class Fiber {
 public:
  Fiber(std::function<void()> body, std::size_t stackBytes);
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // Runs the fiber until it yields or finishes. Called from outside any fiber.
  void resume();
  bool finished() const;

  // From inside a running fiber: back to whoever resumed it.
  static void yield();
  // The fiber running now, or null outside fibers.
  static Fiber* current();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
