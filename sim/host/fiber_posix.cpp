/*
 * Runs each fiber on its own mapped stack and moves between stacks with swapcontext. resume()
 * saves the host's context in caller and enters the fiber; yield() saves the fiber's context and
 * goes back. When the body returns, trampoline() marks the fiber done and jumps to caller for
 * good. The thread-local running pointer is null whenever the host has control, which is how
 * nested resumes and stray yields are recognised. In sanitizer builds each switch is announced
 * before it is made.
 */
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/fiber.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define SIM_ASAN 1
#else
#define SIM_ASAN 0
#endif

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define SIM_TSAN 1
#else
#define SIM_TSAN 0
#endif

namespace sim {

struct Fiber::Impl {
  std::function<void()> body;
  ucontext_t context{};
  ucontext_t caller{};
  void* mapping = nullptr;
  std::size_t mappingBytes = 0;
  void* stack = nullptr;
  std::size_t stackBytes = 0;
  bool done = false;
  Fiber* owner = nullptr;
  // AddressSanitizer must be told about every stack switch, or it reports false stack errors.
  void* fakeStack = nullptr;
  const void* callerStack = nullptr;
  std::size_t callerStackBytes = 0;
  // So must the thread sanitizer, or it takes the fiber's stack for the caller's and reports
  // races that the switches order.
  void* tsanFiber = nullptr;
  void* tsanCaller = nullptr;
};

namespace {

thread_local Fiber::Impl* running = nullptr;

void startSwitch([[maybe_unused]] void** save, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] std::size_t size) {
#if SIM_ASAN
  __sanitizer_start_switch_fiber(save, bottom, size);
#endif
}

void finishSwitch([[maybe_unused]] void* save, [[maybe_unused]] const void** bottom,
                  [[maybe_unused]] std::size_t* size) {
#if SIM_ASAN
  __sanitizer_finish_switch_fiber(save, bottom, size);
#endif
}

// Tells the thread sanitizer which fiber runs next; each switch orders what came before it.
void tsanSwitch([[maybe_unused]] void* to) {
#if SIM_TSAN
  __tsan_switch_to_fiber(to, 0);
#endif
}

// makecontext passes its arguments as ints, so the Impl pointer comes in two halves:
// 0x00007f1234567890 arrives as 0x7f12 and 0x34567890.
void trampoline(unsigned int high, unsigned int low) {
  auto* impl = reinterpret_cast<Fiber::Impl*>((static_cast<std::uintptr_t>(high) << 32) | low);
  // First arrival on this stack, so there is no fake stack to restore; the call records the host
  // stack's bounds for the switch back.
  finishSwitch(nullptr, &impl->callerStack, &impl->callerStackBytes);
  impl->body();
  impl->done = true;
  running = nullptr;
  // Leaving for good: no fake stack to keep.
  startSwitch(nullptr, impl->callerStack, impl->callerStackBytes);
  tsanSwitch(impl->tsanCaller);
  // Must not fall through: uc_link is null, so returning from here would end the thread.
  setcontext(&impl->caller);
}

}  // namespace

Fiber::Fiber(std::function<void()> body, std::size_t stackBytes) : impl_(std::make_unique<Impl>()) {
  impl_->body = std::move(body);
  impl_->owner = this;
  auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192 and 4096 stays as it is.
  std::size_t rounded = (stackBytes + page - 1) / page * page;
  // One guard page below the stack, so an overflow faults instead of corrupting memory.
  impl_->mappingBytes = rounded + page;
  impl_->mapping = mmap(nullptr, impl_->mappingBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (impl_->mapping == MAP_FAILED) {
    std::perror("qor-sim: fiber stack");
    std::abort();
  }
  mprotect(impl_->mapping, page, PROT_NONE);
  impl_->stack = static_cast<char*>(impl_->mapping) + page;
  impl_->stackBytes = rounded;
  // makecontext only alters a context that getcontext has already filled in.
  getcontext(&impl_->context);
  impl_->context.uc_stack.ss_sp = impl_->stack;
  impl_->context.uc_stack.ss_size = impl_->stackBytes;
  impl_->context.uc_link = nullptr;
  auto address = reinterpret_cast<std::uintptr_t>(impl_.get());
  makecontext(&impl_->context, reinterpret_cast<void (*)()>(trampoline), 2,
              static_cast<unsigned int>(address >> 32), static_cast<unsigned int>(address));
#if SIM_TSAN
  impl_->tsanFiber = __tsan_create_fiber(0);
#endif
}

// Unmapping the stack drops a suspended body's frames without unwinding them, so destructors of
// its locals do not run.
Fiber::~Fiber() {
#if SIM_TSAN
  __tsan_destroy_fiber(impl_->tsanFiber);
#endif
  if (impl_->mapping) munmap(impl_->mapping, impl_->mappingBytes);
}

void Fiber::resume() {
  // Fibers do not nest: a resume from inside one is ignored, as is resuming a finished one.
  if (impl_->done || running) return;
  running = impl_.get();
  void* fake = nullptr;
  startSwitch(&fake, impl_->stack, impl_->stackBytes);
#if SIM_TSAN
  impl_->tsanCaller = __tsan_get_current_fiber();
#endif
  tsanSwitch(impl_->tsanFiber);
  swapcontext(&impl_->caller, &impl_->context);
  finishSwitch(fake, nullptr, nullptr);
  running = nullptr;
}

bool Fiber::finished() const { return impl_->done; }

void Fiber::yield() {
  Impl* impl = running;
  if (!impl) return;
  running = nullptr;
  startSwitch(&impl->fakeStack, impl->callerStack, impl->callerStackBytes);
  tsanSwitch(impl->tsanCaller);
  swapcontext(&impl->context, &impl->caller);
  // The host's stack bounds are taken afresh, since the next resume() may have come from another
  // stack.
  finishSwitch(impl->fakeStack, &impl->callerStack, &impl->callerStackBytes);
  running = impl;
}

Fiber* Fiber::current() { return running ? running->owner : nullptr; }

}  // namespace sim
