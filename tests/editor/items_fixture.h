#pragma once
// A simulated game with the job script running and the keyboard callback registered, where
// models load at once, for the editing operations: items standing in the world as placed ones do,
// and frames that poll the input as the main loop does before the editor's handlers run.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "../bridge/bridge_fixture.h"
#include "base/log.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/undo.h"
#include "host/input_devices.h"
#include "input/input.h"
#include "input/keyboard.h"

// Windows' buttons are the system's own, driven through its input; Wine's null driver drops it.
#define QOR_SKIP_WITHOUT_SIMULATED_MOUSE()                                             \
  if (!sim::mouseReachesPlugin())                                                      \
  GTEST_SKIP() << "Wine's null driver (no X display): the system's mouse can't be driven here"

namespace qor::testing {

class ItemsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    world().setDefaultModelLoadDelay(0);
    keyboardHandlerRegister(onKeyboardMessage);
  }
  void TearDown() override {
    keyboardHandlerUnregister(onKeyboardMessage);
    GameTest::TearDown();
  }

  static sim::Host& host() { return sim::host(); }
  static sim::HostInput& devices() { return sim::host().input(); }
  static double now() { return clockSeconds(); }

  // One frame of the host, then the poll the main loop runs before the frame tick.
  static void frame() {
    host().runFrame();
    pollInput();
  }

  // Away from the game the controller reads untouched; a headless Wine may put no window in front.
  static bool padReachable() {
    frame();
    return gameWindowFocused();
  }

  // A placed item: its entity created for a script at `position` and turned to `yaw` degrees.
  std::uint32_t placeItem(std::string_view name, Vec4 position, float yaw = 0,
                          sim::EntityType type = sim::EntityType::object) {
    ModelKey k = key(name);
    world().requestModel(k);
    EntityHandle entity = world().spawn(type, k, position);
    EXPECT_FALSE(entity.isZero()) << name;
    probeRotationUnits(entity);  // as creating it does
    if (sim::Entity* e = world().find(entity)) e->rotation = Vec4{0, 0, yaw, 0};
    MapItem item;
    item.id = takeNextId();
    item.kind = type == sim::EntityType::object    ? ItemKind::prop
                : type == sim::EntityType::vehicle ? ItemKind::vehicle
                                                   : ItemKind::ped;
    item.model = std::string(name);
    item.key = k;
    item.position = position;
    item.rotation = Vec4{0, 0, yaw, 0};
    item.entity = entity;
    addItem(item);
    return item.id;
  }

  // A world object the game put there itself, taken over into the map as an adopted item.
  std::uint32_t adoptItem(std::string_view name, Vec4 position, sim::EntityType type) {
    EntityHandle entity = world().addGameEntity(type, key(name), position);
    MapItem item;
    item.id = takeNextId();
    item.kind = type == sim::EntityType::vehicle ? ItemKind::vehicle : ItemKind::prop;
    item.model = std::string(name);
    item.key = key(name);
    item.position = position;
    item.homePosition = position;
    item.adopted = 1;
    item.entity = entity;
    addItem(item);
    return item.id;
  }

  // The step placing (or taking over, for an adopted item) records, for an item already in the
  // map.
  static void recordAdded(std::uint32_t id) {
    const std::vector<MapItem>& items = mapDocument().items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].id != id) continue;
      IndexedItem recorded{i, items[i]};
      if (!recorded.item.adopted) recorded.item.entity = EntityHandle{};
      pushUndo(UndoStep{UndoKind::added, {recorded}, {}, {}, {}});
      markDirty();
      return;
    }
  }

  const sim::Entity* entityOf(std::uint32_t id) {
    const MapItem* item = findItem(id);
    return item ? world().find(item->entity) : nullptr;
  }
  static std::size_t notified(const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : sim::host().notifications()) {
      n += line.find(text) != std::string::npos;
    }
    return n;
  }
  static float distance(Vec4 a, Vec4 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
};

}  // namespace qor::testing
