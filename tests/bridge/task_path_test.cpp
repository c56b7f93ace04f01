#include "bridge/task_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/log.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "bridge_fixture.h"
#include "platform/natives.h"
#include "world/game_memory.h"

namespace qor {
namespace {

using testing::GameTest;
using Link = sim::GameMemory::Link;
using Fault = sim::GameMemory::Fault;

// Every text the task path may end in; anything else means a failure it doesn't describe.
const std::set<std::string> taskPathErrors = {
    "game image not found",
    "the game's task functions lie outside its image",
    "no script program found on any TLS slot",
    "this script program has no object task type",
    "the create native returned no task",
    "couldn't hold the task (pin gave no handle)",
    "the game refused it",
    "the task finished with no entity",
    "not done after 300 frames",
};

class TaskPathTest : public GameTest {
 protected:
  sim::GameMemory& memory() { return world().memory(); }

  // The host's own creation calls fail, so only the task path can make an entity.
  void onlyTheTaskPath() {
    for (auto type : {sim::EntityType::object, sim::EntityType::vehicle, sim::EntityType::ped}) {
      world().setHostSpawnFails(type, true);
    }
  }

  // Creates a crate on the job script; the reason of a failure as the log gives it.
  bool createCrate(std::string& reason) {
    bool made = false;
    std::size_t logged = sim::host().logLines().size();
    queueJob("job", [&made] {
      EntityHandle out;
      made = createEntity(ItemKind::prop, key(sim::sampleModel::crate), Vec4{1, 2, 3, 0}, 0, out);
    });
    runJobs();
    reason.clear();
    const auto& lines = sim::host().logLines();
    for (std::size_t i = logged; i < lines.size(); ++i) {
      std::size_t at = lines[i].find(" failed: ");
      if (at != std::string::npos) reason = lines[i].substr(at + 9);
    }
    return made;
  }

  // A fresh game and plug-in, as at the start of a test: the image is found afresh.
  void freshGame() {
    TearDown();
    SetUp();
  }

  static std::size_t linesWith(const std::string& text) {
    const auto& lines = sim::host().logLines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
};

TEST_F(TaskPathTest, APropAVehicleAndAPedAreMadeThroughTheGamesTasks) {
  onlyTheTaskPath();
  struct Case {
    std::string_view model;
    ItemKind kind;
  } cases[] = {{sim::sampleModel::crate, ItemKind::prop},
               {sim::sampleModel::hatch, ItemKind::vehicle},
               {sim::sampleModel::worker, ItemKind::ped}};
  std::uint32_t id = 1;
  for (const Case& c : cases) {
    MapItem item;
    item.id = id++;
    item.kind = c.kind;
    item.model = std::string(c.model);
    item.key = key(c.model);
    item.position = Vec4{10, -20, 5, 0};
    item.rotation = Vec4{0, 0, 90, 0};
    item.collision = 0;
    queueCreate(item);
  }
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 3u) << sim::host().logLines().back();
  for (const MapItem& item : mapDocument().items) {
    const sim::Entity* e = world().find(item.entity);
    ASSERT_NE(e, nullptr) << item.model;
    EXPECT_EQ(e->model, item.key);
    EXPECT_EQ(e->position.y, -20.0f) << item.model;
    EXPECT_NEAR(entityRotationDegrees(item.entity).z, 90, 1e-3) << item.model;
    EXPECT_TRUE(e->frozen);
    EXPECT_FALSE(e->collision);
  }
  EXPECT_EQ(memory().tasksCreated(), 3u);
  EXPECT_EQ(memory().releaseCalls(), 3u);
  EXPECT_EQ(memory().strayReleases(), 0u);
  // Logged on the first creation only: the cached slot starts unknown.
  EXPECT_EQ(linesWith("[QOR] spawn: the game's TLS slot is 16 (Trovanel assumes 16)"), 1u);
}

TEST_F(TaskPathTest, AScriptProgramInAnotherSlotIsFoundAndNamed) {
  onlyTheTaskPath();
  ASSERT_TRUE(memory().setTlsSlot(20));
  std::string reason;
  EXPECT_TRUE(createCrate(reason)) << reason;
  EXPECT_EQ(linesWith("[QOR] spawn: the game's TLS slot is 20 (Trovanel assumes 16)"), 1u);
  // The game moves it: the cached slot stops answering and the new one is found and logged.
  ASSERT_TRUE(memory().setTlsSlot(33));
  EXPECT_TRUE(createCrate(reason)) << reason;
  EXPECT_EQ(linesWith("[QOR] spawn: the game's TLS slot is 33 (Trovanel assumes 16)"), 1u);
}

// What the game's task system does decides the text the creation fails with.
struct OutcomeCase {
  const char* name;
  void (*arrange)(sim::GameMemory&);
  ItemKind kind;
  std::string_view model;
  const char* reason;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class TaskOutcome : public TaskPathTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(TaskOutcome, EndsInItsOwnText) {
  onlyTheTaskPath();
  GetParam().arrange(memory());
  bool made = true;
  queueJob("job", [&made] {
    EntityHandle out;
    made = createEntity(GetParam().kind, key(GetParam().model), Vec4{}, 0, out);
  });
  runJobs();
  EXPECT_FALSE(made);
  EXPECT_EQ(linesWith(formatText(" failed: %s", GetParam().reason)), 1u)
      << sim::host().logLines().back();
}

INSTANTIATE_TEST_SUITE_P(
    Game, TaskOutcome,
    ::testing::Values(
        OutcomeCase{"Refused",
                    [](sim::GameMemory& m) { m.setTaskOutcome(sim::GameMemory::TaskOutcome::refused); },
                    ItemKind::prop, sim::sampleModel::crate, "the game refused it"},
        OutcomeCase{"NoEntity",
                    [](sim::GameMemory& m) { m.setTaskOutcome(sim::GameMemory::TaskOutcome::noEntity); },
                    ItemKind::vehicle, sim::sampleModel::hatch, "the task finished with no entity"},
        OutcomeCase{"NeverFinishes",
                    [](sim::GameMemory& m) {
                      m.setTaskOutcome(sim::GameMemory::TaskOutcome::neverFinishes);
                    },
                    ItemKind::ped, sim::sampleModel::worker, "not done after 300 frames"},
        OutcomeCase{"NoObjectType",
                    [](sim::GameMemory& m) {
                      m.setTypePlacement(sim::EntityType::object,
                                         sim::GameMemory::TypePlacement::missing);
                    },
                    ItemKind::prop, sim::sampleModel::crate,
                    "this script program has no object task type"},
        // Index 0 can't be told from missing.
        OutcomeCase{"PedTypeAtIndexZero",
                    [](sim::GameMemory& m) {
                      m.setTypePlacement(sim::EntityType::ped,
                                         sim::GameMemory::TypePlacement::atIndexZero);
                    },
                    ItemKind::ped, sim::sampleModel::worker,
                    "this script program has no ped task type"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& test) { return test.param.name; });

TEST_F(TaskPathTest, ATaskThatNeverFinishesIsLeftPinnedAndSaysSo) {
  onlyTheTaskPath();
  memory().setTaskOutcome(sim::GameMemory::TaskOutcome::neverFinishes);
  std::string reason;
  EXPECT_FALSE(createCrate(reason));
  EXPECT_EQ(reason, "not done after 300 frames");
  EXPECT_EQ(linesWith("[QOR] spawn: object still running after 300 frames (left pinned)"), 1u);
  EXPECT_EQ(memory().releaseCalls(), 0u);
  EXPECT_EQ(memory().tasks().size(), 1u);
}

// Guards against the look from outside the job script releasing the task under the wait: it sees
// the entity the poll then takes, none before the task ends and none from a refused task.
TEST_F(TaskPathTest, APeekSeesOnlyAFinishedTasksEntityAndLeavesTheWaitAlone) {
  using Outcome = sim::GameMemory::TaskOutcome;
  for (Outcome outcome : {Outcome::entity, Outcome::refused}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    memory().setTaskOutcome(outcome);
    memory().setTaskFrames(2);
    bool seenWhileRunning = false;
    EntityHandle peeked, polled;
    std::uint64_t releases = memory().releaseCalls();
    queueJob("job", [&] {
      TaskFrame frame;
      TaskWait wait;
      std::string error;
      ModelKey crate = key(sim::sampleModel::crate);
      natives::requestModel(crate);
      for (int i = 0; i < 100 && !natives::modelLoaded(crate); ++i) scriptWait(50);
      ASSERT_TRUE(taskStart(frame, ItemKind::prop, crate, Vec4{1, 2, 3, 0}, 0, wait, error))
          << error;
      for (int i = 0; i < 10 && memory().tasks().front().status != sim::taskFinished; ++i) {
        TaskFrame now;
        seenWhileRunning = seenWhileRunning || !taskPeek(now, wait).isZero();
        scriptWait(0);
      }
      TaskFrame now;
      peeked = taskPeek(now, wait);
      EXPECT_TRUE(taskPeek(now, wait) == peeked) << "a second look sees the same";
      EXPECT_EQ(memory().releaseCalls(), releases);
      taskPoll(now, wait, polled, error);
    });
    runJobs();
    EXPECT_FALSE(seenWhileRunning);
    EXPECT_TRUE(peeked == polled);
    EXPECT_EQ(peeked.isZero(), outcome == Outcome::refused);
    EXPECT_EQ(memory().releaseCalls(), releases + 1) << "released by the poll alone";
  }
}

// Guards against calling the pin and release functions at their fixed offsets without checking
// them: an executable that reports the same build but whose image ends before them gets no call
// and no task, and the host makes the entity.
TEST_F(TaskPathTest, TaskFunctionsOutsideTheImageAreNeverCalled) {
  constexpr auto pin = sim::GameMemory::pinOffset, release = sim::GameMemory::releaseOffset;
  static_assert(release < pin);
  struct Case {
    const char* name;
    std::uintptr_t imageSize;
  } cases[] = {
      {"ends before both", release - 0x1000},
      {"ends before the pin function", pin - 0x1000},
      {"ends where the pin function starts", pin},
      {"ends inside the pin function's first bytes", pin + 8},
  };
  for (const Case& c : cases) {
    for (bool hostMakesIt : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (hostMakesIt ? ", the host makes it" : ", host fails"));
      freshGame();
      memory().setImageSize(static_cast<std::uint32_t>(c.imageSize));
      world().setHostSpawnFails(sim::EntityType::object, !hostMakesIt);
      std::string reason;
      EXPECT_EQ(createCrate(reason), hostMakesIt);
      EXPECT_EQ(memory().tasksCreated(), 0u);
      EXPECT_EQ(memory().pinCalls(), 0u);
      EXPECT_EQ(memory().releaseCalls(), 0u);
      if (hostMakesIt) {
        const auto entities = world().entities();
        ModelKey crate = key(sim::sampleModel::crate);
        EXPECT_EQ(std::count_if(entities.begin(), entities.end(),
                                [crate](const sim::Entity* e) { return e->model == crate; }),
                  1);
      } else {
        EXPECT_EQ(reason, "the game's task functions lie outside its image");
      }
    }
  }
  // The whole image: the same creation goes through the game's task.
  freshGame();
  onlyTheTaskPath();
  std::string reason;
  EXPECT_TRUE(createCrate(reason)) << reason;
  EXPECT_EQ(memory().pinCalls(), 1u);
  EXPECT_EQ(memory().releaseCalls(), 1u);
}

// Every link of the chain in turn null, without access, or garbage: the task path ends in one
// of its texts, never in a crash, and once the game is whole again creation works.
TEST_F(TaskPathTest, EveryBrokenLinkEndsInATextAndCreationRecovers) {
  onlyTheTaskPath();
  // The ranges are read only until the task type is cached, so they go first.
  const Link links[] = {Link::range,         Link::entryBase, Link::tlsSlot,    Link::holder,
                        Link::table,         Link::tableFunction, Link::program, Link::rangeCount,
                        Link::ranges,        Link::task,      Link::pinHandle,  Link::descriptor,
                        Link::poolSlots,     Link::slotSize,  Link::poolSlot,   Link::taskRecord};
  const Fault faults[] = {Fault::null, Fault::noAccess, Fault::garbage, Fault::randomBytes};
  bool typeCached = false;
  for (Link link : links) {
    for (Fault fault : faults) {
      if (typeCached && (link == Link::range || link == Link::entryBase)) continue;
      memory().breakLink(link, fault);
      std::string reason;
      bool made = createCrate(reason);
      memory().restore();
      std::string what = "link " + std::to_string(static_cast<int>(link)) + " fault " +
                         std::to_string(static_cast<int>(fault));
      EXPECT_FALSE(made) << what << ": made an entity through a broken chain";
      EXPECT_TRUE(taskPathErrors.count(reason)) << what << ": \"" << reason << "\"";
      if (link != Link::range && link != Link::entryBase) {
        EXPECT_TRUE(createCrate(reason)) << what << ": no recovery: " << reason;
        typeCached = true;
      }
    }
    if (link == Link::entryBase) {
      std::string reason;
      EXPECT_TRUE(createCrate(reason)) << "after the ranges: " << reason;
      typeCached = true;
    }
  }
}

// Many creations under way at once through a broken chain: each ends in one of the task path's
// texts, props fall back to the host (which works) and vehicles, whose host call fails, are told
// to the user; nothing is left waiting.
TEST_F(TaskPathTest, ManyCreationsThroughABrokenChainFallBackAndEnd) {
  world().setHostSpawnFails(sim::EntityType::vehicle, true);
  std::set<std::string> texts = taskPathErrors;
  texts.insert("this script program has no vehicle task type");
  const Link links[] = {Link::tlsSlot,   Link::program,   Link::ranges,   Link::task,
                        Link::pinHandle, Link::poolSlots, Link::poolSlot, Link::taskRecord};
  std::uint32_t id = 1;
  for (Link link : links) {
    memory().breakLink(link, Fault::garbage);
    clearDocument();
    std::size_t logged = sim::host().logLines().size();
    std::size_t told = sim::host().notifications().size();
    constexpr int count = 40;
    for (int i = 0; i < count; ++i) {
      MapItem item;
      item.id = id++;
      item.kind = i % 2 ? ItemKind::vehicle : ItemKind::prop;
      item.model = std::string(i % 2 ? sim::sampleModel::hatch : sim::sampleModel::crate);
      item.key = key(item.model);
      item.position = Vec4{static_cast<float>(i), 0, 0, 0};
      queueCreate(item);
    }
    runJobs();
    memory().restore();
    std::string what = "link " + std::to_string(static_cast<int>(link));
    EXPECT_EQ(pendingCreates(), 0) << what;
    EXPECT_TRUE(runningJobName().empty()) << what;
    ASSERT_EQ(mapDocument().items.size(), count / 2u) << what;
    for (const MapItem& made : mapDocument().items) {
      EXPECT_EQ(made.kind, ItemKind::prop) << what;
      EXPECT_TRUE(world().exists(made.entity)) << what;
    }
    const auto& lines = sim::host().logLines();
    std::size_t failures = 0;
    for (std::size_t i = logged; i < lines.size(); ++i) {
      std::size_t at = lines[i].find(" failed: ");
      if (at == std::string::npos) continue;
      ++failures;
      EXPECT_TRUE(texts.count(lines[i].substr(at + 9))) << what << ": " << lines[i];
    }
    EXPECT_EQ(failures, count / 2u) << what;
    EXPECT_EQ(sim::host().notifications().size() - told, count / 2u) << what;
  }
}

}  // namespace
}  // namespace qor
