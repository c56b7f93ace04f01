#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "../app/editor_fixture.h"
#include "app/editor_mode.h"
#include "host/host.h"
#include "input/bindings.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/text_entry.h"

// The overlay in the editor's whole frame: drawn last, after the menu, also while the value entry
// box holds the keyboard, and not at all while the editor is closed.

namespace qor {
namespace {


class OverlayInFrame : public testing::EditorTest {
 protected:
  static std::size_t count(std::uint32_t colour) {
    const auto& rects = host().frameRects();
    auto ofColour = [colour](const sim::DrawRect& r) { return r.colour == colour; };
    return static_cast<std::size_t>(std::count_if(rects.begin(), rects.end(), ofColour));
  }
  // The drawing order of the first and last rect of `colour`.
  static std::size_t firstOf(std::uint32_t colour) {
    for (const sim::DrawRect& r : host().frameRects()) {
      if (r.colour == colour) return r.order;
    }
    return 0;
  }
  static std::size_t lastOf(std::uint32_t colour) {
    std::size_t last = 0;
    for (const sim::DrawRect& r : host().frameRects()) {
      if (r.colour == colour) last = r.order;
    }
    return last;
  }
};

TEST_F(OverlayInFrame, DrawnLastWhileTheEditorIsOpen) {
  ui::pageAt(ui::addPage("Main Menu")).addAction("row", "", [] {});
  ui::resetMenu();
  host().runFrame();
  EXPECT_EQ(count(ui::idleCrosshairColour), 0u) << "the editor is closed";
  openEditor();
  host().runFrame();
  ASSERT_EQ(count(ui::idleCrosshairColour), 2u);
  ASSERT_EQ(count(ui::cursorRowColour), 1u);
  EXPECT_GT(firstOf(ui::idleCrosshairColour), lastOf(ui::cursorRowColour)) << "after the menu";

  openTextEntry("Name", "", [](const std::string&) {});
  host().runFrame();
  ASSERT_TRUE(textEntryOpen());
  EXPECT_EQ(count(ui::idleCrosshairColour), 2u) << "the entry box stops the keys, not the overlay";
  setTextEntryOpen(false);
  press(keyF1);
  ASSERT_FALSE(editorOpen());
  host().runFrame();
  EXPECT_EQ(count(ui::idleCrosshairColour), 0u);
}

}  // namespace
}  // namespace qor
