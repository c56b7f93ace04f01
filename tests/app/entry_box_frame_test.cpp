#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/map_document.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "editor_fixture.h"
#include "input/bindings.h"
#include "input/input.h"
#include "ui/menu.h"
#include "ui/text_entry.h"

// The value entry box inside the editor's own frames: the box may close while the menu runs, and
// the rest of that frame still runs; and the editor may close under the box.

namespace qor {
namespace {

namespace model = sim::sampleModel;

class EntryBoxFrame : public testing::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ui::pageAt(ui::addPage("Main Menu")).addAction("row", "", [] {});
    openEditor();
  }
  // Keys down together for one frame, then up.
  static void pressTogether(const std::vector<int>& keys) {
    for (int vk : keys) host().keyDown(static_cast<std::uint32_t>(vk));
    host().runFrame();
    for (int vk : keys) host().keyUp(static_cast<std::uint32_t>(vk));
  }
  // Placing crates, with one put down and selected; what an earlier case undid is done again.
  static std::uint32_t placeWithACrateSelected() {
    if (!placing()) {
      startPlacing(ItemKind::prop, std::string(model::crate), key(model::crate), Vec4{});
      runJobs();
    }
    if (mapDocument().items.empty()) {
      press(keyF);
      runJobs();
    }
    EXPECT_FALSE(mapDocument().items.empty());
    std::uint32_t id = mapDocument().items.empty() ? 0 : mapDocument().items.front().id;
    selectOnly(id);
    return id;
  }
  static void openBox() {
    openTextEntry("Name", "", [](const std::string&) {});
    host().runFrame();
    ASSERT_TRUE(textEntryOpen());
  }
};

// Guards against the Esc that cancels the box also ending placing or letting the selection go, and
// a key pressed in the frame the box closes in (F, Delete) putting the ghost down or deleting.
TEST_F(EntryBoxFrame, TheKeysThatCloseTheBoxDoNothingInTheWorld) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"Esc", {keyEscape}},
      {"Enter with F", {keyEnter, keyF}},
      {"Esc with Delete", {keyEscape, keyDelete}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t selected = placeWithACrateSelected();
    std::size_t items = mapDocument().items.size();
    openBox();
    pressTogether(c.keys);
    EXPECT_FALSE(textEntryOpen());
    EXPECT_TRUE(placing());
    EXPECT_EQ(mapDocument().items.size(), items);
    EXPECT_TRUE(isSelected(selected));
  }
  press(keyEscape);
  EXPECT_FALSE(placing()) << "an Esc of its own still ends placing";
}

// Guards against the editor closing with the box open: the box kept the keyboard, and the editor
// key was never seen again.
TEST_F(EntryBoxFrame, TheBoxClosesWithTheEditorAndTheEditorKeyWorksAgain) {
  int submitted = 0;
  openTextEntry("Name", "typed", [&submitted](const std::string&) { ++submitted; });
  host().runFrame();
  ASSERT_TRUE(textEntryOpen());
  world().setPlayerPresent(false);
  host().runFrames(3);
  EXPECT_FALSE(editorOpen());
  EXPECT_FALSE(textEntryOpen());
  EXPECT_FALSE(keyboardCaptured());
  EXPECT_EQ(submitted, 0) << "what was typed is dropped, not handed over";
  world().setPlayerPresent(true);
  host().runFrame();
  press(keyF1);
  EXPECT_TRUE(editorOpen());
  EXPECT_FALSE(textEntryOpen());
}

}  // namespace
}  // namespace qor
