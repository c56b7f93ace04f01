#pragma once
// The host's notifications as the game shows them: each for a few seconds from the frame it came
// in, newest last, a few at most at once, the oldest going first to make room.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace qor::sandbox {

struct ShownNotice {
  std::string text;
  float opacity = 1;  // 1 until the last frames, then down towards 0
};

class NoticeFeed {
 public:
  static constexpr std::uint64_t shownFrames = 5 * 60;
  static constexpr std::uint64_t fadeFrames = 20;
  static constexpr std::size_t mostShown = 4;

  // `frame` is the host's count of finished frames when the notification came.
  void add(std::string text, std::uint64_t frame);
  // What the screen shows after `frame` frames have finished, oldest first.
  std::vector<ShownNotice> shown(std::uint64_t frame) const;

 private:
  struct Entry {
    std::string text;
    std::uint64_t frame;
  };
  std::deque<Entry> entries_;
};

// The hint that says which key opens the editor: from the first frame until the editor is first
// open, and for at most `shownFrames`.
class EditorHint {
 public:
  static constexpr int shownFrames = 10 * 60;

  explicit EditorHint(std::string key) : key_(std::move(key)) {}
  // After each frame of the window, whether the editor held the game's input in it.
  void afterFrame(bool editorOpen);
  // "" once it no longer shows.
  std::string text() const;

 private:
  std::string key_;
  int frames_ = 0;
  bool done_ = false;
};

// The editor key settings.ini sets, read as the editor reads it: "editor_key=F5" lines (case
// counts in the key, not in the value, blanks around either), the last valid one winning, UTF-8
// or UTF-16 with its byte order mark; F1 for a file that sets none.
std::string editorKeyOf(const std::string& settingsFile);

}  // namespace qor::sandbox
