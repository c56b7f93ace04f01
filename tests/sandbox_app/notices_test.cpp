// What the sandbox shows of the host's notifications and when, the editor key hint, and the key
// it reads from settings.ini.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notices.h"
#include "storage/files.h"
#include "storage/settings.h"

namespace qor::sandbox {
namespace {

std::vector<std::string> texts(const NoticeFeed& feed, std::uint64_t frame) {
  std::vector<std::string> out;
  for (const ShownNotice& n : feed.shown(frame)) out.push_back(n.text);
  return out;
}

using Texts = std::vector<std::string>;

// A notice added at frame f is on show up to and including f + shownFrames: "first", added at 100,
// is still there at 100 + life and gone at 101 + life, while "second" outlasts it by 60 frames.
// Frame 99 shows nothing, though both are already in the feed.
TEST(SandboxNotices, EachShowsForItsFramesNewestLast) {
  NoticeFeed feed;
  const std::uint64_t life = NoticeFeed::shownFrames;
  feed.add("first", 100);
  feed.add("second", 160);
  struct Case {
    std::uint64_t frame;
    Texts shown;
  } cases[] = {
      {99, {}},
      {101, {"first"}},
      {161, {"first", "second"}},
      {100 + life, {"first", "second"}},  // its last frame
      {101 + life, {"second"}},
      {160 + life, {"second"}},
      {161 + life, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(feed, c.frame), c.shown) << "frame " << c.frame;
}

// Added at frame 0, so the frame number is the notice's age. Opacity holds at 1 up to age life -
// fade, then falls with each frame but is still above 0 at age life.
TEST(SandboxNotices, FadeOnlyInTheirLastFrames) {
  NoticeFeed feed;
  feed.add("it", 0);
  const std::uint64_t life = NoticeFeed::shownFrames, fade = NoticeFeed::fadeFrames;
  EXPECT_EQ(feed.shown(1)[0].opacity, 1.0f);
  EXPECT_EQ(feed.shown(life - fade)[0].opacity, 1.0f);
  float previous = 1;
  for (std::uint64_t frame = life - fade + 1; frame <= life; ++frame) {
    float opacity = feed.shown(frame)[0].opacity;
    EXPECT_LT(opacity, previous) << "frame " << frame;
    EXPECT_GT(opacity, 0.0f) << "frame " << frame;
    previous = opacity;
  }
}

TEST(SandboxNotices, TheOldestGoFirstToMakeRoom) {
  NoticeFeed feed;
  Texts all;
  // Runs to mostShown inclusive, one notice more than fits, so n0 is pushed out. The last add, at
  // 10 + mostShown, has to come before the read at frame 20.
  for (std::size_t i = 0; i <= NoticeFeed::mostShown; ++i) {
    all.push_back("n" + std::to_string(i));
    feed.add(all.back(), 10 + i);
  }
  Texts shown = texts(feed, 20);
  ASSERT_EQ(shown.size(), NoticeFeed::mostShown);
  EXPECT_EQ(shown, Texts(all.begin() + 1, all.end()));
  // One gone by its time makes room without pushing out another.
  NoticeFeed timed;
  timed.add("old", 0);
  // Together with "old" these fill the feed. By shownFrames + 5 "old" has run out, so "new" takes
  // its place and the kept ones all stay. The read at shownFrames + 6 must not fall before 200, or
  // the kept ones wouldn't be on show yet.
  for (std::size_t i = 1; i < NoticeFeed::mostShown; ++i) timed.add("kept", 200);
  timed.add("new", NoticeFeed::shownFrames + 5);
  Texts after = texts(timed, NoticeFeed::shownFrames + 6);
  EXPECT_EQ(after.size(), NoticeFeed::mostShown);
  EXPECT_EQ(after.back(), "new");
  EXPECT_NE(after.front(), "old");
}

TEST(SandboxHint, ShowsUntilTheEditorFirstOpensOrItsTimeIsUp) {
  EditorHint opened("F5");
  opened.afterFrame(false);
  EXPECT_EQ(opened.text(), "Press F5 to open the map editor");
  opened.afterFrame(true);
  EXPECT_EQ(opened.text(), "");
  opened.afterFrame(false);  // closed again: it stays gone
  EXPECT_EQ(opened.text(), "");

  EditorHint ignored("F1");
  // Makes shownFrames - 1 calls, which leaves the hint up; the single call after the loop is the
  // one that reaches shownFrames and clears it.
  for (int i = 1; i < EditorHint::shownFrames; ++i) ignored.afterFrame(false);
  EXPECT_NE(ignored.text(), "");
  ignored.afterFrame(false);
  EXPECT_EQ(ignored.text(), "");

  EditorHint openBefore("F1");  // a script left it open
  openBefore.afterFrame(true);
  EXPECT_EQ(openBefore.text(), "");
}

// Puts the byte order mark first, then pairs each character with a zero byte: 'f' becomes 66 00,
// or 00 66 when bigEndian. Right for ASCII only.
std::string utf16(const std::string& ascii, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    bytes += bigEndian ? '\0' : c;
    bytes += bigEndian ? c : '\0';
  }
  return bytes;
}

// What the editor itself makes of the file, so the two readings can't drift apart.
std::string editorsKey(std::string bytes) {
  // Rewrites bytes in place, so it has to run before the lines are split from them.
  decodeUtf16File(bytes);
  std::vector<std::string> lines;
  LineSplitter split(bytes);
  for (std::string_view line; split.next(line);) lines.emplace_back(line);
  Settings read;
  readSettingsLines(lines, read);
  return editorKeyName(read.editor_key);
}

TEST(SandboxHint, ReadsTheEditorKeyAsTheEditorDoes) {
  // file is a std::string because the UTF-16 cases hold zero bytes, which would end a C string
  // early. The mark before editor_key=F4 is a literal of its own, as \xBF would otherwise take the
  // e and d that follow for more hex digits.
  struct Case {
    std::string file;
    const char* key;
  } cases[] = {
      {"", "F1"},
      {"fov=60\n", "F1"},
      {"editor_key=F5\n", "F5"},
      {"editor_key = f12 \r\n", "F12"},
      {"\teditor_key\t=\tF3", "F3"},
      {"\xEF\xBB\xBF" "editor_key=F4\n", "F4"},
      {"editor_key=F4\neditor_key=F6\n", "F6"},
      {"editor_key=F4\neditor_key=F13\n", "F4"},  // a bad value leaves the one before
      {"editor_key=F4\reditor_key=F7", "F7"},
      {"Editor_Key=F5\n", "F1"},  // keys are case-sensitive
      {"#editor_key=F5\n", "F1"},
      {" #editor_key=F5\n", "F1"},  // after a blank, # is part of the key
      {"editor_key=F5x\n", "F1"},
      {"editor_key F5\n", "F1"},
      {"editor_key=\n", "F1"},
      {utf16("fov=60\r\neditor_key=F9\r\n", false), "F9"},
      {utf16("editor_key=F10\r\n", true), "F10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editorKeyOf(c.file), c.key) << c.file;
    EXPECT_EQ(editorsKey(c.file), c.key) << c.file << " (the editor's own reading)";
  }
}

}  // namespace
}  // namespace qor::sandbox
