// The raw mouse thread's services on Linux: real threads with message queues of their own, as
// Windows gives each thread, and windows that are records of this layer. Raw input itself comes
// from the simulated host, which keeps the process's registrations and hands records to the
// registered window through the port this layer gives it.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/os.h"
#include "platform/posix/sim_hooks.h"

namespace os {
namespace {

constexpr std::uint32_t rawInputMessage = 0x00FF;
constexpr std::uint32_t callNotImplemented = 120;

const QorSimHooks* hooks() {
  static const QorSimHooks* table = findSimHooks();
  return table;
}

struct Message {
  std::uint32_t id = 0;
  void* window = nullptr;
  QorRawMouse record{};
};

struct Window {
  RawMouseHandler handler;
  std::uint32_t owner;  // the thread that made it, whose queue gets its messages
};

struct ThreadRecord {
  std::thread thread;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
};

// Shared by every thread of the layer. Never destroyed: a thread that outlives its wait at unload
// may still reach it while the process's statics go away.
struct Layer {
  std::mutex lock;
  std::condition_variable changed;  // a message queued, or `pending` went down
  std::map<std::uint32_t, std::deque<Message>> queues;
  std::set<void*> windows;
  std::uint32_t lastThreadId = 0x4000;
  int threads = 0;  // running; the host holds the port while there are any
  // Threads not yet waiting for their first message, plus messages queued or being handled.
  int pending = 0;
};
Layer& layer() {
  static Layer* shared = new Layer;
  return *shared;
}

thread_local std::uint32_t ownThreadId = 0;
// This thread's start, or the message it took last, is still being handled.
thread_local bool working = false;

std::uint32_t threadIdLocked(Layer& l) {
  if (ownThreadId == 0) ownThreadId = ++l.lastThreadId;
  return ownThreadId;
}

void doneWorkingLocked(Layer& l) {
  if (!working) return;
  working = false;
  --l.pending;
  l.changed.notify_all();
}

void settle() {
  Layer& l = layer();
  std::unique_lock guard(l.lock);
  // Bounded, so that a thread stuck in its handler can't hang the host for good.
  l.changed.wait_for(guard, std::chrono::seconds(5), [&l] { return l.pending == 0; });
}

void deliver(void* window, const QorRawMouse* record) {
  Layer& l = layer();
  {
    std::lock_guard guard(l.lock);
    if (!record || l.windows.count(window) == 0) return;
    auto owner = l.queues.find(static_cast<Window*>(window)->owner);
    if (owner == l.queues.end()) return;
    owner->second.push_back(Message{rawInputMessage, window, *record});
    ++l.pending;
    l.changed.notify_all();
  }
  settle();
}

const QorRawInputPort port = {deliver, settle};

}  // namespace

void* startThread(ThreadBody body, std::uint32_t& threadId) {
  Layer& l = layer();
  auto record = std::make_shared<ThreadRecord>();
  std::uint32_t id = 0;
  {
    std::lock_guard guard(l.lock);
    id = ++l.lastThreadId;
    ++l.pending;
    ++l.threads;
  }
  // Before the thread runs, so the host waits for its start as for everything it does.
  if (const QorSimHooks* h = hooks()) h->setRawInputPort(&port);
  try {
    record->thread = std::thread([record, body, id] {
      ownThreadId = id;
      working = true;
      body();
      bool last = false;
      {
        Layer& shared = layer();
        std::lock_guard guard(shared.lock);
        // Messages left for a thread that ended are dropped, as Windows drops them.
        if (auto queue = shared.queues.find(id); queue != shared.queues.end()) {
          shared.pending -= static_cast<int>(queue->second.size());
          shared.queues.erase(queue);
          shared.changed.notify_all();
        }
        doneWorkingLocked(shared);
        last = --shared.threads == 0;
      }
      // The plug-in may be unloaded once its threads are gone: the host lets go of the port.
      if (const QorSimHooks* h = hooks(); h && last) h->setRawInputPort(nullptr);
      std::lock_guard guard(record->lock);
      record->done = true;
      record->ended.notify_all();
    });
  } catch (const std::system_error&) {
    std::lock_guard guard(l.lock);
    --l.pending;
    --l.threads;
    l.changed.notify_all();
    return nullptr;
  }
  threadId = id;
  return new std::shared_ptr<ThreadRecord>(std::move(record));
}

bool waitThread(void* thread, std::uint32_t milliseconds) {
  ThreadRecord& record = **static_cast<std::shared_ptr<ThreadRecord>*>(thread);
  {
    std::unique_lock guard(record.lock);
    if (!record.ended.wait_for(guard, std::chrono::milliseconds(milliseconds),
                               [&record] { return record.done; })) {
      return false;
    }
  }
  // What is left of the thread's function runs in the library too: the join waits that out.
  if (record.thread.joinable()) record.thread.join();
  return true;
}

void closeThread(void* thread) {
  auto* handle = static_cast<std::shared_ptr<ThreadRecord>*>(thread);
  ThreadRecord& record = **handle;
  bool done = false;
  {
    std::lock_guard guard(record.lock);
    done = record.done;
  }
  // A thread still running keeps its own reference to the record and ends on its own.
  if (record.thread.joinable()) {
    if (done) {
      record.thread.join();
    } else {
      record.thread.detach();
    }
  }
  delete handle;
}

void createMessageQueue() {
  Layer& l = layer();
  std::lock_guard guard(l.lock);
  l.queues.try_emplace(threadIdLocked(l));
}

bool postThreadMessage(std::uint32_t threadId, std::uint32_t message) {
  Layer& l = layer();
  std::lock_guard guard(l.lock);
  auto queue = l.queues.find(threadId);
  if (queue == l.queues.end()) return false;
  queue->second.push_back(Message{message, nullptr, {}});
  ++l.pending;
  l.changed.notify_all();
  return true;
}

int nextMessage(std::uint32_t& threadMessage) {
  Layer& l = layer();
  std::unique_lock guard(l.lock);
  doneWorkingLocked(l);
  std::deque<Message>& queue = l.queues[threadIdLocked(l)];
  l.changed.wait(guard, [&queue] { return !queue.empty(); });
  Message message = queue.front();
  queue.pop_front();
  working = true;
  threadMessage = 0;
  if (message.id == quitMessage && !message.window) return 0;
  if (message.window) {
    RawMouseHandler handler = nullptr;
    if (l.windows.count(message.window) != 0) handler = static_cast<Window*>(message.window)->handler;
    guard.unlock();
    if (handler && message.id == rawInputMessage) {
      const QorRawMouse& r = message.record;
      handler(RawMouse{r.flags, r.buttonFlags, r.buttonData, r.lastX, r.lastY});
    }
    return 1;
  }
  threadMessage = message.id;
  return 1;
}

void* createRawMouseWindow(RawMouseHandler handler, std::uint32_t& error) {
  Layer& l = layer();
  error = 0;
  void* made = nullptr;
  {
    std::lock_guard guard(l.lock);
    auto* window = new Window{handler, threadIdLocked(l)};
    made = window;
    l.windows.insert(made);
  }
  return made;
}

void destroyRawMouseWindow(void* window) {
  Layer& l = layer();
  std::lock_guard guard(l.lock);
  if (l.windows.erase(window) == 0) return;
  delete static_cast<Window*>(window);
}

bool registeredRawInputDevices(std::vector<RawInputDevice>& devices) {
  devices.clear();
  const QorSimHooks* h = hooks();
  if (!h) return true;
  std::uint32_t count = 0;
  if (h->registeredRawInputDevices(nullptr, &count) != 0) return false;
  if (count == 0) return true;
  std::vector<QorRawInputDevice> records(count);
  int got = h->registeredRawInputDevices(records.data(), &count);
  if (got < 0) return false;
  for (int i = 0; i < got; ++i) {
    const QorRawInputDevice& r = records[static_cast<std::size_t>(i)];
    devices.push_back(RawInputDevice{r.usagePage, r.usage, r.flags, r.target});
  }
  return true;
}

bool registerRawInputDevice(const RawInputDevice& device, std::uint32_t& error) {
  const QorSimHooks* h = hooks();
  if (!h) {
    error = callNotImplemented;
    return false;
  }
  QorRawInputDevice record{device.usagePage, device.usage, device.flags, device.target};
  error = 0;
  return h->registerRawInputDevice(&record, &error) != 0;
}

}  // namespace os
