#pragma once
// The whole menu built as start-up builds it, in a data folder of the test's own, with commands
// that only note which of them ran: the pages' own work is what the tests look at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../storage/map_fixture.h"
#include "ui/menu.h"
#include "ui/menu_tree.h"

namespace qor::testing {

class MenuTreeTest : public MapFilesTest {
 protected:
  void SetUp() override {
    MapFilesTest::SetUp();
    ui::buildMenu(recordingCommands());
  }

  ui::MenuCommands recordingCommands() {
    ui::MenuCommands c;
    c.leaveEditor = [this] { ran.push_back("leaveEditor"); };
    c.saveMap = [this] { ran.push_back("saveMap"); };
    c.loadMap = [this](const std::string& name) { ran.push_back("loadMap " + name); };
    c.newMap = [this] { ran.push_back("newMap"); };
    c.isLoadOnStart = [this] { return loadOnStart; };
    c.toggleLoadOnStart = [this] { ran.push_back("toggleLoadOnStart"); };
    c.unloadAutoloadedMaps = [this] { ran.push_back("unloadAutoloadedMaps"); };
    c.autoloadMaps = [this] { ran.push_back("autoloadMaps"); };
    return c;
  }

  // The row with `label` on page `page`; a test fails on a missing one.
  static ui::MenuItem row(std::int32_t page, const std::string& label) {
    for (const ui::MenuItem& r : ui::pageAt(page).rows) {
      if (r.label == label) return r;
    }
    ADD_FAILURE() << "no row " << label << " on " << ui::pageAt(page).title;
    ui::MenuItem none;  // an Info row without a value: using it does nothing
    none.type = ui::MenuItemType::Info;
    return none;
  }
  static std::vector<std::string> labels(std::int32_t page) {
    std::vector<std::string> all;
    for (const ui::MenuItem& r : ui::pageAt(page).rows) all.push_back(r.label);
    return all;
  }
  static std::string value(std::int32_t page, const std::string& label) {
    return ui::valueLabel(row(page, label));
  }
  // Enter on an Action row: its action, on a copy, as the menu runs it; then the current page
  // catches up with what the action changed, as the menu's next step does.
  static void use(std::int32_t page, const std::string& label) {
    ui::MenuItem r = row(page, label);
    ASSERT_EQ(r.type, ui::MenuItemType::Action) << label;
    ASSERT_TRUE(r.action) << label;
    r.action();
    ui::refreshCurrentPage();
  }

  std::vector<std::string> ran;
  bool loadOnStart = false;
};

}  // namespace qor::testing
