/*
 * Plays the map editor with random input inside a simulated game and stops at the first broken
 * rule. A frame runs the releases that have come due, lets act choose something to do, runs the
 * host and then asks the checker whether things still hold together. What lasts longer than a
 * frame lives in shared state: a queue of delayed releases, a count of busy frames, a menu goal
 * worked key by key, and a round trip of undo and redo awaiting comparison. setUp comes first and
 * tearDown last, as both reset the host and plugin the process shares.
 */
#include "monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/autoload.h"
#include "app/editor_mode.h"
#include "app/entry.h"
#include "base/job_queue.h"
#include "base/log.h"
#include "base/version.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/placement.h"
#include "editor/edits.h"
#include "host/host.h"
#include "host/input_devices.h"
#include "input/bindings.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "platform/host.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/settings.h"
#include "ui/menu.h"
#include "ui/menu_tree.h"
#include "ui/text_entry.h"
#include "world/demo_yard.h"
#include "world/game_memory.h"
#include "world/model_lists.h"
#include "world/world.h"
#include "checks.h"

namespace monkey {
namespace {

namespace fs = std::filesystem;
using sim::GameMemory;

// Its address is what counts: both scripts are registered under it, and tearDown names it once to
// unregister.
int monkeyModule;
// A long run says how far it got this often, on stderr.
constexpr std::uint64_t progressFrames = 100000;

// A small generator of its own, so a seed plays the same game with any standard library.
class Random {
 public:
  // Started at the seed's scrambled value: from seed * step the runs of neighbouring seeds are
  // one stream shifted by a draw, and fall in step as soon as one of them draws once more.
  explicit Random(std::uint64_t seed) : state_(mix(seed ^ 0x5851f42d4c957f2dull)) {}
  // The state walks by a fixed odd step, so it passes through 2^64 values before it repeats; mix
  // then hides the regular walk.
  std::uint64_t next() {
    state_ += 0x9e3779b97f4a7c15ull;
    return mix(state_);
  }
  // From 0 to n - 1.
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // Both ends can come up: between(-3, 3) is -3 + below(7). When high is not above low the result
  // is low and nothing is drawn.
  int between(int low, int high) { return low + below(high - low + 1); }
  // below(100) gives 0 to 99, so chance(0) never holds and chance(100) always does.
  bool chance(int percent) { return below(100) < percent; }

 private:
  // Both kinds of step can be undone (a shift folded in by xor, a product with an odd number), so
  // two different states give two different results.
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
};

// A weighted choice among named actions.
struct Choice {
  // A share of the list's total, not a percentage: weight 2 in a list that sums to 94 comes up 2
  // times in 94.
  int weight;
  const char* name;
  // May capture the caller's locals by reference, since it is run before the function that built
  // the list returns.
  std::function<void()> act;
};

// One run of one seed. The acting methods don't wait for the game: they press something now, queue
// its release with later and return, and play works through the queue on the frames that follow.
class Monkey {
 public:
  Monkey(std::uint64_t seed, std::ostream& report) : seed_(seed), random_(seed), report_(report) {}

  Outcome play(std::uint64_t frames);

 private:
  sim::Host& host() { return sim::host(); }
  sim::World& world() { return sim::host().world(); }

  // Kept for fail, which prints these lines; beyond 24 the oldest is dropped.
  void note(const std::string& action) {
    recent_.push_back("frame " + std::to_string(frame_) + ": " + action);
    if (recent_.size() > 24) recent_.pop_front();
  }
  // The first failure is the one reported. outcome_.ok stays false from then on, further calls
  // return at once, and the loops in play and windDown end on it.
  void fail(const std::string& what) {
    if (!outcome_.ok) return;
    outcome_.ok = false;
    report_ << "monkey: seed " << seed_ << ", frame " << frame_ << ": " << what << "\n";
    report_ << "monkey: last actions:\n";
    for (const std::string& line : recent_) report_ << "  " << line << "\n";
    report_ << "monkey: run again with tools/monkey " << seed_ << " " << frame_ << "\n";
  }

  // --- input, released later -------------------------------------------------------------
  void later(int frames, std::function<void()> undo, bool input = true) {
    // Due next frame at the soonest. play runs due releases before act, so a key pressed on frame
    // 10 and released with later(1) is down for frame 10's runFrame and goes up at the start of
    // frame 11.
    std::uint64_t due = frame_ + static_cast<std::uint64_t>(std::max(frames, 1));
    // Releases that fall due on the same frame run in the order they were queued here.
    // undoThenRedo and the typed underscore count on that.
    releases_.push_back({due, std::move(undo), input});
  }
  // The game's faults end so: nothing the player holds.
  void afterwards(int frames, std::function<void()> undo) { later(frames, std::move(undo), false); }
  // Whether anything pressed is still held or planned, but for the newest `skip` releases.
  bool inputHeld(std::size_t skip = 0) const {
    // Written as i + skip < size so that a skip larger than the queue ends the loop at once; size
    // - skip is unsigned and would wrap round.
    for (std::size_t i = 0; i + skip < releases_.size(); ++i) {
      if (releases_[i].input) return true;
    }
    return false;
  }
  // The key is down for `frames` runs of the host. Unless the caller sets busyFrames_ too, other
  // actions may overlap a long hold.
  void tap(std::uint32_t vk, int frames = 1) {
    host().keyDown(vk);
    later(frames, [this, vk] { host().keyUp(vk); });
  }
  // The modifier goes down first and up last, so the other key isn't seen without it.
  void chord(std::uint32_t modifier, std::uint32_t vk) {
    host().keyDown(modifier);
    host().keyDown(vk);
    later(1, [this, modifier, vk] {
      host().keyUp(vk);
      host().keyUp(modifier);
    });
  }
  void padButton(int pad, std::uint16_t mask, int frames) {
    // Sets these bits and later clears the same ones, so other buttons held on the pad stay down.
    host().input().pad(pad).buttons |= mask;
    later(frames, [this, pad, mask] {
      PadRecord& record = host().input().pad(pad);
      record.buttons = static_cast<std::uint16_t>(record.buttons & ~mask);
    });
  }
  void mouse(int dx, int dy) {
    host().input().mouseMove(dx, dy);
    sim::settleRawInput();
  }
  void mouseButton(int button, bool down) {
    host().input().mouseButton(button, down);
    sim::settleRawInput();
  }
  // Read from the settings at each call, so a key changed during the run is followed.
  std::uint32_t editorKey() {
    return static_cast<std::uint32_t>(qor::editorKeyCode(qor::settings().editor_key));
  }

  // --- undo and redo, the ways a player presses them ------------------------------------------
  enum class Way { ctrlZ, padStart, ctrlY, ctrlShiftZ, padStickStart };
  static const char* wayName(Way way) {
    // Indexed by the value of Way, so the names must stand in the order of the enum.
    static constexpr const char* names[] = {"Ctrl+Z", "Start", "Ctrl+Y", "Ctrl+Shift+Z",
                                            "L3+Start"};
    return names[static_cast<int>(way)];
  }
  Way undoWay() { return random_.chance(75) ? Way::ctrlZ : Way::padStart; }
  Way redoWay() {
    static constexpr Way ways[] = {Way::ctrlY, Way::ctrlShiftZ, Way::padStickStart};
    return ways[random_.below(3)];
  }
  // Pressed `frames` from now, let go a frame later.
  void pressAt(int frames, Way way);
  // `undos` presses one way, then `redos` another, two frames a press; busy meanwhile. The map
  // must come back as it was when they are as many and each did something.
  void undoThenRedo(int undos, int redos);

  // An undo run and the redo run after it, as many, nothing else in between: the map they leave
  // is the one they found.
  struct RoundTrip {
    // Cleared by dropRoundTrip when some other action comes between, and by finishRoundTrip before
    // it compares.
    bool on = false;
    bool ending = false;  // compared after the frame `end`
    // `start` is the frame the picture was taken on and goes into the failure text; `end` means
    // nothing until `ending` is set.
    std::uint64_t start = 0, end = 0;
    int presses = 0;  // undos, and as many redos
    MapPicture before;
    // The checker's running counts at the start; finishRoundTrip looks at how far they have moved
    // since.
    Checker::Told told;
    // How long the undo and redo lists were at the start. As many redos as undos must bring both
    // back to that length.
    std::size_t toUndo = 0, toRedo = 0;
  };
  void startRoundTrip(int presses);
  // Compares nothing yet: play does so once the frame given here has run.
  void endRoundTripAt(std::uint64_t frame) {
    roundTrip_.ending = true;
    roundTrip_.end = frame;
  }
  // Compares, when nothing but the presses touched the map meanwhile.
  void finishRoundTrip();
  // act calls this before it does anything that isn't part of the trip. With no trip under way it
  // changes no count.
  void dropRoundTrip() {
    if (roundTrip_.on) ++roundTripsDropped_;
    roundTrip_.on = false;
  }
  // Main Menu's Undo row, then its Redo row.
  void menuUndoRedo();

  // --- the menu, worked with its keys -------------------------------------------------------
  // A row to reach: on `page`, the row whose label holds `label`, else the row `index`.
  struct Goal {
    std::int32_t page = 0;
    // Matched as part of a row's label, the first such row winning; when empty, `index` decides.
    std::string label;
    // Negative asks for a random row.
    int index = -1;
    // Counts calls of stepGoal rather than frames: busy frames and those act lets pass idly don't
    // use it up.
    int framesLeft = 0;
    std::function<void()> then;  // once the row is activated
  };
  // Replaces a goal still under way, whose `then` is dropped without being run.
  void aim(std::int32_t page, std::string label, int index = -1,
           std::function<void()> then = {}) {
    goal_ = Goal{page, std::move(label), index, 90, std::move(then)};
    hasGoal_ = true;
  }
  // One key press towards the goal; false when there is nothing to do.
  bool stepGoal();
  std::int32_t routeTo(std::int32_t page) const;

  // --- choosing what to do ----------------------------------------------------------------
  void act();
  void actClosed();
  void actTyping();
  void actOpen();
  void fault();
  void placeSomething();
  int pick(const std::vector<Choice>& choices);

  void setUp();
  void windDown();
  // One line on stderr of how far the run got and what the world holds.
  void sayProgress();
  void tearDown();
  void writeStartMaps();

  std::uint64_t seed_;
  Random random_;
  std::ostream& report_;
  Outcome outcome_;
  // Still 0 during setUp, so a failure there is reported as frame 0. windDown goes on counting
  // where play stopped.
  std::uint64_t frame_ = 0;
  std::deque<std::string> recent_;
  struct Release {
    // The first frame at whose start it runs.
    std::uint64_t due;
    std::function<void()> undo;
    // False for the end of a fault in the game, which inputHeld passes over.
    bool input = true;
  };
  std::vector<Release> releases_;
  Goal goal_;
  bool hasGoal_ = false;
  int busyFrames_ = 0;  // a hold under way: no new action meanwhile
  // While true, act spends some of the busy frames moving the mouse.
  bool dragging_ = false;
  // The working folder from before the run, which tearDown goes back to.
  fs::path previousFolder_;
  fs::path root_;
  Checker checker_;
  std::set<std::int32_t> pagesSeen_;
  RoundTrip roundTrip_;
  std::uint64_t roundTripsCompared_ = 0, roundTripsDropped_ = 0;
};

// Draws r below the sum of the weights and takes them off in turn until it falls below zero. With
// weights 3, 2, 3 and r = 4: 4 - 3 = 1, then 1 - 2 = -1, so the second entry is chosen. An empty
// list gives 0, so callers must pass at least one choice.
int Monkey::pick(const std::vector<Choice>& choices) {
  int total = 0;
  for (const Choice& c : choices) total += c.weight;
  int r = random_.below(total);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    r -= choices[i].weight;
    if (r < 0) return static_cast<int>(i);
  }
  return 0;
}

// The page from which the link to `page` is taken. Load Map is looked for under Map File, other
// pages under Main Menu.
std::int32_t Monkey::routeTo(std::int32_t page) const {
  if (page == qor::ui::loadMapPage) return qor::ui::mapFilePage;
  return qor::ui::mainMenuPage;
}

// Reads the menu afresh at each call and presses one key, so it finds its way even if other input
// moved the cursor or changed the page meanwhile. Returning false lets act choose something else
// in the same frame.
bool Monkey::stepGoal() {
  if (!hasGoal_) return false;
  // The goal is also given up when the editor closes or a text entry opens, where a key such as H
  // would no longer work the menu.
  if (--goal_.framesLeft < 0 || qor::textEntryOpen() || !qor::editorOpen()) {
    hasGoal_ = false;
    return false;
  }
  if (!qor::ui::isMenuVisible()) {
    tap(qor::keyH);
    return true;
  }
  std::int32_t current = qor::ui::currentPageIndex();
  const qor::ui::Page& page = qor::ui::pageAt(current);
  int n = static_cast<int>(page.rows.size());
  int target = -1;
  if (current == goal_.page) {
    for (int i = 0; i < n && !goal_.label.empty(); ++i) {
      if (page.rows[static_cast<std::size_t>(i)].label.find(goal_.label) != std::string::npos) {
        target = i;
        break;
      }
    }
    if (target < 0 && goal_.label.empty() && n > 0) {
      // A given index is wrapped to the length of the page: index 7 on a page of 5 rows means row
      // 2.
      target = goal_.index < 0 ? random_.below(n) : goal_.index % n;
      // Kept for the next call, which would otherwise draw another row and leave the cursor
      // wandering.
      goal_.index = target;
    }
    // The page has no row with that label, or no rows at all.
    if (target < 0) {
      hasGoal_ = false;
      return false;
    }
  } else {
    std::int32_t via = routeTo(goal_.page);
    if (current != via) {
      // Off the route, one step back and another look next time. The exception is Main Menu when
      // the goal is Load Map: from there the route leads forward through Map File.
      if (current != qor::ui::mainMenuPage || via != qor::ui::mapFilePage) {
        tap(qor::keyBackspace);
        return true;
      }
      via = qor::ui::mapFilePage;
    }
    // With Load Map as the goal, this is Map File while on Main Menu, and Load Map once on Map
    // File.
    std::int32_t next = current == via ? goal_.page : via;
    for (int i = 0; i < n; ++i) {
      const qor::ui::MenuItem& row = page.rows[static_cast<std::size_t>(i)];
      // The search runs on after a match, so of several links to the same page the last one is
      // used.
      if (row.type == qor::ui::MenuItemType::Link && row.targetPage == next) target = i;
    }
    // This page has no link to the next one, so pressing on would not get nearer.
    if (target < 0) {
      hasGoal_ = false;
      return false;
    }
  }
  if (page.cursor != target) {
    // Steps down from the cursor, counting past the last row to the first. With 10 rows, cursor 8
    // and target 1 this is (1 - 8 + 10) % 10 = 3, against 7 steps up, so Down is pressed. Adding n
    // first keeps the remainder from being negative.
    int down = (target - page.cursor + n) % n;
    tap(down <= n - down ? qor::keyDown : qor::keyUp);
    return true;
  }
  tap(qor::keyEnter);
  note("menu: " + page.title + " / " + page.rows[static_cast<std::size_t>(target)].label);
  // On a page along the route the Enter followed a link, and the goal stays for the page that
  // opens.
  if (current == goal_.page) {
    hasGoal_ = false;
    // A `then` that wants a new goal must set it through later: calling aim from inside would
    // overwrite goal_.then while it is running.
    if (goal_.then) goal_.then();
  }
  return true;
}

// Both halves go through later, so `frames` must be at least 1: with 0, press and release would
// both fall on the next frame and the host would never run with the key down.
void Monkey::pressAt(int frames, Way way) {
  constexpr std::uint16_t start = 0x0010, leftStick = 0x0040;
  if (way == Way::padStart || way == Way::padStickStart) {
    auto mask = static_cast<std::uint16_t>(way == Way::padStart ? start : start | leftStick);
    later(frames, [this, mask] { host().input().pad(0).buttons |= mask; });
    later(frames + 1, [this, mask] {
      PadRecord& record = host().input().pad(0);
      record.buttons = static_cast<std::uint16_t>(record.buttons & ~mask);
    });
    return;
  }
  std::uint32_t key = way == Way::ctrlY ? qor::keyY : qor::keyZ;
  bool shift = way == Way::ctrlShiftZ;
  later(frames, [this, key, shift] {
    // Ctrl goes down and up again with every single press, unlike the undo burst in actOpen, which
    // holds it throughout.
    host().keyDown(qor::keyCtrl);
    if (shift) host().keyDown(qor::keyShift);
    host().keyDown(key);
  });
  later(frames + 1, [this, key, shift] {
    host().keyUp(key);
    if (shift) host().keyUp(qor::keyShift);
    host().keyUp(qor::keyCtrl);
  });
}

void Monkey::undoThenRedo(int undos, int redos) {
  // Asked before the presses are queued, as they would count as held themselves. Something still
  // held could change the map midway, and with fewer steps than undos some presses would do
  // nothing.
  bool compare = undos == redos && !inputHeld() &&
                 qor::undoSteps().size() >= static_cast<std::size_t>(undos);
  // Queued ahead of the first press, which is due on the same frame, so the picture shows the map
  // before the first undo.
  if (compare) later(1, [this, undos] { startRoundTrip(undos); });
  Way back = undoWay(), forth = redoWay();
  // Asked for on frame 10 with 2 undos and 2 redos, the undos go down on frames 11 and 13, the
  // redos on 15 and 17, and the last key is up on 18.
  for (int i = 0; i < undos; ++i) pressAt(2 * i + 1, back);
  for (int i = 0; i < redos; ++i) pressAt(2 * (undos + i) + 1, forth);
  int frames = 2 * (undos + redos);
  if (compare) {
    // Queued behind startRoundTrip, which replaces the whole record and would wipe an end set now.
    // frame_ is one higher by the time it runs, hence the - 1: from frame 10 with 8 frames of
    // presses, 11 + 8 - 1 = 18.
    later(1, [this, frames] { endRoundTripAt(frame_ + static_cast<std::uint64_t>(frames) - 1); });
  }
  // One more than the presses take. From frame 10 with 8 frames of presses, act holds back through
  // frame 19, and the comparison comes after frame 18.
  busyFrames_ = frames + 1;
  note(std::string(wayName(back)) + " x" + std::to_string(undos) + ", then " + wayName(forth) +
       " x" + std::to_string(redos));
}

void Monkey::startRoundTrip(int presses) {
  // The values stand in the order of RoundTrip's members. A trip still on is overwritten without
  // being counted.
  roundTrip_ = RoundTrip{true, false, frame_, 0, presses, pictureOfMap(), checker_.told(),
                         qor::undoSteps().size(), qor::redoSteps().size()};
}

// Whether the trip was disturbed is settled first, from the checker's counts and the lengths of
// the history; the pictures are compared after that.
void Monkey::finishRoundTrip() {
  RoundTrip& trip = roundTrip_;
  trip.on = false;
  const Checker::Told& now = checker_.told();
  auto presses = static_cast<std::uint64_t>(trip.presses);
  // Each press did something, nothing else came or went: the same steps are there again.
  bool clean = now.undos - trip.told.undos == presses && now.redos - trip.told.redos == presses &&
               now.nothing == trip.told.nothing && now.uncreated == trip.told.uncreated &&
               now.clears == trip.told.clears && qor::undoSteps().size() == trip.toUndo &&
               qor::redoSteps().size() == trip.toRedo;
  // After a disturbed trip the map may rightly differ, so it is counted and not judged.
  if (!clean) {
    ++roundTripsDropped_;
    return;
  }
  ++roundTripsCompared_;
  std::string different = differences(trip.before, pictureOfMap());
  if (!different.empty()) {
    fail(std::to_string(trip.presses) + " undo" + (trip.presses == 1 ? "" : "s") +
         " and as many redos from frame " + std::to_string(trip.start) +
         " changed the map: " + different);
  }
}

// Two goals in a row, as a goal ends with the row it activates. If either row can't be reached,
// stepGoal returns false and act drops the trip.
void Monkey::menuUndoRedo() {
  note("aim: Main Menu / Undo, then Redo");
  // `then` runs when Enter is down but the host hasn't yet had its frame, so the picture taken in
  // it still shows the map before the undo.
  aim(qor::ui::mainMenuPage, "Undo", -1, [this] {
    // The Enter just pressed is the Undo row's.
    if (!inputHeld(1)) startRoundTrip(1);
    // Covers the two frames until the Redo goal is set. With no goal act would choose something
    // else and drop the trip.
    busyFrames_ = 2;
    later(2, [this] {
      aim(qor::ui::mainMenuPage, "Redo", -1, [this] {
        // play compares after this same frame's runFrame, the one that first sees the Enter.
        if (roundTrip_.on) endRoundTripAt(frame_);
      });
    });
  });
}

void Monkey::placeSomething() {
  static constexpr std::int32_t placePages[] = {qor::ui::placePropPage, qor::ui::placeVehiclePage,
                                                qor::ui::placePedPage};
  // Props come up 70 times in 100, vehicles and peds about 15 times each.
  std::int32_t page = placePages[random_.chance(70) ? 0 : random_.between(1, 2)];
  note("aim: place from page " + std::to_string(page));
  aim(page, "", -1, [this] {
    // The category row opened the models page; a model row there starts placing.
    later(2, [this] { aim(qor::ui::modelsPage, "", -1); });
  });
}

// The choices capture by reference because one of them runs before this returns. What they hand to
// afterwards runs many frames later, so it captures `this` and copies, and asks world() for the
// memory again.
void Monkey::fault() {
  GameMemory& memory = world().memory();
  std::vector<Choice> faults = {
      {3, "broken task link",
       [&] {
         // An enumerator beyond these bounds, 0 to 15 for links and 0 to 3 for faults, isn't drawn
         // until they are raised.
         auto link = static_cast<GameMemory::Link>(random_.below(16));
         auto kind = static_cast<GameMemory::Fault>(random_.below(4));
         memory.breakLink(link, kind);
         note("fault: task link " + std::to_string(static_cast<int>(link)) + " broken (" +
              std::to_string(static_cast<int>(kind)) + ")");
         afterwards(random_.between(30, 600), [this] {
           world().memory().restore();
           note("fault: task links restored");
         });
       }},
      {2, "task outcome",
       [&] {
         auto outcome = static_cast<GameMemory::TaskOutcome>(random_.below(4));
         int frames = random_.between(0, 40);
         memory.setTaskOutcome(outcome);
         memory.setTaskFrames(frames);
         note("fault: tasks end " + std::to_string(static_cast<int>(outcome)) + " after " +
              std::to_string(frames) + " frames");
         // The outcome goes back to entity later, while the number of frames drawn above stays
         // until another is drawn.
         afterwards(random_.between(60, 900), [this] {
           world().memory().setTaskOutcome(GameMemory::TaskOutcome::entity);
         });
       }},
      {3, "refused delete",
       [&] {
         const auto& items = qor::mapDocument().items;
         if (items.empty()) return;
         const qor::MapItem& item = items[static_cast<std::size_t>(random_.below(
             static_cast<int>(items.size())))];
         // An item without an entity offers nothing to refuse, so this turn passes without a
         // fault.
         if (item.entity.isZero()) return;
         // No end is planned for this refusal, unlike most other faults here.
         world().setRefusesDelete(item.entity, true);
         note("fault: the game refuses to delete #" + std::to_string(item.id));
       }},
      {1, "model refuses delete",
       [&] {
         const auto& items = qor::mapDocument().items;
         if (items.empty()) return;
         // A copy of the key, since the item may have left the map by the time the refusal ends.
         ModelKey key = items[static_cast<std::size_t>(random_.below(
                                  static_cast<int>(items.size())))].key;
         world().setModelRefusesDelete(key, true);
         // The checker hears of the model as well, but not of the refusal's end.
         checker_.modelRefusesDelete(key);
         note("fault: the game refuses to delete a model");
         afterwards(random_.between(30, 600),
                    [this, key] { world().setModelRefusesDelete(key, false); });
       }},
      {3, "failing spawns",
       [&] {
         auto type = static_cast<sim::EntityType>(random_.below(3));
         world().setHostSpawnFails(type, true);
         note("fault: host spawns fail for type " + std::to_string(static_cast<int>(type)));
         afterwards(random_.between(30, 900),
                    [this, type] { world().setHostSpawnFails(type, false); });
       }},
      {3, "model never loads",
       [&] {
         const auto& entries = checker_.catalogueKeys();
         if (entries.empty()) return;
         ModelKey key = entries[static_cast<std::size_t>(random_.below(
             static_cast<int>(entries.size())))];
         world().setNeverLoads(key, true);
         note("fault: a model never loads");
         afterwards(random_.between(60, 1200),
                    [this, key] { world().setNeverLoads(key, false); });
       }},
      {1, "slow models",
       [&] {
         // Stays in force until another delay is drawn; 0 is among the values.
         int frames = random_.between(0, 90);
         world().setDefaultModelLoadDelay(frames);
         note("fault: models load in " + std::to_string(frames) + " frames");
       }},
      {2, "player gone",
       [&] {
         world().setPlayerPresent(false);
         note("fault: the player is gone");
         // If the player goes again before this runs, the earlier timer ends both absences.
         afterwards(random_.between(2, 300), [this] {
           world().setPlayerPresent(true);
           note("fault: the player is back");
         });
       }},
  };
  int i = pick(faults);
  faults[static_cast<std::size_t>(i)].act();
}

// The editor key is pressed 70 times in 100, the pad's way in 9 times, and some other key 21
// times, to try input while the editor is closed.
void Monkey::actClosed() {
  if (random_.chance(70)) {
    tap(editorKey());
    note("open the editor");
  } else if (random_.chance(30)) {
    padButton(0, 0x0100, 3);  // LB held, then R3 pressed
    padButton(0, 0x0080, 1);
    note("pad: LB + R3");
  } else {
    static constexpr std::uint32_t keys[] = {qor::keyF, qor::keyC, qor::keyDelete, qor::keyEscape,
                                             qor::keyTab, qor::keyG, qor::keyW, qor::keyH};
    // The bound is written by hand and must match the length of the list above it; the same goes
    // for the other key and row lists in this class.
    std::uint32_t vk = keys[random_.below(8)];
    tap(vk);
    note("key " + std::to_string(vk) + " with the editor closed");
  }
}

// In 100 turns about 70 type a character, 10 press Backspace, 13 Enter and 7 Esc, so a text grows
// to some length before it is taken or dropped.
void Monkey::actTyping() {
  int r = random_.below(100);
  if (r < 70) {
    static constexpr char typed[] = "abcxyz0123456789.- _";
    // sizeof counts the closing null of the string, which must not be drawn.
    char c = typed[random_.below(static_cast<int>(sizeof typed - 1))];
    // Letters and digits have their upper-case ASCII code as virtual key, so 'c' becomes 'C'. The
    // signs have key codes of their own, and the underscore shares its key with the minus.
    std::uint32_t vk = c >= 'a' && c <= 'z' ? static_cast<std::uint32_t>(c - 'a' + 'A')
                       : c == '.'           ? qor::keyPeriod
                       : c == '-'           ? qor::keyMinus
                       : c == ' '           ? qor::keySpace
                       : c == '_'           ? qor::keyMinus
                                            : static_cast<std::uint32_t>(c);
    if (c == '_') host().keyDown(qor::keyShift);
    tap(vk);
    // Queued after tap's own release, so the minus key goes up before Shift does.
    if (c == '_') later(1, [this] { host().keyUp(qor::keyShift); });
    note(std::string("type ") + c);
  } else if (r < 80) {
    tap(qor::keyBackspace);
    note("type Backspace");
  } else if (r < 93) {
    tap(qor::keyEnter);
    note("type Enter");
  } else {
    tap(qor::keyEscape);
    note("type Esc");
  }
}

// The weights are shares of their sum, which changes with the state: placing is likelier on an
// empty map, and a click likelier while something is being placed. The list is built anew at each
// call, so it follows that state.
void Monkey::actOpen() {
  const qor::MapDocument& doc = qor::mapDocument();
  bool haveItems = !doc.items.empty();
  std::vector<Choice> choices = {
      {haveItems ? 4 : 12, "place", [&] { placeSomething(); }},
      {qor::placing() ? 14 : 6, "click",
       [&] {
         int how = random_.below(3);
         if (how == 0) {
           mouseButton(0, true);
           later(1, [this] { mouseButton(0, false); });
         } else if (how == 1) {
           tap(qor::keyF);
         } else {
           padButton(random_.below(2), 0x1000, 1);
         }
         note(std::string("click by ") + (how == 0 ? "mouse" : how == 1 ? "F" : "pad A"));
       }},
      {4, "shift click",
       [&] {
         host().keyDown(qor::keyShift);
         mouseButton(0, true);
         later(1, [this] {
           mouseButton(0, false);
           host().keyUp(qor::keyShift);
         });
         note("Shift + click");
       }},
      {8, "look",
       [&] {
         int dx = random_.between(-400, 400), dy = random_.between(-200, 200);
         mouse(dx, dy);
         note("mouse " + std::to_string(dx) + " " + std::to_string(dy));
       }},
      {3, "drag",
       [&] {
         mouseButton(0, true);
         dragging_ = true;
         int frames = random_.between(3, 40);
         // Keeps act from starting anything else during the drag; it moves the mouse instead. The
         // release on the last of these frames comes before act, so the mouse is still by then.
         busyFrames_ = frames;
         later(frames, [this] {
           mouseButton(0, false);
           dragging_ = false;
         });
         note("drag for " + std::to_string(frames) + " frames");
       }},
      {1, "right button",
       [&] {
         mouseButton(1, true);
         later(random_.between(1, 30), [this] { mouseButton(1, false); });
         note("right button");
       }},
      {3, "wheel",
       [&] {
         // May be 0, a wheel event without movement. A notch is 120 units, as Windows counts them.
         int notches = random_.between(-3, 3);
         if (random_.chance(30)) host().keyDown(qor::keyShift);
         host().input().mouseWheel(notches * 120);
         sim::settleRawInput();
         later(1, [this] { host().keyUp(qor::keyShift); });
         note("wheel " + std::to_string(notches));
       }},
      {10, "hold a move key",
       [&] {
         static constexpr std::uint32_t keys[] = {qor::keyI, qor::keyJ, qor::keyK, qor::keyL,
                                                  qor::keyU, qor::keyO, qor::keyZ, qor::keyX,
                                                  qor::keyW, qor::keyA, qor::keyS, qor::keyD,
                                                  qor::keyQ, qor::keyE, qor::keySpace, qor::keyCtrl,
                                                  qor::keyShift, qor::keyAlt};
         std::uint32_t vk = keys[random_.below(18)];
         int frames = random_.between(1, 50);
         tap(vk, frames);
         // Shift is held just as long as the key. busyFrames_ isn't set, so clicks, menu keys and
         // other holds can fall into the same stretch.
         if (random_.chance(20)) tap(qor::keyShift, frames);
         note("hold " + std::to_string(vk) + " for " + std::to_string(frames));
       }},
      {6, "world key",
       [&] {
         static constexpr std::uint32_t keys[] = {qor::keyTab, qor::keyEscape, qor::keyC,
                                                  qor::keyDelete, qor::keyG, qor::keyB};
         std::uint32_t vk = keys[random_.below(6)];
         tap(vk);
         note("key " + std::to_string(vk));
       }},
      {1, "shift delete",
       [&] {
         chord(qor::keyShift, qor::keyDelete);
         note("Shift + Delete");
       }},
      {2, "undo burst",
       [&] {
         int n = random_.chance(70) ? 1 : random_.between(2, 40);
         // Ctrl stays down for the whole burst. With n = 3, Z goes down 1, 3 and 5 frames from now
         // and up at 2, 4 and 6, and Ctrl follows at 8, when the busy frames end as well.
         host().keyDown(qor::keyCtrl);
         for (int i = 0; i < n; ++i) {
           later(2 * i + 1, [this] { host().keyDown(qor::keyZ); });
           later(2 * i + 2, [this] { host().keyUp(qor::keyZ); });
         }
         later(2 * n + 2, [this] { host().keyUp(qor::keyCtrl); });
         busyFrames_ = 2 * n + 2;
         note("Ctrl+Z x" + std::to_string(n));
       }},
      {2, "redo burst",
       [&] {
         // May well ask for more redos than there are steps, so presses with nothing left to redo
         // are tried too.
         int n = random_.chance(70) ? 1 : random_.between(2, 40);
         Way way = redoWay();
         for (int i = 0; i < n; ++i) pressAt(2 * i + 1, way);
         busyFrames_ = 2 * n + 1;
         note(std::string(wayName(way)) + " x" + std::to_string(n));
       }},
      {5, "undo, then redo",
       [&] {
         int n = random_.chance(50) ? 1 : random_.between(2, 12);
         // Mostly no more than there is to undo, as a player who sees what comes back.
         int steps = static_cast<int>(qor::undoSteps().size());
         // With nothing to undo n stays as drawn, so presses on an empty history are tried as
         // well.
         if (steps > 0 && random_.chance(80)) n = std::min(n, steps);
         // Unequal numbers aren't compared; they leave the history partly redone, or press Redo
         // beyond its end.
         undoThenRedo(n, random_.chance(80) ? n : random_.between(1, n + 3));
       }},
      {1, "menu undo and redo", [&] { menuUndoRedo(); }},
      {1, "menu redo",
       [&] {
         int more = random_.chance(70) ? 0 : random_.between(1, 5);
         aim(qor::ui::mainMenuPage, "Redo", -1, [this, more] {
           // The row's own Enter goes up one frame from now, so the first extra one comes at 2.
           // With more = 3 they go down at 2, 4 and 6, the last is up at 7, and 2 * 3 + 1 busy
           // frames keep other keys away until then.
           for (int i = 0; i < more; ++i) later(2 * i + 2, [this] { tap(qor::keyEnter); });
           busyFrames_ = 2 * more + 1;
         });
         note("aim: Main Menu / Redo, then Enter x" + std::to_string(more));
       }},
      {2, "save",
       [&] {
         chord(qor::keyCtrl, qor::keyS);
         note("Ctrl+S");
       }},
      {14, "menu key",
       [&] {
         // Up and Down stand in the list twice, so each is drawn 2 times in 9.
         static constexpr std::uint32_t keys[] = {qor::keyUp,   qor::keyDown,  qor::keyLeft,
                                                  qor::keyRight, qor::keyEnter, qor::keyBackspace,
                                                  qor::keyUp,   qor::keyDown,  qor::keyH};
         std::uint32_t vk = keys[random_.below(9)];
         // One press in ten is held for longer, up to 60 frames.
         tap(vk, random_.chance(10) ? random_.between(2, 60) : 1);
         note("menu key " + std::to_string(vk));
       }},
      {6, "pad",
       [&] {
         int pad = random_.below(2);
         int bit = random_.below(16);
         // Both become bit 12, which is therefore drawn 3 times in 16 and the others once.
         if (bit == 10 || bit == 11) bit = 12;  // no such buttons
         int frames = random_.chance(15) ? random_.between(2, 60) : 1;
         padButton(pad, static_cast<std::uint16_t>(1u << bit), frames);
         note("pad " + std::to_string(pad + 1) + " button bit " + std::to_string(bit));
       }},
      {3, "stick",
       [&] {
         int pad = random_.below(2);
         PadRecord& record = host().input().pad(pad);
         // The full range of a 16-bit axis, both extremes included. The 65536 values between them
         // fit the int that below takes.
         auto value = [&] { return static_cast<std::int16_t>(random_.between(-32768, 32767)); };
         int which = random_.below(3);
         if (which == 0) {
           record.leftX = value();
           record.leftY = value();
         } else if (which == 1) {
           record.rightX = value();
           record.rightY = value();
         } else {
           record.leftTrigger = static_cast<std::uint8_t>(random_.below(256));
           record.rightTrigger = static_cast<std::uint8_t>(random_.below(256));
         }
         later(random_.between(1, 40), [this, pad] {
           PadRecord& r = host().input().pad(pad);
           // Sticks and triggers go back to rest together, while the buttons are kept: those held
           // belong to other releases, which clear their own bits.
           std::uint16_t buttons = r.buttons;
           r = PadRecord{};
           r.buttons = buttons;
         });
         note("pad " + std::to_string(pad + 1) + " stick or trigger " + std::to_string(which));
       }},
      {2, "map file",
       [&] {
         // These must be part of the labels the page shows; a label that isn't found ends the goal
         // without a key press.
         static constexpr const char* rows[] = {"Save", "Load This Map On Start",
                                                "Reload Autoloaded Maps", "Unload Autoloaded Maps",
                                                "Name...", "Export Coordinates", "New Map"};
         const char* row = rows[random_.below(7)];
         std::string label = row;
         aim(qor::ui::mapFilePage, label, -1, [this, label] {
           if (label == "New Map" && random_.chance(80)) {
             // A second Enter 2 to 30 frames after the first, on whatever row the cursor is by
             // then.
             later(random_.between(2, 30), [this] { tap(qor::keyEnter); note("New Map again"); });
           }
         });
         note("aim: Map File / " + label);
       }},
      {2, "load",
       [&] {
         aim(qor::ui::loadMapPage, "", -1);
         note("aim: a map to load");
       }},
      {3, "some page",
       [&] {
         std::int32_t page = random_.below(qor::ui::menuPageCount);
         // placeSomething reaches the models page by way of a category row, so here another page
         // takes its place.
         if (page == qor::ui::modelsPage) page = qor::ui::copyToolsPage;
         aim(page, "", -1);
         note("aim: a row of page " + std::to_string(page));
       }},
      {1, "leave", [&] { tap(editorKey()); note("close the editor"); }},
      {1, "focus",
       [&] {
         auto focus = random_.chance(50) ? sim::Host::Focus::otherProgram : sim::Host::Focus::none;
         host().setFocus(focus);
         note("focus away");
         // Queued as input, so while the focus is away inputHeld is true and no round trip is
         // started.
         later(random_.between(1, 120), [this] { host().setFocus(sim::Host::Focus::game); });
       }},
      {1, "stall",
       [&] {
         // From 0.01 to 3 seconds.
         double seconds = random_.between(1, 300) / 100.0;
         host().stallNextFrame(seconds);
         note("stall " + std::to_string(seconds) + " s");
       }},
      {2, "fault", [&] { fault(); }},
  };
  int i = pick(choices);
  choices[static_cast<std::size_t>(i)].act();
}

// The order of the tests matters. Busy frames come first so that nothing cuts into a sequence of
// presses, and an open text entry comes before the menu goal, whose keys it would take. A step
// towards a goal doesn't drop a round trip, because menuUndoRedo works its own trip through goals.
void Monkey::act() {
  if (busyFrames_ > 0) {
    --busyFrames_;
    // The mouse moves on about 60 in 100 frames of a drag and rests on the others.
    if (dragging_ && random_.chance(60)) mouse(random_.between(-30, 30), random_.between(-30, 30));
    return;
  }
  if (random_.chance(35)) return;  // frames go by: jobs run, moves close
  if (qor::textEntryOpen()) {
    dropRoundTrip();
    actTyping();
  } else if (!qor::editorOpen()) {
    dropRoundTrip();
    actClosed();
  } else if (!stepGoal()) {
    dropRoundTrip();
    actOpen();
  }
}

void Monkey::writeStartMaps() {
  // A map to load and one that loads on start, made of the sample lists' models.
  qor::MapDocument doc;
  doc.mapName = "yard plan";
  const std::vector<ModelKey>& keys = checker_.catalogueKeys();
  const std::vector<std::string>& names = checker_.catalogueNames();
  // An empty catalogue gives maps without items, and below is never asked to pick from nothing.
  for (int i = 0; i < 6 && !keys.empty(); ++i) {
    qor::MapItem item;
    // One index serves names, keys and kinds, which must run in step.
    std::size_t k = static_cast<std::size_t>(random_.below(static_cast<int>(keys.size())));
    item.model = names[k];
    item.key = keys[k];
    item.kind = checker_.catalogueKinds()[k];
    item.position = Vec4{static_cast<float>(random_.between(-20, 20)),
                         static_cast<float>(random_.between(-20, 20)), 0, 0};
    item.rotation = Vec4{0, 0, static_cast<float>(random_.between(-180, 180)), 0};
    doc.items.push_back(item);
  }
  std::string text = qor::writeMapXml(doc);
  std::FILE* f = std::fopen((root_ / "QORMapEditor" / "Maps" / "yard plan.xml").c_str(), "wb");
  if (f) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  doc.mapName = "fence";
  // The first three items at most; taking the smaller number keeps resize from adding empty ones.
  doc.items.resize(std::min<std::size_t>(doc.items.size(), 3));
  text = qor::writeMapXml(doc);
  f = std::fopen((root_ / "QORMapEditor" / "Maps" / "Autoload" / "fence.xml").c_str(), "wb");
  if (f) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // A map as a careless hand or another tool writes one: numbers the game can't use, places
  // beyond the world, names that break XML; the editor must keep every one of them away from
  // the game and from the next save.
  std::string first = names.empty() ? std::string("prop_crate_01") : names.front();
  // 3e38 still fits a float, whose largest value is about 3.4e38, while 1e39 does not. So the
  // numbers cover what parses but lies far outside the world, what overflows, and what is no
  // number at all.
  text = "<?xml version=\"1.0\"?>\n<QORMap name=\"a<b&c\">\n"
         "  <Item model=\"" + first + "\" x=\"nan\" y=\"1\" z=\"0\"/>\n"
         "  <Item model=\"" + first + "\" x=\"inf\" y=\"-inf\" z=\"1e39\"/>\n"
         "  <Item model=\"" + first + "\" x=\"3e38\" y=\"-25000\" z=\"9000\" yaw=\"nan\"/>\n"
         "  <Item model=\"say\"hi\"\" key=\"0x1234\" x=\"2\" y=\"2\" pitch=\"1e30\"/>\n"
         "  <Item model=\"fish&chips\" key=\"0x4321\" x=\"3\" y=\"3\"/>\n"
         "  <Hide model=\"h\" key=\"0x5\" x=\"nan\" radius=\"1e39\"/>\n"
         "  <Hide model=\"h\" key=\"0x6\" x=\"1\" radius=\"inf\"/>\n"
         "</QORMap>\n";
  f = std::fopen((root_ / "QORMapEditor" / "Maps" / "hostile.xml").c_str(), "wb");
  if (f) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// The order counts: the folder and its lists must be there before the working folder moves into
// it, the host must be reset before its world is filled, the catalogue must be learned before the
// start maps draw from it, and the scripts come last, when files and callbacks are in place.
void Monkey::setUp() {
  previousFolder_ = fs::current_path();
  // Process id and seed together keep runs side by side out of each other's folder.
  root_ = fs::temp_directory_path() /
          ("qor-monkey-" + std::to_string(::getpid()) + "-" + std::to_string(seed_));
  fs::remove_all(root_);
  fs::create_directories(root_);
  // The run works on a copy, so what the editor saves doesn't land in the source tree.
  fs::copy(fs::path(QOR_SOURCE_DIR) / "data" / "QORMapEditor", root_ / "QORMapEditor",
           fs::copy_options::recursive);
  fs::create_directories(root_ / "QORMapEditor" / "Maps" / "Autoload");
  // Lines a list may hold that no map or favourites file could keep, and a box no model has.
  if (std::FILE* props = std::fopen((root_ / "QORMapEditor" / "props.txt").c_str(), "ab")) {
    // Starts with a line break in case the list's last line has none; the file is opened for
    // appending.
    const char odd[] = "\nOdd|fish&chips\nOdd|say\"hi\"\nOdd| pad \nOdd|#hash\n"
                       "Odd|prop_huge_box||-3e38,0,0|3e38,1,1\n";
    std::fwrite(odd, 1, sizeof odd - 1, props);
    std::fclose(props);
  }
  fs::current_path(root_);  // the data folder is QORMapEditor under it
  qor::stopRawMouse();
  qor::resetPlugin();
  sim::resetHost();
  sim::World& w = world();
  sim::loadModelLists(w, "QORMapEditor");
  std::string error;
  // A failure here leaves outcome_.ok false, so play runs no frame and goes on to its summary and
  // tearDown.
  if (!sim::buildDemoYard(w, error)) fail("the demo yard can't be built: " + error);
  checker_.learnCatalogue("QORMapEditor");
  writeStartMaps();
  host().setGameVersion(random_.chance(70) ? qor::knownGameBuild : 12345u);
  if (random_.chance(30)) host().input().setPadSource(sim::HostInput::PadSource::xinput);
  host().setKeyRepeat(random_.chance(50));
  w.onFault([this](const std::string& message) { fail("the game saw a fault: " + message); });
  // The report is flushed at once, so it is out even if the program gets no further.
  host().onFatal([this](const std::string& message) {
    fail("the host stopped: " + message);
    report_.flush();
  });
  host().onNotification([this](const std::string& text) { checker_.notified(text); });
  host().onLogLine([this](const std::string& text) { checker_.logged(text); });
  scriptRegister(&monkeyModule, qor::mainScript);
  scriptRegister(&monkeyModule, qor::jobScript);
  keyboardHandlerRegister(qor::onKeyboardMessage);
}

// The game behaves again and nothing is pressed: every job must then come to its end, the
// invariants holding all the while, and the creations counted must come to none.
void Monkey::windDown() {
  for (Release& r : releases_) r.undo();
  releases_.clear();
  sim::World& w = world();
  w.memory().restore();
  w.memory().setTaskOutcome(GameMemory::TaskOutcome::entity);
  for (auto type : {sim::EntityType::object, sim::EntityType::vehicle, sim::EntityType::ped}) {
    w.setHostSpawnFails(type, false);
  }
  for (ModelKey key : checker_.catalogueKeys()) w.setNeverLoads(key, false);
  w.setPlayerPresent(true);
  host().setFocus(sim::Host::Focus::game);
  // Far more frames than the jobs should need; reaching it counts as a job that never ends.
  constexpr int limit = 20000;
  for (int i = 0; i < limit && outcome_.ok; ++i, ++frame_) {
    // Asked before the frame is run, so a run that ends with no job under way needs no further
    // frame.
    if (qor::jobsWaiting() == 0 && qor::runningJobName().empty()) {
      if (qor::pendingCreates() != 0) {
        fail("no job is left, and pendingCreates is " + std::to_string(qor::pendingCreates()));
      }
      return;
    }
    host().runFrame();
    std::string broken = checker_.check();
    ++outcome_.checks;
    // Asked for only when the check found nothing, so the first finding isn't overwritten.
    if (broken.empty()) broken = checker_.takeSaveFault();
    if (!broken.empty()) fail(broken);
  }
  // The loop also ends on a failure, which has been reported already.
  if (outcome_.ok) fail("the jobs have not ended " + std::to_string(limit) + " frames on");
}

void Monkey::tearDown() {
  keyboardHandlerUnregister(qor::onKeyboardMessage);
  scriptUnregister(&monkeyModule);
  qor::stopRawMouse();
  qor::resetPlugin();
  sim::resetHost();
  // Must come before the folder is removed: the process would be left in a folder that is gone,
  // and the next setUp could not read its working folder.
  fs::current_path(previousFolder_);
  // With an error code remove_all doesn't throw, so leftover files can't turn a finished run into
  // a crash.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// Goes to stderr, apart from the report. The tests add up as 0 or 1: an entity is the game's if
// the game placed it or it is the player, and no script's if it is neither of these nor kept.
void Monkey::sayProgress() {
  std::size_t game = 0, unkept = 0;
  for (const sim::Entity* e : sim::host().world().entities()) {
    game += e->placedByGame || e->player;
    unkept += !e->kept && !e->placedByGame && !e->player;
  }
  std::cerr << "monkey: seed " << seed_ << ": frame " << frame_ << ", "
            << qor::mapDocument().items.size() << " items, "
            << sim::host().world().entityCount() << " entities in the world (" << game
            << " the game's, " << unkept << " no script's, " << qor::autoloadState().entities.size()
            << " autoloaded, " << qor::leftBehindEntities().size() << " left behind)\n";
}

Outcome Monkey::play(std::uint64_t frames) {
  setUp();
  for (frame_ = 1; frame_ <= frames && outcome_.ok; ++frame_) {
    // What was held long enough goes up first, then this frame's presses.
    std::vector<Release> due;
    // Due entries are moved to a list of their own before any of them runs, since a release may
    // call later and so add to releases_.
    for (auto it = releases_.begin(); it != releases_.end();) {
      if (it->due <= frame_) {
        due.push_back(std::move(*it));
        it = releases_.erase(it);
      } else {
        ++it;
      }
    }
    for (Release& r : due) r.undo();
    act();
    host().runFrame();
    // Set before the checks, so the failing frame is included. Frames of windDown aren't counted
    // here, though their checks are.
    outcome_.frames = frame_;
    if (qor::editorOpen()) pagesSeen_.insert(qor::ui::currentPageIndex());
    std::string broken = checker_.check();
    ++outcome_.checks;
    if (broken.empty()) broken = checker_.takeSaveFault();
    if (!broken.empty()) fail(broken);
    // Stands after runFrame, so the map compared is the one the last redo left.
    if (roundTrip_.on && roundTrip_.ending && frame_ >= roundTrip_.end) finishRoundTrip();
    if (frame_ % progressFrames == 0 && frame_ < frames) sayProgress();
  }
  // After a failure the jobs aren't run to their end; one report is enough.
  if (outcome_.ok) windDown();
  report_ << "monkey: seed " << seed_ << ": " << outcome_.frames << " frames, "
          << outcome_.checks << " checks, " << checker_.summary() << ", "
          << roundTripsCompared_ << " round trips of undo and redo compared ("
          << roundTripsDropped_ << " disturbed), " << pagesSeen_.size()
          << " of " << qor::ui::menuPageCount << " pages seen"
          << (outcome_.ok ? "" : " (failed)") << "\n";
  // Runs after a failure too, so the next seed in the same process starts from a reset host and
  // the old working folder.
  tearDown();
  return outcome_;
}

}  // namespace

// Makes a new Monkey for the run. Two calls must not overlap in one process, since a run changes
// the working folder and resets the shared host and plugin.
Outcome play(std::uint64_t seed, std::uint64_t frames, std::ostream& report) {
  Monkey monkey(seed, report);
  return monkey.play(frames);
}

}  // namespace monkey
