#pragma once
// Work on the map's files too long for a frame (building a big map's text, its safe write with
// the flush, reading and parsing a big map) runs on a worker thread of its own, one at a time.
// The worker never calls the host: it owns its work object, which holds a snapshot of what it
// needs, and the script fibers see its outcome through an atomic flag that the frame polls.
//
// At unload the library entry sets the work's stop flag and waits for the worker's
// acknowledgment that it has left the plug-in's code, as for the raw mouse thread: the work
// gives up between its steps, and only a write or read already under way is finished, so a safe
// write leaves the old file or the whole new one.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace qor {

class FileWork {
 public:
  virtual ~FileWork() = default;
  // On the worker (or, for a small job, on the script): touches only the work itself and files.
  virtual void run() = 0;
  // On the script once run has returned: tells the user and changes the editor's state.
  virtual void finish() = 0;
  // What the status line says while it runs, as "saving yard.xml: 40%".
  virtual std::string progress() const = 0;

  std::string what;  // "saving yard.xml": what a refusal names
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
};

// Work too small to need the worker: a map of at most this many items or hides is written or
// read within the frame (well under a millisecond), so its outcome shows at once.
inline constexpr std::size_t inFrameItems = 1000;
// The same for a map file's size.
inline constexpr std::size_t inFrameBytes = 200 * 1000;

// Tells the user that `what` waits for the work under way.
void notifyFileWorkBusy();

// Starts the work on a worker thread. False, with the work dropped, when another one is under
// way or no thread could be made (then the work runs at once on the script instead and true).
bool startFileWork(std::unique_ptr<FileWork> work, double now);

// Runs the work here and now, run then finish: for work that fits in a frame.
void runFileWorkHere(FileWork& work);

// Whether a work is under way.
bool fileWorkBusy();

// Every frame: a work whose worker is done is finished here, on the script, at the earliest in
// the frame after the one that started it.
void fileWorkTick();

// The status line of a work under way for over a second; empty otherwise.
std::string fileWorkStatus(double now);

// At unload and in tests: stops a work under way, waits for its worker to leave the plug-in's
// code and drops it unfinished.
void resetFileWork();

}  // namespace qor
