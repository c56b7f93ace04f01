/*
 * Exports the current map as one piece of file work. exportCoordinates refuses while another work
 * is under way; otherwise it takes the snapshot and runs the work at once or hands it to the
 * worker, by the number of items. run leaves its outcome in written_, which finish turns into the
 * message.
 */
#include <memory>
#include <utility>

#include "base/log.h"
#include "storage/export.h"
#include "storage/file_work.h"
#include "storage/files.h"
#include "storage/map_file.h"

namespace qor {
namespace {

// The export of the map as it stood when asked, written as a save is.
class ExportWrite final : public FileWork {
 public:
  ExportWrite() : snapshot_(snapshotMap(mapDocument())) {
    name_ = mapDocument().mapName;
    path_ = mapsFolder() + toUtf16(name_) + u".txt";
    what = "exporting " + name_ + ".txt";
  }
  ~ExportWrite() override { recycleSnapshot(std::move(snapshot_)); }
  ExportWrite(const ExportWrite&) = delete;
  ExportWrite& operator=(const ExportWrite&) = delete;

  void run() override {
    std::string text = exportText(snapshot_, lines_, stop);
    // A stopped exportText returns an empty text, which must not replace an earlier export.
    written_ = !stop.load() && safeWrite(path_, text);
  }

  void finish() override {
    if (written_) {
      notify("exported coordinates to Maps\\%s.txt", name_.c_str());
    } else {
      notify("couldn't export coordinates to %s", toUtf8(path_).c_str());
    }
  }

  std::string progress() const override {
    // The + 1 keeps an empty map from dividing by zero: 200 lines of 200 show 99%.
    std::size_t percent = lines_.load(std::memory_order_relaxed) * 100 /
                          (snapshot_.items.size() + 1);
    return formatText("%s: %zu%%", what.c_str(), percent);
  }

  bool written() const { return written_; }

 private:
  MapSnapshot snapshot_;
  std::string name_;
  std::u16string path_;
  std::atomic<std::size_t> lines_{0};
  bool written_ = false;
};

}  // namespace

bool exportCoordinates() {
  if (fileWorkBusy()) {
    notifyFileWorkBusy();
    return false;
  }
  auto write = std::make_unique<ExportWrite>();
  if (mapDocument().items.size() > inFrameItems) {
    // True here means the work was accepted, not that the file was written.
    return startFileWork(std::move(write), clockSeconds());
  }
  runFileWorkHere(*write);
  return write->written();
}

}  // namespace qor
