#include "storage/file_work.h"

#include <cstdint>

#include "base/log.h"
#include "platform/os.h"

namespace qor {
namespace {

// From load to unload: the one work under way and its thread.
struct FileWorkState {
  std::unique_ptr<FileWork> work;
  void* thread = nullptr;
  double startedAt = 0;
  std::uint64_t startedTick = 0;
};
FileWorkState state;
// Ticks since load: a work is finished no sooner than the tick after the one of its frame, so
// the frame that starts it always sees it under way, however fast the worker is.
std::uint64_t ticks = 0;

// The worker's body takes no argument: the work is handed over here before its thread starts.
std::atomic<FileWork*> handedOver{nullptr};

void workerBody() {
  FileWork* work = handedOver.exchange(nullptr);
  if (!work) return;
  work->run();
  work->done.store(true, std::memory_order_release);
}

// Long enough for any one write or read to end; past it the work is left to its thread.
constexpr std::uint32_t unloadWaitMs = 60000;

}  // namespace

bool startFileWork(std::unique_ptr<FileWork> work, double now) {
  if (state.work) return false;
  handedOver.store(work.get());
  std::uint32_t id = 0;
  void* thread = os::startThread(workerBody, id);
  if (!thread) {
    handedOver.store(nullptr);
    runFileWorkHere(*work);
    return true;
  }
  state.work = std::move(work);
  state.thread = thread;
  state.startedAt = now;
  state.startedTick = ticks;
  return true;
}

void runFileWorkHere(FileWork& work) {
  work.run();
  work.done.store(true);
  work.finish();
}

bool fileWorkBusy() { return state.work != nullptr; }

void notifyFileWorkBusy() {
  if (state.work) notify("still %s: try again once it is done", state.work->what.c_str());
}

void fileWorkTick() {
  ++ticks;
  if (!state.work || ticks <= state.startedTick + 1) return;
  if (!state.work->done.load(std::memory_order_acquire)) return;
  // Done but not yet out of the plug-in's code: the next frame sees it gone.
  if (!os::waitThread(state.thread, 0)) return;
  os::closeThread(state.thread);
  std::unique_ptr<FileWork> work = std::move(state.work);
  state = FileWorkState{};
  work->finish();
}

std::string fileWorkStatus(double now) {
  if (!state.work || now - state.startedAt < 1.0) return {};
  return state.work->progress();
}

void resetFileWork() {
  if (state.work) {
    state.work->stop.store(true);
    if (!os::waitThread(state.thread, unloadWaitMs)) {
      // Still in a write: the thread keeps its work, which it alone then reads.
      (void)state.work.release();
    }
    os::closeThread(state.thread);
  }
  state = FileWorkState{};
  ticks = 0;
}

}  // namespace qor
