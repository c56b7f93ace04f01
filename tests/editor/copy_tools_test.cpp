#include "editor/copy_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/creation.h"
#include "document/map_document.h"
#include "editor/map_edits.h"
#include "editor/selection.h"
#include "editor/edits.h"
#include "storage/map_file.h"
#include "fence_model.h"
#include "items_fixture.h"

// The copy tools against the simulated world: where the copies of a line, a ring and a grid
// stand, what they copy of their source, and that each batch is one undo step.

namespace qor {
namespace {

namespace model = sim::sampleModel;

constexpr std::string_view fence = testing::twoMetreFence;

class CopyTools : public testing::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    testing::addTwoMetreFence(world());
  }
  static CopyToolParams params() { return copyToolParams(); }
  // The source, placed and selected.
  std::uint32_t source(std::string_view name, Vec4 position, float yaw = 0) {
    std::uint32_t id = placeItem(name, position, yaw);
    selectOnly(id);
    return id;
  }
  // The items made after `source`, once their jobs have run, in the order made.
  std::vector<MapItem> copiesAfter(std::uint32_t source) {
    runJobs();
    std::vector<MapItem> copies;
    for (const MapItem& item : mapDocument().items) {
      if (item.id > source) copies.push_back(item);
    }
    return copies;
  }
  static std::string lastNotice() {
    const std::vector<std::string>& all = host().notifications();
    return all.empty() ? "" : all.back();
  }
};

// Each copy one piece's own width on from the last, along the piece's own X axis however it is
// turned: with the world's axes or without the model's size the fence would have holes or piles.
TEST_F(CopyTools, LineSpacesCopiesByTheModelsSizeAlongItsOwnAxis) {
  struct Case {
    float gap, yaw, spacing;
  };
  float lane = 0;
  for (Case c : {Case{0, 0, 2}, Case{-0.5f, 0, 1.5f}, Case{0, 90, 2}}) {
    SCOPED_TRACE("gap " + std::to_string(c.gap) + " yaw " + std::to_string(c.yaw));
    CopyToolParams p = params();
    p.gap = c.gap;
    setCopyToolParams(p);
    lane += 50;
    std::uint32_t from = source(fence, Vec4{lane, 20, 1, 0}, c.yaw);
    makeLine();
    EXPECT_EQ(lastNotice(), "QOR Map Editor: making 5 copies in a line");
    std::vector<MapItem> copies = copiesAfter(from);
    ASSERT_EQ(copies.size(), 5u);
    // Yaw 90 turns the piece's X axis onto the world's +y.
    float ax = c.yaw == 0 ? 1.0f : 0.0f, ay = c.yaw == 0 ? 0.0f : 1.0f;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      float along = static_cast<float>(i + 1) * c.spacing;
      EXPECT_NEAR(copies[i].position.x, lane + ax * along, 1e-4) << i;
      EXPECT_NEAR(copies[i].position.y, 20 + ay * along, 1e-4) << i;
      EXPECT_FLOAT_EQ(copies[i].position.z, 1) << i;
      EXPECT_EQ(copies[i].position.w, 0) << i;
      EXPECT_FLOAT_EQ(copies[i].rotation.z, c.yaw) << i;
      EXPECT_EQ(copies[i].key, key(fence)) << i;
      ASSERT_TRUE(world().exists(copies[i].entity)) << i;
      EXPECT_NEAR(world().find(copies[i].entity)->position.x, copies[i].position.x, 1e-4) << i;
    }
    EXPECT_EQ(mapDocument().selection, std::vector<std::uint32_t>{from}) << "copies unselected";
  }
}

// A tilted source tilts its line: the offsets go through the entity's own placement.
TEST_F(CopyTools, LineUpFollowsATiltedSource) {
  CopyToolParams p = params();
  p.lineDirection = LineDirection::up;
  p.lineCopies = 1;
  setCopyToolParams(p);
  std::uint32_t from = source(fence, Vec4{0, 0, 0, 0});
  world().find(findItem(from)->entity)->rotation.y = 90;  // rolled onto its side
  makeLine();
  std::vector<MapItem> copies = copiesAfter(from);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NEAR(copies[0].position.x, 1.2f, 1e-4);  // its up now points along +x
  EXPECT_NEAR(copies[0].position.z, 0, 1e-4);
}

// Without known bounds the gap alone spaces the copies, and never closer than 0.1 m; a copy on
// top of the next would make a line of one.
TEST_F(CopyTools, LineOfAModelWithoutBoundsKeepsATenthOfAMetre) {
  struct Case {
    float gap, spacing;
  };
  for (Case c : {Case{0, 0.1f}, Case{0.6f, 0.6f}}) {
    SCOPED_TRACE(c.gap);
    CopyToolParams p = params();
    p.gap = c.gap;
    p.lineCopies = 2;
    setCopyToolParams(p);
    MapItem unknown;
    unknown.id = takeNextId();
    unknown.model = "0x00000000DEADBEEF";
    unknown.key = 0xDEADBEEF;
    unknown.position = Vec4{0, 5, 0, 0};
    addItem(unknown);
    selectOnly(unknown.id);
    makeLine();
    const std::vector<const UndoStep*> steps = undoSteps();
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(steps.back()->items.size(), 2u);
    EXPECT_NEAR(steps.back()->items[0].item.position.x, c.spacing, 1e-5);
    EXPECT_NEAR(steps.back()->items[1].item.position.x, 2 * c.spacing, 1e-5);
  }
}

// Guards against a layout reaching past the world's edge putting copies where the game can't
// take them (a model list's bounds of 3e38 made copies at NaN): those are left out, and said.
TEST_F(CopyTools, CopiesBeyondTheWorldsEdgeAreLeftOut) {
  CopyToolParams p = params();
  p.lineCopies = 5;
  p.gap = 5;
  setCopyToolParams(p);
  MapItem edge;
  edge.id = takeNextId();
  edge.model = "0x00000000DEADBEEF";
  edge.key = 0xDEADBEEF;
  edge.position = Vec4{19988, 5, 0, 0};  // copies 5 m apart along x: two fit before 20000
  addItem(edge);
  selectOnly(edge.id);
  makeLine();
  ASSERT_EQ(undoSteps().size(), 1u);
  EXPECT_EQ(undoSteps().back()->items.size(), 2u);
  EXPECT_EQ(mapDocument().items.size(), 3u);
  EXPECT_EQ(notified("3 copies would be outside the world: left out"), 1u);
  for (const MapItem& item : mapDocument().items) EXPECT_LE(item.position.x, 20000);
}

// The ring's centre lies behind the source; with Face Centre each copy turns with the ring,
// without it each keeps the source's yaw.
TEST_F(CopyTools, CircleStandsTheCopiesOnARingBehindTheSource) {
  struct Expect {
    float x, y, yaw;
  };
  const Expect ring[] = {{-5, -5, 90}, {0, -10, 180}, {5, -5, -90}};
  for (bool faceCentre : {true, false}) {
    SCOPED_TRACE(faceCentre ? "facing the centre" : "keeping the yaw");
    clearMap();
    CopyToolParams p = params();
    p.circleCount = 4;
    p.circleRadius = 5;
    p.faceCentre = faceCentre;
    setCopyToolParams(p);
    std::uint32_t from = source(model::crate, Vec4{0, 0, 2, 0});
    editItem(from)->rotation.x = 10;
    makeCircle();
    EXPECT_EQ(lastNotice(), "QOR Map Editor: making 3 copies in a circle");
    std::vector<MapItem> copies = copiesAfter(from);
    ASSERT_EQ(copies.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(copies[i].position.x, ring[i].x, 1e-4) << i;
      EXPECT_NEAR(copies[i].position.y, ring[i].y, 1e-4) << i;
      EXPECT_FLOAT_EQ(copies[i].position.z, 2) << i;
      EXPECT_NEAR(copies[i].rotation.z, faceCentre ? ring[i].yaw : 0, 1e-4) << i;
      EXPECT_FLOAT_EQ(copies[i].rotation.x, 10) << "pitch kept, " << i;
    }
  }
}

// Rows along the source's forward axis, columns sideways, the source's own cell left out.
TEST_F(CopyTools, GridFillsTheRowsAndColumnsButTheSourcesCell) {
  struct Case {
    std::int32_t rows, columns;
    std::size_t copies;
    const char* notice;
  };
  for (Case c : {Case{3, 3, 8, "making a 3 x 3 grid"}, Case{2, 3, 5, "making a 3 x 2 grid"},
                 Case{1, 1, 0, "making a 1 x 1 grid"}}) {
    SCOPED_TRACE(c.notice);
    clearMap();
    CopyToolParams p = params();
    p.gridRows = c.rows;
    p.gridColumns = c.columns;
    p.gap = 1;
    setCopyToolParams(p);
    std::uint32_t from = source(fence, Vec4{0, 0, 0, 0});
    std::size_t stepsBefore = undoSteps().size();
    makeGrid();
    EXPECT_EQ(lastNotice(), std::string("QOR Map Editor: ") + c.notice);
    std::vector<MapItem> copies = copiesAfter(from);
    ASSERT_EQ(copies.size(), c.copies);
    EXPECT_EQ(undoSteps().size(), stepsBefore + (c.copies > 0 ? 1 : 0));
    if (c.copies == 0) continue;
    // Row 0 column 1 first, then row 1 from column 0: 3 m across (2 + gap), 1.5 m ahead.
    EXPECT_NEAR(copies[0].position.x, 3, 1e-4);
    EXPECT_NEAR(copies[0].position.y, 0, 1e-4);
    std::size_t nextRow = static_cast<std::size_t>(c.columns) - 1;
    EXPECT_NEAR(copies[nextRow].position.x, 0, 1e-4);
    EXPECT_NEAR(copies[nextRow].position.y, 1.5f, 1e-4);
    EXPECT_NEAR(copies.back().position.x, 3.0f * static_cast<float>(c.columns - 1), 1e-4);
    EXPECT_NEAR(copies.back().position.y, 1.5f * static_cast<float>(c.rows - 1), 1e-4);
  }
}

// One Ctrl+Z takes the whole line away, copies made and copies still waiting alike.
TEST_F(CopyTools, OneUndoRemovesTheWholeLine) {
  std::uint32_t from = source(fence, Vec4{0, 0, 0, 0});
  // More copies than creations start in a frame, so some are made while others still wait.
  CopyToolParams p = params();
  p.lineCopies = 100;
  setCopyToolParams(p);
  makeLine();
  ASSERT_EQ(undoSteps().size(), 1u);
  EXPECT_EQ(undoSteps().back()->kind, UndoKind::added);
  EXPECT_EQ(undoSteps().back()->items.size(), 100u);
  EXPECT_TRUE(mapDocument().dirty);
  auto made = [] {
    std::size_t n = 0;
    for (const MapItem& item : mapDocument().items) n += !item.entity.isZero();
    return n;
  };
  for (int i = 0; i < 100 && made() < 3; ++i) host().runFrame();
  ASSERT_GE(made(), 3u);
  ASSERT_LT(made(), 101u);
  undo();
  EXPECT_EQ(lastNotice(), "QOR Map Editor: undo: removed 100");
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 1u);
  EXPECT_EQ(mapDocument().items[0].id, from);
  std::size_t pieces = 0;
  for (const sim::Entity* e : world().entities()) pieces += e->model == key(fence);
  EXPECT_EQ(pieces, 1u);
}

// Copies of a world object taken over are the editor's own: undoing them deletes them. Were they
// marked taken over too, the undo would hand each to the world at the source's home, stacked there
// and kept, and out of the map.
TEST_F(CopyTools, CopiesOfATakenOverItemAreTheEditorsOwn) {
  struct Case {
    const char* tool;
    void (*make)();
    std::size_t copies;
  };
  for (const Case& c : {Case{"line", makeLine, 5}, Case{"grid", makeGrid, 8},
                        Case{"duplicate", duplicateInPlace, 1}}) {
    SCOPED_TRACE(c.tool);
    clearMap();
    std::uint32_t from = source(fence, Vec4{0, 0, 0, 0});
    MapItem* taken = editItem(from);
    ASSERT_NE(taken, nullptr);
    taken->adopted = 1;
    taken->homePosition = Vec4{0, 0, 0, 0};
    selectOnly(from);
    c.make();
    std::vector<MapItem> copies = copiesAfter(from);
    ASSERT_EQ(copies.size(), c.copies);
    for (const MapItem& copy : copies) {
      EXPECT_EQ(copy.adopted, 0);
      EXPECT_EQ(copy.homePosition.x, 0);
    }
    undo();
    runJobs();
    ASSERT_EQ(mapDocument().items.size(), 1u);
    std::size_t pieces = 0;
    for (const sim::Entity* e : world().entities()) pieces += e->model == key(fence);
    EXPECT_EQ(pieces, 1u) << "every copy deleted, the source left";
  }
}

// Without a selection nothing is made and the user is told why.
TEST_F(CopyTools, NothingSelectedSaysSelectAnItemFirst) {
  placeItem(fence, Vec4{});
  for (void (*tool)() : {makeLine, makeCircle, makeGrid}) tool();
  EXPECT_EQ(notified("select an item first"), 3u);
  EXPECT_TRUE(undoSteps().empty());
  EXPECT_EQ(pendingCreates(), 0);
}

// The page's ranges hold whatever is handed in, so a tool never loops a million times or
// divides a ring by zero.
TEST_F(CopyTools, ParametersStayWithinThePagesRanges) {
  CopyToolParams wild;
  wild.lineCopies = 0;
  wild.gap = 100;
  wild.circleCount = 1;
  wild.circleRadius = 0;
  wild.gridRows = 1000;
  wild.gridColumns = -3;
  wild.lineDirection = static_cast<LineDirection>(7);
  setCopyToolParams(wild);
  const CopyToolParams& p = copyToolParams();
  EXPECT_EQ(p.lineCopies, 1);
  EXPECT_FLOAT_EQ(p.gap, 20);
  EXPECT_EQ(p.circleCount, 3);
  EXPECT_FLOAT_EQ(p.circleRadius, 0.5f);
  EXPECT_EQ(p.gridRows, 30);
  EXPECT_EQ(p.gridColumns, 1);
  EXPECT_EQ(p.lineDirection, LineDirection::up);
  resetCopyTools();
  EXPECT_EQ(copyToolParams().lineCopies, 5);
  EXPECT_TRUE(copyToolParams().faceCentre);
}

// Copies are in the map from the moment they are made, so whatever writes the map right after
// Make Line writes them; a copy whose entity the game and the host won't make leaves the map.
TEST_F(CopyTools, CopiesAreInTheMapAtOnceAndThoseThatCantBeMadeLeaveIt) {
  std::uint32_t from = source(fence, Vec4{0, 0, 0, 0});
  makeLine();
  ASSERT_EQ(mapDocument().items.size(), 6u);
  const std::string text = writeMapXml();
  std::size_t written = 0;
  for (std::size_t at = 0; (at = text.find("<Item ", at)) != std::string::npos; ++at) ++written;
  EXPECT_EQ(written, 6u);
  runJobs();
  for (const MapItem& item : mapDocument().items) EXPECT_TRUE(world().exists(item.entity));

  host().setGameVersion(12345);  // not the known build: only the host creates
  world().setHostSpawnFails(sim::EntityType::object, true);
  selectOnly(from);
  makeLine();
  ASSERT_EQ(mapDocument().items.size(), 11u);
  runJobs();
  EXPECT_EQ(mapDocument().items.size(), 6u) << "the copies that couldn't be made stay in the map";
  EXPECT_EQ(pendingCreates(), 0);
  std::size_t told = 0;
  for (const std::string& line : host().notifications()) {
    told += line == "QOR Map Editor: couldn't create " + std::string(fence);
  }
  EXPECT_EQ(told, 5u);
}

}  // namespace
}  // namespace qor
