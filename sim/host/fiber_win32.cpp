#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host/fiber.h"

namespace sim {

struct Fiber::Impl {
  std::function<void()> body;
  void* fiber = nullptr;
  void* caller = nullptr;
  bool done = false;
  Fiber* owner = nullptr;
};

namespace {

thread_local Fiber::Impl* running = nullptr;

void WINAPI start(void* parameter) {
  auto* impl = static_cast<Fiber::Impl*>(parameter);
  impl->body();
  impl->done = true;
  running = nullptr;
  SwitchToFiber(impl->caller);  // never resumed again
}

// The host's thread must itself be a fiber before it can switch to one; it converts once, or
// keeps the fiber it already is when its program converted it first.
// GCC 12 takes the TEB read inside GetCurrentFiber for an access past a zero-length array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void* mainFiber() {
  thread_local void* self = nullptr;
  if (!self) {
    self = IsThreadAFiber() ? GetCurrentFiber() : ConvertThreadToFiber(nullptr);
    if (!self) {
      std::fprintf(stderr, "qor-sim: ConvertThreadToFiber failed (%lu)\n", GetLastError());
      std::abort();
    }
  }
  return self;
}
#pragma GCC diagnostic pop

}  // namespace

Fiber::Fiber(std::function<void()> body, std::size_t stackBytes) : impl_(std::make_unique<Impl>()) {
  impl_->body = std::move(body);
  impl_->owner = this;
  // The size is reserved, not committed: pages are taken as the stack grows, as on Linux.
  impl_->fiber = CreateFiberEx(0, stackBytes, 0, start, impl_.get());
  if (!impl_->fiber) {
    std::fprintf(stderr, "qor-sim: CreateFiberEx failed (%lu)\n", GetLastError());
    std::abort();
  }
}

Fiber::~Fiber() {
  if (impl_->fiber) DeleteFiber(impl_->fiber);
}

void Fiber::resume() {
  if (impl_->done || running) return;
  impl_->caller = mainFiber();
  running = impl_.get();
  SwitchToFiber(impl_->fiber);
  running = nullptr;
}

bool Fiber::finished() const { return impl_->done; }

void Fiber::yield() {
  Impl* impl = running;
  if (!impl) return;
  running = nullptr;
  SwitchToFiber(impl->caller);
  running = impl;
}

Fiber* Fiber::current() { return running ? running->owner : nullptr; }

}  // namespace sim
