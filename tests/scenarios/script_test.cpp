#include "scenario/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/input_devices.h"
#include "host/platform.h"
#include "platform/host.h"
#include "scenario/game_folder.h"
#include "scenario/keys.h"
#include "world/world.h"

namespace sim::scenario {
namespace {

// Parses one script line and runs its step on the host as it is; what the step reported, and with
// `failures` the number of failed expectations.
// `folder` is the game folder the step sees, `prints` where its prints go.
std::string stepOneLine(const std::string& line, int* failures = nullptr,
                        const std::string& folder = "", std::ostream* prints = nullptr) {
  std::vector<ScriptLine> lines;
  std::string error;
  if (!parseScript(line, "s.txt", lines, error) || lines.empty()) {
    ADD_FAILURE() << line << ": " << error;
    return {};
  }
  std::ostringstream errors;
  std::ostringstream ignored;
  std::string file = "s.txt";
  Player player{host(), file, errors, 1, 0, folder, prints ? prints : &ignored};
  lines.front().step(player);
  if (failures) *failures = player.failures;
  return errors.str();
}

// A wrong code would press a different key than the script names, and the scenario would test
// the wrong thing while passing.
TEST(ScenarioKeys, NamesGiveTheirVirtualKeyCodes) {
  struct Case {
    const char* name;
    std::uint32_t code;
  } cases[] = {
      {"A", 0x41},      {"z", 0x5a},         {"0", 0x30},     {"9", 0x39},      {"F1", 0x70},
      {"f12", 0x7b},    {"F24", 0x87},       {"SHIFT", 0x10}, {"ctrl", 0x11},   {"ALT", 0x12},
      {"SPACE", 0x20},  {"ENTER", 0x0d},     {"ESC", 0x1b},   {"TAB", 0x09},    {"BACKSPACE", 0x08},
      {"DELETE", 0x2e}, {"LEFT", 0x25},      {"UP", 0x26},    {"RIGHT", 0x27},  {"DOWN", 0x28},
      {"0x41", 0x41},   {"0XfF", 0xff},      {"0x100", 0x100}, {"NUMPAD5", 0x65}, {"PAGEDOWN", 0x22},
  };
  for (const Case& c : cases) {
    std::uint32_t code = 0;
    EXPECT_TRUE(keyCode(c.name, code)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

TEST(ScenarioKeys, RefusesWhatNamesNoKey) {
  for (const char* name : {"", "F0", "F25", "F01", "FF", "0x0", "0x10000", "0x", "AB", "jump", "-1"}) {
    std::uint32_t code = 0;
    EXPECT_FALSE(keyCode(name, code)) << '"' << name << '"';
  }
}

// Typing a capital in a script is Shift held around the letter: the plug-in must see Shift go down
// before the letter and come up after it, with a frame between the letter's down and up in which
// Shift is still held, however long Shift stays down (its auto-repeats included).
std::vector<std::string> keyMessages;
void recordKey(std::uint32_t key, std::uint16_t, std::uint8_t, bool, bool, bool wasDown,
               bool isUp) {
  keyMessages.push_back(std::to_string(host().frameNumber()) + (isUp ? " up " : " down ") +
                        std::to_string(key) + (wasDown && !isUp ? " again" : ""));
}

TEST(ScenarioKeys, ShiftHeldWithDownAndUpSpansTheKeysBetween) {
  resetHost();
  keyMessages.clear();
  keyboardHandlerRegister(recordKey);
  for (const char* line : {"down SHIFT", "key M", "frames 40", "key 1", "up SHIFT", "key A"}) {
    EXPECT_EQ(stepOneLine(line), "") << line;
  }
  keyboardHandlerUnregister(recordKey);
  // Shift (16) repeats while held, from half a second on, and never comes up in between.
  std::vector<std::string> shiftless;
  for (const std::string& m : keyMessages) {
    if (!m.ends_with(" 16 again")) shiftless.push_back(m);
  }
  EXPECT_EQ(shiftless, (std::vector<std::string>{"0 down 16", "0 down 77", "1 up 77", "41 down 49",
                                                 "42 up 49", "42 up 16", "42 down 65", "43 up 65"}));
  EXPECT_GT(keyMessages.size(), shiftless.size());
  resetHost();
}

// Quoting and comments decide what a command sees; a slip here changes every expectation's text.
TEST(ScenarioWords, SplitsOnBlanksAndKeepsQuotedTextWhole) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"frames 3", {"frames", "3"}},
      {" \t frames\t 2 \t", {"frames", "2"}},
      {"expect log \"a  b\"", {"expect", "log", "a  b"}},
      {R"(expect log "say \"hi\" \\ ok")", {"expect", "log", R"(say "hi" \ ok)"}},
      {R"(file a.xml "<a>\n</a>\\n")", {"file", "a.xml", "<a>\n</a>\\n"}},
      {R"(file a\nb x)", {"file", R"(a\nb)", "x"}},
      {"key A # held for later", {"key", "A"}},
      {"expect log \"# not a comment\"", {"expect", "log", "# not a comment"}},
      {"expect log a#b", {"expect", "log", "a#b"}},
      {"expect notify-count \"\" 0", {"expect", "notify-count", "", "0"}},
      {"# only a comment", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string problem;
    EXPECT_TRUE(splitWords(c.line, words, problem)) << c.line << ": " << problem;
    EXPECT_EQ(words, c.words) << c.line;
  }
}

// Every bad line is refused with a message that says what is wrong, so nothing half-runs and the
// author knows what to fix.
TEST(ScenarioParse, RefusesBadLinesNamingFileLineAndProblem) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"jump", "s.txt:1: unknown command \"jump\""},
      {"# intro\n\nframes 3\r\njump 2\n", "s.txt:4: unknown command \"jump\""},
      {"expect log \"ready", "s.txt:1: unterminated quote"},
      {"expect log \"a\\t\"", "s.txt:1: unknown escape in quoted text (only \\\", \\\\ and \\n are known)"},
      {"expect log \"a\"b", "s.txt:1: no blank after the closing quote"},
      {"expect log a\"b\"", "s.txt:1: a quote inside a word (quote the whole word)"},
      {"frames", "s.txt:1: frames: expected 1 argument (frames N), got 0"},
      {"hold A", "s.txt:1: hold: expected 2 arguments (hold NAME N), got 1"},
      {"stop now", "s.txt:1: stop: expected no arguments (stop), got 1"},
      {"frames -1", "s.txt:1: frames: \"-1\" is not a whole number from 0 to 2147483647"},
      {"frames 0x10", "s.txt:1: frames: \"0x10\" is not a whole number from 0 to 2147483647"},
      {"frames 2147483648", "s.txt:1: frames: \"2147483648\" is not a whole number from 0 to 2147483647"},
      {"stall -1", "s.txt:1: stall: \"-1\" is not a number of seconds from 0 to 86400"},
      {"stall 1e3", "s.txt:1: stall: \"1e3\" is not a number of seconds from 0 to 86400"},
      {"key JUMP", "s.txt:1: key: unknown key name \"JUMP\""},
      {"option build 0x100000000", "s.txt:1: option build: \"0x100000000\" is not a number from 0 to 0xffffffff"},
      {"option focus away", "s.txt:1: option focus: \"away\" is not one of game, other, none"},
      {"option key-repeat yes", "s.txt:1: option key-repeat: \"yes\" is not one of on, off"},
      {"option colour red", "s.txt:1: option: unknown \"colour\" (one of: build, focus, key-repeat, "
                            "print-window-keys, rotation-unit, load-frames, default-load-frames, never-loads, "
                            "spawn-fails, refuse-delete, player, world, world-object, occupant, "
                            "other-player, leave-frames, world-prop-return, tls-slot, "
                            "task-frames, "
                            "task-outcome, task-type, break-link, mend-links, window, "
                            "raw-mouse-taken, raw-mouse-refused, camera-refuses, camera-degrees)"},
      {"expect", "s.txt:1: expect: missing one of: log, no-log, log-count, notify, no-notify, "
                 "notify-count, entities, entity, entity-count, entity-near, entity-rotation, "
                 "deleted, occupants, file, same-file, no-file, camera, camera-type, "
                 "input-blocked, player, player-near, drawn, not-drawn, text, rect, pixel"},
      {"expect log-count ready", "s.txt:1: expect log-count: expected 2 arguments (expect log-count TEXT N), got 1"},
      {"stop\nframes 1\nstop", "s.txt:3: stop: the plug-in is already stopped"},
      {"pad press", "s.txt:1: pad press: expected 1 to 2 arguments (pad press "
                    "a|b|x|y|lb|rb|start|back|l3|r3|up|down|left|right [PAD]), got 0"},
      {"pad press a 1 2", "s.txt:1: pad press: expected 1 to 2 arguments (pad press "
                          "a|b|x|y|lb|rb|start|back|l3|r3|up|down|left|right [PAD]), got 3"},
      {"pad press z", "s.txt:1: pad press: \"z\" is not one of a, b, x, y, lb, rb, start, back, "
                      "l3, r3, up, down, left, right"},
      {"pad press a 3", "s.txt:1: pad press: the pad is 1 or 2"},
      {"pad stick left 0 1.5", "s.txt:1: pad stick: \"1.5\" is not from -1 to 1"},
      {"pad trigger right -0.1", "s.txt:1: pad trigger: \"-0.1\" is not from 0 to 1"},
      {"mouse wheel 40000", "s.txt:1: mouse wheel: \"40000\" is not a whole number from -32768 to 32767"},
      {"mouse move 1.5 0", "s.txt:1: mouse move: \"1.5\" is not a whole number from -1000000 to 1000000"},
      {"option camera-refuses DEFAULT_SCRIPTED_CAMREA on",
       "s.txt:1: option camera-refuses: the game knows no camera type \"DEFAULT_SCRIPTED_CAMREA\""},
      {"expect camera-type 0x123456789", "s.txt:1: expect camera-type: \"0x123456789\" is not a "
                                         "camera type (0x and up to 8 hex digits)"},
      {"expect player near", "s.txt:1: expect player: \"near\" is not one of frozen, not-frozen, "
                             "visible, not-visible, invincible, not-invincible, collision, "
                             "not-collision"},
      {"expect entity ped_player broken",
       "s.txt:1: expect entity: \"broken\" is not one of frozen, unfrozen, visible, invisible, "
       "collision, no-collision, invincible, vulnerable, kept, translucent, opaque, hidden, "
       "shown"},
      {"option task-type object nowhere", "s.txt:1: option task-type: \"nowhere\" is not one of "
                                          "in-range, missing, index-zero"},
      {"option break-link bridge null",
       "s.txt:1: option break-link: \"bridge\" is not one of tls-slot, holder, table, "
       "table-function, program, range-count, ranges, range, entry-base, task, pin-handle, "
       "descriptor, pool-slots, slot-size, pool-slot, task-record"},
      {"mouse click middle", "s.txt:1: mouse click: \"middle\" is not one of left, right"},
      // A listed word is checked before the parser reads the numbers around it.
      {"pad stick middle x 0", "s.txt:1: pad stick: \"middle\" is not one of left, right"},
      {"expect camera 0 0 0 -1", "s.txt:1: expect camera: the distance \"-1\" is negative"},
      {"file ../x.txt a", "s.txt:1: file: \"../x.txt\" is not a path inside the game folder"},
      {"file QORMapEditor/../../x a", "s.txt:1: file: \"QORMapEditor/../../x\" is not a path inside the game folder"},
      {"file /etc/x a", "s.txt:1: file: \"/etc/x\" is not a path inside the game folder"},
      {"file C:/x a", "s.txt:1: file: \"C:/x\" is not a path inside the game folder"},
      {"file a//b a", "s.txt:1: file: \"a//b\" is not a path inside the game folder"},
      {"file \"\" a", "s.txt:1: file: \"\" is not a path inside the game folder"},
      {"expect file ../x a", "s.txt:1: expect file: \"../x\" is not a path inside the game folder"},
      {"expect no-file /etc/passwd",
       "s.txt:1: expect no-file: \"/etc/passwd\" is not a path inside the game folder"},
      // A comparison with a label kept later, or never, could only fail once the run got there.
      {"expect same-file a.xml before\nkeep file a.xml before",
       "s.txt:1: expect same-file: no file is kept as \"before\" by an earlier line"},
      {"keep file a.xml \"\"", "s.txt:1: keep file: the label is empty"},
      {"keep file ../a.xml x",
       "s.txt:1: keep file: \"../a.xml\" is not a path inside the game folder"},
      {"expect entity-rotation prop_crate_01 0 0 0 -1",
       "s.txt:1: expect entity-rotation: the tolerance \"-1\" is negative"},
      {"expect entity-count prop_crate_01 hidden", "s.txt:1: expect entity-count: expected 3 "
       "arguments (expect entity-count MODEL frozen|unfrozen|visible|invisible|collision|"
       "no-collision|invincible|vulnerable|kept|translucent|opaque|hidden|shown N), got 2"},
      {"option occupant ped_worker 16",
       "s.txt:1: option occupant: \"16\" is not a whole number from -1 to 15"},
      {"print entities a b", "s.txt:1: print entities: expected 0 to 1 arguments (print entities "
                             "[MODEL]), got 2"},
      {"print frame now", "s.txt:1: print frame: expected no arguments (print frame), got 1"},
      // Named arguments follow those by place, each once, each with its value.
      {"expect text OK 0.5 0.4", "s.txt:1: expect text: expected 4 arguments (expect text TEXT at "
                                 "X Y [align N] [colour RGBA] [scale SCALE] [within FRACTION]), "
                                 "got 3"},
      {"expect text OK near 0.5 0.4 within", "s.txt:1: expect text: \"near\" is not one of at"},
      {"expect text OK at 0.5 0.4 align 3",
       "s.txt:1: expect text: \"3\" is not a whole number from 0 to 2"},
      {"expect text OK at 0.5 0.4 within", "s.txt:1: expect text: within wants its value after it"},
      {"expect text OK at 0.5 0.4 within 1 align 1 within 2",
       "s.txt:1: expect text: within is given twice"},
      {"expect text OK at 0.5 0.4 size 1", "s.txt:1: expect text: \"size\" after the arguments is "
                                           "none of align, colour, scale, within"},
      {"expect text OK at 0.5 0.4 0.1", "s.txt:1: expect text: \"0.1\" after the arguments is "
                                        "none of align, colour, scale, within"},
      {"expect rect at 0 0 1 1", "s.txt:1: expect rect: expected 6 arguments (expect rect at X Y "
                                 "size WIDTH HEIGHT [colour RGBA] [within FRACTION]), got 5"},
      {"expect rect at 0 0 size 1 1 within -1",
       "s.txt:1: expect rect: the tolerance \"-1\" is negative"},
      {"expect rect at 0 0 size 1 1 colour red",
       "s.txt:1: expect rect: \"red\" is not a number from 0 to 0xffffffff"},
      {"expect rect at 0 0 size 1 1 align 1", "s.txt:1: expect rect: \"align\" after the "
                                              "arguments is none of colour, within"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(parseScript(c.script, "s.txt", lines, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

TEST(ScenarioParse, KeepsTheLineNumberOfEveryCommand) {
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(parseScript("\xef\xbb\xbf# intro\r\nframes 3\r\n\r\n  # note\nkey a\nexpect log x",
                          "s.txt", lines, error))
      << error;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].number, 2);
  EXPECT_STREQ(lines[0].command->name, "frames");
  EXPECT_EQ(lines[1].number, 5);
  EXPECT_EQ(lines[2].number, 6);
  EXPECT_STREQ(lines[2].command->name, "expect log");
}

// Each expectation reads its own stream, matches substrings case-sensitively, counts exactly, and
// says what it found; an expectation that passes wrongly hides the very fault it was written for.
TEST(ScenarioExpect, ChecksTheHostsLinesAndSaysWhatItFound) {
  const std::vector<std::string> logs = {"[QOR] v1 ready", "a", "ba"};
  const std::vector<std::string> shown = {"QOR Map Editor: hello"};
  struct Case {
    const char* line;
    const char* failure;  // "" when it holds
  } cases[] = {
      {"expect log ready", ""},
      {"expect log Ready", "expected a log line containing \"Ready\", found none in 3 log lines"},
      {"expect log hello", "expected a log line containing \"hello\", found none in 3 log lines"},
      {"expect no-log gone", ""},
      {"expect no-log a", "expected no log line containing \"a\", found 3, the first \"[QOR] v1 ready\""},
      {"expect log-count a 3", ""},
      {"expect log-count ba 1", ""},
      {"expect log-count a 2", "expected 2 log lines containing \"a\", found 3"},
      {"expect log-count b 2", "expected 2 log lines containing \"b\", found 1"},
      {"expect notify hello", ""},
      {"expect notify ready", "expected a notification containing \"ready\", found none in 1 notification"},
      {"expect no-notify ready", ""},
      {"expect no-notify \"\"", "expected no notification containing \"\", found 1, the first \"QOR Map Editor: hello\""},
      {"expect notify-count \"\" 1", ""},
      {"expect notify-count hello 0", "expected 0 notifications containing \"hello\", found 1"},
  };
  for (const Case& c : cases) {
    resetHost();
    for (const std::string& line : logs) logLine(line.c_str());
    for (const std::string& text : shown) showNotification(text.c_str());
    int failures = 0;
    std::string expected = *c.failure ? "s.txt:1: " + std::string(c.failure) + "\n" : "";
    EXPECT_EQ(stepOneLine(c.line, &failures), expected) << c.line;
    EXPECT_EQ(failures, *c.failure ? 1 : 0) << c.line;
  }
}

// Each state word reads its own flag of the player's ped, with its own polarity; a word the usage
// shows but the command can't read would have left the step nothing to check, and crashed it.
TEST(ScenarioExpect, EveryStateWordReadsItsFlagOfTheEntity) {
  struct Case {
    const char* line;
    const char* failure;  // "" when it holds
  } cases[] = {
      {"expect player frozen", ""},
      {"expect player not-frozen", "expected the player not-frozen, it is frozen"},
      {"expect player visible", ""},
      {"expect player not-visible", "expected the player not-visible, it is visible"},
      {"expect player invincible", "expected the player invincible, it is not invincible"},
      {"expect player not-invincible", ""},
      {"expect player collision", "expected the player collision, it is not collision"},
      {"expect player not-collision", ""},
      {"expect entity ped_player frozen", ""},
      {"expect entity ped_player unfrozen",
       "expected every entity of model ped_player unfrozen, 1 of 1 is not"},
      {"expect entity ped_player visible", ""},
      {"expect entity ped_player invisible",
       "expected every entity of model ped_player invisible, 1 of 1 is not"},
      {"expect entity ped_player collision",
       "expected every entity of model ped_player collision, 1 of 1 is not"},
      {"expect entity ped_player no-collision", ""},
      {"expect entity ped_player invincible",
       "expected every entity of model ped_player invincible, 1 of 1 is not"},
      {"expect entity ped_player vulnerable", ""},
      {"expect entity ped_player kept",
       "expected every entity of model ped_player kept, 1 of 1 is not"},
      {"expect entity ped_player translucent", ""},
      {"expect entity ped_player opaque",
       "expected every entity of model ped_player opaque, 1 of 1 is not"},
      // A hide over the player's place: the player is no world object, so it stays shown.
      {"expect entity ped_player hidden",
       "expected every entity of model ped_player hidden, 1 of 1 is not"},
      {"expect entity ped_player shown", ""},
  };
  std::set<std::string> covered;
  for (const Case& c : cases) {
    resetHost();
    // The player's ped, frozen, visible, vulnerable, without collision and half see-through.
    Entity& ped = *host().world().find(host().world().player());
    ped.frozen = true;
    ped.collision = false;
    ped.alpha = 128;
    host().world().hideModel(ped.position, 5, ped.model);
    std::string expected = *c.failure ? "s.txt:1: " + std::string(c.failure) + "\n" : "";
    EXPECT_EQ(stepOneLine(c.line), expected) << c.line;
    covered.insert(c.line);
  }
  resetHost();
  // A word added to either list needs its case here.
  for (const Command& command : commands()) {
    std::string name = command.name;
    if (name != "expect player" && name != "expect entity") continue;
    for (std::string_view word : command.usage.args().back().words) {
      std::string line = name + (name == "expect entity" ? " ped_player " : " ");
      line += word;
      EXPECT_TRUE(covered.contains(line)) << line;
    }
  }
}

// Counts go by state, and a hide of world models covers only what the game placed itself: a count
// that took in the script's own crate under the hide would pass a map that hides its own items.
TEST(ScenarioExpect, CountsTheEntitiesOfAModelInAState) {
  resetHost();
  World& world = host().world();
  ModelKey crate = gameModelKey(sampleModel::crate);
  world.addGameEntity(EntityType::object, crate, Vec4{0, 0, 0, 0});
  world.find(world.addGameEntity(EntityType::object, crate, Vec4{10, 0, 0, 0}))->alpha = 100;
  world.setModelLoadDelay(crate, 0);
  world.requestModel(crate);
  world.find(world.spawn(EntityType::object, crate, Vec4{0, 0.5f, 0, 0}))->collision = false;
  world.hideModel(Vec4{0, 0, 0, 0}, 1.5f, crate);
  struct Case {
    const char* line;
    const char* failure;  // "" when it holds
  } cases[] = {
      {"expect entity-count prop_crate_01 hidden 1", ""},
      {"expect entity-count prop_crate_01 shown 2", ""},
      {"expect entity-count prop_crate_01 hidden 2",
       "expected 2 entities of model prop_crate_01 hidden, found 1 of 3"},
      {"expect entity-count prop_crate_01 translucent 1", ""},
      {"expect entity-count prop_crate_01 opaque 2", ""},
      {"expect entity-count prop_crate_01 translucent 0",
       "expected 0 entities of model prop_crate_01 translucent, found 1 of 3"},
      {"expect entity-count prop_crate_01 no-collision 1", ""},
      {"expect entity-count prop_crate_01 collision 2", ""},
      {"expect entity-count veh_bus hidden 0", ""},
      {"expect entity-count veh_bus shown 1",
       "expected 1 entity of model veh_bus shown, found 0 of 0"},
      {"expect entity prop_crate_01 shown",
       "expected every entity of model prop_crate_01 shown, 1 of 3 is not"},
  };
  for (const Case& c : cases) {
    std::string expected = *c.failure ? "s.txt:1: " + std::string(c.failure) + "\n" : "";
    EXPECT_EQ(stepOneLine(c.line), expected) << c.line;
  }
}

// A script says degrees whatever unit the game holds rotations in; comparing the raw values would
// pass a radians world's yaw of 1.57 for a wanted 90 only by luck of the tolerance, never at all.
TEST(ScenarioExpect, ReadsEntityRotationsInDegreesWhateverTheWorldsUnit) {
  constexpr float quarter = 1.5707964f;
  struct Case {
    RotationUnit unit;
    Vec4 held;  // in the unit
    const char* line;
    const char* failure;  // "" when it holds
  } cases[] = {
      {RotationUnit::degrees, {10, 0, 90, 0}, "expect entity-rotation prop_crate_01 10 0 90 0.5",
       ""},
      {RotationUnit::radians, {0, 0, quarter, 0},
       "expect entity-rotation prop_crate_01 0 0 90 0.5", ""},
      {RotationUnit::halfTurns, {0, 0, 0.5f, 0},
       "expect entity-rotation prop_crate_01 0 0 90 0.5", ""},
      {RotationUnit::radians, {0, 0, quarter, 0},
       "expect entity-rotation prop_crate_01 0 0 1.5708 0.5",
       "expected an entity of model prop_crate_01 turned (0.00, 0.00, 1.57) within 0.50 degrees, "
       "the closest of 1 is turned (0.00, 0.00, 90.00)"},
      // The short way round.
      {RotationUnit::degrees, {0, 0, 179.8f, 0},
       "expect entity-rotation prop_crate_01 0 0 -179.9 0.5", ""},
      {RotationUnit::degrees, {0, 0, 540, 0}, "expect entity-rotation prop_crate_01 0 0 180 0.5",
       ""},
      // Every angle counts, roll too.
      {RotationUnit::degrees, {0, 5, 0, 0}, "expect entity-rotation prop_crate_01 0 0 0 1",
       "expected an entity of model prop_crate_01 turned (0.00, 0.00, 0.00) within 1.00 degrees, "
       "the closest of 1 is turned (0.00, 5.00, 0.00)"},
      {RotationUnit::degrees, {0, 0, 0, 0}, "expect entity-rotation veh_bus 0 0 0 1",
       "expected an entity of model veh_bus turned (0.00, 0.00, 0.00) within 1.00 degrees, "
       "found none"},
  };
  for (const Case& c : cases) {
    resetHost();
    World& world = host().world();
    world.setRotationUnit(c.unit);
    world.addGameEntity(EntityType::object, gameModelKey(sampleModel::crate), Vec4{}, c.held);
    std::string expected = *c.failure ? "s.txt:1: " + std::string(c.failure) + "\n" : "";
    EXPECT_EQ(stepOneLine(c.line), expected) << c.line;
  }
  resetHost();
}

// What the editor wrote is checked in the game folder the script runs in, by substring; a folder
// where a file should be is no file.
TEST(ScenarioExpect, FindsTextInTheGameFoldersFiles) {
  // Its own folder: the same test may run in another process at the same time.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("qor_script_test_" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(folder);
  std::string game = folder.string();
  ASSERT_TRUE(writeGameFile(game, "QORMapEditor/Maps/a.xml", "<Map>\n  <Item model=\"x\"/>\n"));
  struct Case {
    const char* line;
    const char* failure;  // "" when it holds
  } cases[] = {
      {R"(expect file QORMapEditor/Maps/a.xml "<Item model=\"x\"/>")", ""},
      {"expect file QORMapEditor/Maps/a.xml \"\"", ""},
      {"expect file QORMapEditor/Maps/a.xml Hide",
       "expected the file \"QORMapEditor/Maps/a.xml\" to contain \"Hide\", it doesn't (26 bytes)"},
      {"expect file QORMapEditor/Maps/b.xml x",
       "expected a file \"QORMapEditor/Maps/b.xml\" containing \"x\", there is none"},
      {"expect file QORMapEditor/Maps \"\"",
       "expected a file \"QORMapEditor/Maps\" containing \"\", there is none"},
      {"expect no-file QORMapEditor/Maps/b.xml", ""},
      {"expect no-file QORMapEditor/Maps/a.xml",
       "expected no file \"QORMapEditor/Maps/a.xml\", there is one"},
      {"expect no-file QORMapEditor", "expected no file \"QORMapEditor\", there is one"},
  };
  for (const Case& c : cases) {
    std::string expected = *c.failure ? "s.txt:1: " + std::string(c.failure) + "\n" : "";
    EXPECT_EQ(stepOneLine(c.line, nullptr, game), expected) << c.line;
  }
  std::filesystem::remove_all(folder);
}

// The world objects a scenario sets up are the game's own (kept by nobody, so the editor must take
// them over before it can delete them), face the way the script says in any unit, and the people
// sit in the vehicle placed last, each seat once.
TEST(ScenarioOptions, PlacesTheGamesOwnObjectsAndSeatsPeopleInTheLastVehicle) {
  resetHost();
  World& world = host().world();
  struct Line {
    const char* line;
    const char* failure;  // "" when it works
  } lines[] = {
      {"option occupant ped_worker -1", "no vehicle of the game's own to seat ped_worker in"},
      {"option rotation-unit radians", ""},
      {"option world-object prop_crate_01 1 2 3 90", ""},
      {"option world-object prop_nothing 0 0 0 0", "the game knows no model \"prop_nothing\""},
      {"option world-object veh_bus 40 0 0 0", ""},
      {"option world-object veh_hatch 10 0 0 0", ""},
      {"option occupant ped_worker -1", ""},
      {"option occupant ped_worker -1",
       "seat -1 of the vehicle is taken or missing (3 passenger seats)"},
      {"option occupant ped_worker 3",
       "seat 3 of the vehicle is taken or missing (3 passenger seats)"},
      {"option occupant veh_van 2", "the game knows no ped model \"veh_van\""},
      {"option occupant other-player 0", ""},
      {"option occupant player 1", ""},
      {"option other-player 5 6 0", ""},
  };
  for (const Line& l : lines) {
    std::string expected = *l.failure ? "s.txt:1: " + std::string(l.failure) + "\n" : "";
    EXPECT_EQ(stepOneLine(l.line), expected) << l.line;
  }
  const Entity* crate = nullptr;
  const Entity* hatch = nullptr;
  const Entity* bus = nullptr;
  std::vector<const Entity*> others;
  for (const Entity* e : world.entities()) {
    if (e->model == gameModelKey(sampleModel::crate)) crate = e;
    if (e->model == gameModelKey(sampleModel::hatch)) hatch = e;
    if (e->model == gameModelKey(sampleModel::bus)) bus = e;
    if (e->player && e->handle != world.player()) others.push_back(e);
  }
  ASSERT_TRUE(crate && hatch && bus);
  EXPECT_EQ(crate->type, EntityType::object);
  EXPECT_TRUE(crate->placedByGame);
  EXPECT_FALSE(crate->kept);
  EXPECT_EQ(crate->position.z, 3.0f);
  EXPECT_NEAR(crate->rotation.z, 1.5707964f, 1e-5) << "90 degrees held in radians";
  EXPECT_EQ(hatch->type, EntityType::vehicle);

  const Entity* driver = world.find(world.pedInSeat(*hatch, -1));
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->model, gameModelKey(sampleModel::worker));
  EXPECT_TRUE(driver->placedByGame);
  EXPECT_FALSE(driver->player);
  const Entity* front = world.find(world.pedInSeat(*hatch, 0));
  ASSERT_TRUE(front);
  EXPECT_TRUE(front->player);
  EXPECT_NE(front->handle, world.player());
  EXPECT_EQ(world.pedInSeat(*hatch, 1), world.player());
  EXPECT_EQ(world.find(world.player())->position.x, 10.0f) << "the player sits where the car is";
  EXPECT_TRUE(world.pedInSeat(*bus, -1).isZero()) << "only the last vehicle gets people";
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[1]->position.y, 6.0f);
  EXPECT_FALSE(world.exists(others[1]->vehicle));

  // Counted across every vehicle of the model, the player too; one getting out still sits.
  world.setLeaveFrames(10);
  world.leaveVehicle(*world.find(world.pedInSeat(*hatch, 0)));
  stepOneLine("option world-object veh_hatch 20 0 0 0");
  stepOneLine("option occupant ped_worker 2");
  struct Case {
    const char* line;
    const char* failure;
  } counts[] = {
      {"expect occupants veh_hatch 4", ""},
      {"expect occupants veh_hatch 3", "expected 3 people in the vehicles of model veh_hatch, "
                                       "found 4 in 2 vehicles"},
      {"expect occupants veh_bus 0", ""},
      {"expect occupants veh_van 1", "expected 1 person in the vehicles of model veh_van, found 0 "
                                     "in 0 vehicles"},
  };
  for (const Case& c : counts) {
    std::string expected = *c.failure ? "s.txt:1: " + std::string(c.failure) + "\n" : "";
    EXPECT_EQ(stepOneLine(c.line), expected) << c.line;
  }
  resetHost();
}

// Prints go to their own stream, every line marked, so they never pass for the host's lines.
TEST(ScenarioPrints, WriteWhatTheGameHoldsOnMarkedLines) {
  resetHost();
  World& world = host().world();
  ModelKey crate = gameModelKey(sampleModel::crate);
  EntityHandle one =
      world.addGameEntity(EntityType::object, crate, Vec4{1, 2, 3, 0}, Vec4{0, 0, 90, 0});
  world.find(one)->alpha = 51;
  world.hideModel(Vec4{1, 2, 3, 0}, 1, crate);
  logLine("[QOR] one");
  logLine("[QOR] two");
  struct Case {
    const char* line;
    std::string printed;
  } cases[] = {
      {"print entities prop_crate_01",
       "print: entity #" + std::to_string(one.lo) + " prop_crate_01 prop at (1.00, 2.00, 3.00) "
       "turned (0.00, 0.00, 90.00) the game's alpha 51 hidden\n"
       "print: entities: 1 of model prop_crate_01\n"},
      {"print entities veh_bus", "print: entities: 0 of model veh_bus\n"},
      {"print log", "print: log: [QOR] one\nprint: log: [QOR] two\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(stepOneLine(c.line, nullptr, "", &out), "") << c.line;
    EXPECT_EQ(out.str(), c.printed) << c.line;
  }
  std::ostringstream all;
  stepOneLine("print entities", nullptr, "", &all);
  EXPECT_NE(all.str().find("ped_player ped at (0.00, 0.00, 0.00) turned (0.00, 0.00, 0.00) the "
                           "player\n"),
            std::string::npos)
      << all.str();
  EXPECT_NE(all.str().find("print: entities: 2\n"), std::string::npos) << all.str();

  // Where someone sits, and that they are on their way out.
  EntityHandle hatch = world.addGameEntity(EntityType::vehicle, gameModelKey(sampleModel::hatch),
                                           Vec4{5, 0, 0, 0});
  ASSERT_TRUE(world.seatPed(hatch, world.player(), -1));
  world.setLeaveFrames(5);
  world.leaveVehicle(*world.find(world.player()));
  std::ostringstream seated;
  stepOneLine("print entities ped_player", nullptr, "", &seated);
  EXPECT_NE(seated.str().find(" the player in #" + std::to_string(hatch.lo) +
                              " seat -1 getting out\n"),
            std::string::npos)
      << seated.str();
  std::ostringstream camera;
  stepOneLine("print camera", nullptr, "", &camera);
  EXPECT_TRUE(camera.str().starts_with("print: camera: the gameplay camera at (")) << camera.str();
  resetHost();
}

// One frame of the host in which `draw` runs on a script, as the plug-in draws, so the host keeps
// its drawing as the last frame's.
int drawingModule;
std::function<void()> drawing;
void drawFrame(std::function<void()> draw) {
  drawing = std::move(draw);
  scriptRegister(&drawingModule, [] {
    for (;;) {
      drawing();
      scriptWait(0);
    }
  });
  host().runFrame();
  scriptUnregister(&drawingModule);
}

// The value entry box's frame, drawn in this order: what the drawing expectations read.
void drawEntryBox() {
  drawRect(0.30f, 0.40f, 0.40f, 0.085f, 0x0B0F14F0);
  drawText("Name", 0.3073f, 0.4111f, 0.016f, 0x9AA6B2FF, 0);
  drawRect(0.30f, 0.40f, 0.40f, 0.0028f, 0x1EC8B4FF);
  drawText("ab_", 0.3073f, 0.4370f, 0.020f, 0xEEF2F5FF, 0);
  drawText("Enter: OK   Esc: cancel", 0.6927f, 0.4111f, 0.013f, 0x9AA6B2FF, 2);
}

// Each drawing expectation holds only for what one call drew, every value it names within the
// tolerance, and a failure shows the nearest drawn thing in full: an author fixes the script from
// the message alone.
TEST(ScenarioExpect, ChecksWhatTheLastFrameDrewAndShowsTheNearest) {
  resetHost();
  drawFrame(drawEntryBox);
  const std::string name =
      "text \"Name\" at 0.3073 0.4111 align 0 colour 0x9AA6B2FF scale 0.0160";
  const std::string enter =
      "text \"Enter: OK   Esc: cancel\" at 0.6927 0.4111 align 2 colour 0x9AA6B2FF scale 0.0130";
  const std::string typed = "text \"ab_\" at 0.3073 0.4370 align 0 colour 0xEEF2F5FF scale 0.0200";
  const std::string box = "rect at 0.3000 0.4000 size 0.4000 0.0850 colour 0x0B0F14F0";
  struct Case {
    const char* line;
    std::string failure;  // "" when it holds
  } cases[] = {
      {"expect drawn Name", ""},
      {"expect drawn \"OK   Esc\"", ""},
      {"expect drawn \"\"", ""},
      {"expect drawn name", "expected a text containing \"name\" drawn in the last frame, found "
                            "none in 3 texts, the most alike " + name},
      {"expect drawn \"Esc: Cancel\"",
       "expected a text containing \"Esc: Cancel\" drawn in the last frame, found none in 3 "
       "texts, the most alike " + enter},
      {"expect not-drawn Save", ""},
      {"expect not-drawn a", "expected no text containing \"a\" drawn in the last frame, found 3, "
                             "the first " + name},
      {"expect text Name at 0.3073 0.4111", ""},
      {"expect text Name at 0.3083 0.4101", ""},
      {"expect text Name at 0.3103 0.4111",
       "expected text \"Name\" at 0.3103 0.4111 within 0.0020 in the last frame, the nearest "
       "with that text " + name},
      {"expect text Name at 0.3103 0.4111 within 0.005", ""},
      {"expect text \"Enter: OK   Esc: cancel\" at 0.6927 0.4111 align 2 colour 0x9AA6B2FF "
       "scale 0.013", ""},
      {"expect text \"Enter: OK   Esc: cancel\" at 0.6927 0.4111 align 0",
       "expected text \"Enter: OK   Esc: cancel\" at 0.6927 0.4111 align 0 within 0.0020 in the "
       "last frame, the nearest with that text " + enter},
      {"expect text Name at 0.3073 0.4111 colour 0xEEF2F5FF",
       "expected text \"Name\" at 0.3073 0.4111 colour 0xEEF2F5FF within 0.0020 in the last "
       "frame, the nearest with that text " + name},
      {"expect text Name at 0.3073 0.4111 scale 0.02",
       "expected text \"Name\" at 0.3073 0.4111 scale 0.0200 within 0.0020 in the last frame, the "
       "nearest with that text " + name},
      // The whole text, not a part; the nearest place shows what is there instead.
      {"expect text ab at 0.3073 0.4111", "expected text \"ab\" at 0.3073 0.4111 within 0.0020 in "
                                          "the last frame, none is that text, the nearest to that "
                                          "place " + name},
      // A text drawn elsewhere is nearer than a different text at the very place.
      {"expect text ab_ at 0.3073 0.4111",
       "expected text \"ab_\" at 0.3073 0.4111 within 0.0020 in the last frame, the nearest "
       "with that text " + typed},
      {"expect rect at 0.30 0.40 size 0.40 0.085", ""},
      {"expect rect at 0.30 0.40 size 0.40 0.0028 colour 0x1EC8B4FF", ""},
      // The colour of one rect and the size of the other match nothing.
      {"expect rect at 0.30 0.40 size 0.40 0.085 colour 0x1EC8B4FF",
       "expected a rect at 0.3000 0.4000 size 0.4000 0.0850 colour 0x1EC8B4FF within 0.0020 in the "
       "last frame, the nearest " + box},
      {"expect rect at 0.30 0.40 size 0.40 0.09", "expected a rect at 0.3000 0.4000 size 0.4000 "
                                                  "0.0900 within 0.0020 in the last frame, the "
                                                  "nearest " + box},
      {"expect rect at 0.30 0.40 size 0.40 0.09 within 0.01", ""},
  };
  for (const Case& c : cases) {
    std::string expected = c.failure.empty() ? "" : "s.txt:1: " + c.failure + "\n";
    EXPECT_EQ(stepOneLine(c.line), expected) << c.line;
  }
  resetHost();
}

// Only the last completed frame counts: what an earlier frame drew is gone from the screen.
TEST(ScenarioExpect, ReadsOnlyTheLastFramesDrawing) {
  resetHost();
  drawFrame([] {
    drawRect(0.1f, 0.1f, 0.2f, 0.2f, 0xFFFFFFFF);
    drawText("old", 0.5f, 0.5f, 0.02f, 0xFFFFFFFF, 1);
  });
  drawFrame([] { drawText("new", 0.5f, 0.5f, 0.02f, 0xFFFFFFFF, 1); });
  const std::string drawn = "text \"new\" at 0.5000 0.5000 align 1 colour 0xFFFFFFFF scale 0.0200";
  struct Case {
    const char* line;
    std::string failure;
  } cases[] = {
      {"expect drawn new", ""},
      {"expect not-drawn old", ""},
      {"expect drawn old", "expected a text containing \"old\" drawn in the last frame, found none "
                           "in 1 text, the most alike " + drawn},
      {"expect rect at 0.1 0.1 size 0.2 0.2", "expected a rect at 0.1000 0.1000 size 0.2000 0.2000 "
                                              "within 0.0020 in the last frame, it drew no rect"},
  };
  for (const Case& c : cases) {
    std::string expected = c.failure.empty() ? "" : "s.txt:1: " + c.failure + "\n";
    EXPECT_EQ(stepOneLine(c.line), expected) << c.line;
  }
  host().runFrame();
  EXPECT_EQ(stepOneLine("expect drawn new"),
            "s.txt:1: expected a text containing \"new\" drawn in the last frame, it drew no "
            "text\n");
  EXPECT_EQ(stepOneLine("expect text new at 0.5 0.5"),
            "s.txt:1: expected text \"new\" at 0.5000 0.5000 within 0.0020 in the last frame, it "
            "drew no text\n");
  resetHost();
}

// A file kept under a label compares byte for byte with a file later; a failure names the first
// line that parts them, and a file shorter or longer than the kept one by whole lines too.
TEST(ScenarioExpect, ComparesAFileWithOneKeptEarlier) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("qor_script_test_" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(folder);
  std::string game = folder.string();
  const std::string kept = "<Map>\n  <Item x=\"1\"/>\n</Map>\n";
  struct Case {
    const char* now;  // what the file holds when compared; null: no file
    const char* failure;
  } cases[] = {
      {"<Map>\n  <Item x=\"1\"/>\n</Map>\n", ""},
      {"<Map>\n  <Item x=\"2\"/>\n</Map>\n",
       "line 2 differs: it has \"  <Item x=\\\"2\\\"/>\" where the kept one has "
       "\"  <Item x=\\\"1\\\"/>\" (29 bytes, the kept one 29 bytes)"},
      {"<Map>\n  <Item x=\"1\"/>\n",
       "line 3 differs: it ends where the kept one has \"</Map>\" (22 bytes, the kept one 29 "
       "bytes)"},
      {"<Map>\n  <Item x=\"1\"/>\n</Map>\n<Hide/>\n",
       "line 4 differs: it has \"<Hide/>\" where the kept one ends (37 bytes, the kept one 29 "
       "bytes)"},
      // A missing line feed at the end is a difference too.
      {"<Map>\n  <Item x=\"1\"/>\n</Map>",
       "line 3 differs: it has \"</Map>\" where the kept one has \"</Map>\" (28 bytes, the "
       "kept one 29 bytes)"},
      {nullptr, "expected a file \"b.xml\" the same as the file kept as \"before\", there is "
                "none"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(writeGameFile(game, "a.xml", kept));
    if (c.now) {
      ASSERT_TRUE(writeGameFile(game, "b.xml", c.now));
    }
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(parseScript("keep file a.xml before\nexpect same-file b.xml before", "s.txt",
                            lines, error))
        << error;
    std::ostringstream errors;
    std::string file = "s.txt";
    Player player{host(), file, errors, 1, 0, game};
    lines[0].step(player);
    // The kept contents are what counts, not the file kept: it may change or go meanwhile.
    std::filesystem::remove(folder / "a.xml");
    player.line = 2;
    lines[1].step(player);
    std::string failure = c.failure;
    if (c.now && !failure.empty()) {
      failure = "expected the file \"b.xml\" to be the same as the file kept as \"before\", " +
                failure;
    }
    EXPECT_EQ(errors.str(), failure.empty() ? "" : "s.txt:2: " + failure + "\n")
        << (c.now ? c.now : "(none)");
  }
  // Keeping a file that isn't there fails, and leaves nothing a later comparison could pass on.
  std::filesystem::remove_all(folder);
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(parseScript("keep file a.xml x\nexpect same-file a.xml x", "s.txt", lines, error));
  std::ostringstream errors;
  std::string file = "s.txt";
  Player player{host(), file, errors, 1, 0, game};
  lines[0].step(player);
  ASSERT_TRUE(writeGameFile(game, "a.xml", ""));
  lines[1].step(player);
  EXPECT_EQ(errors.str(),
            "s.txt:1: cannot keep the file \"a.xml\": there is none\n"
            "s.txt:1: expected \"a.xml\" to be the file kept as \"x\", which could not be kept\n");
  std::filesystem::remove_all(folder);
}

// The frame is printed in the order it was drawn, rects and texts together, each line as the
// expectation that checks it; a text's quotes and line feeds are written as a script writes them.
TEST(ScenarioPrints, WriteTheLastFrameInTheOrderItWasDrawn) {
  resetHost();
  drawFrame([] {
    drawEntryBox();
    drawText("say \"hi\"\nbye", 0, 1, 0.5f, 0x01020304, 1);
  });
  std::ostringstream out;
  EXPECT_EQ(stepOneLine("print frame", nullptr, "", &out), "");
  EXPECT_EQ(out.str(),
            "print: rect at 0.3000 0.4000 size 0.4000 0.0850 colour 0x0B0F14F0\n"
            "print: text \"Name\" at 0.3073 0.4111 align 0 colour 0x9AA6B2FF scale 0.0160\n"
            "print: rect at 0.3000 0.4000 size 0.4000 0.0028 colour 0x1EC8B4FF\n"
            "print: text \"ab_\" at 0.3073 0.4370 align 0 colour 0xEEF2F5FF scale 0.0200\n"
            "print: text \"Enter: OK   Esc: cancel\" at 0.6927 0.4111 align 2 colour 0x9AA6B2FF "
            "scale 0.0130\n"
            "print: text \"say \\\"hi\\\"\\nbye\" at 0.0000 1.0000 align 1 colour 0x01020304 scale "
            "0.5000\n"
            "print: frame: 2 rects, 4 texts\n");
  // A printed line, pasted after "expect ", holds for the frame it came from.
  std::string line = out.str().substr(out.str().find("text \"Enter"));
  line = "expect " + line.substr(0, line.find('\n'));
  EXPECT_EQ(stepOneLine(line), "") << line;
  host().runFrame();
  std::ostringstream empty;
  stepOneLine("print frame", nullptr, "", &empty);
  EXPECT_EQ(empty.str(), "print: frame: 0 rects, 0 texts\n");
  resetHost();
}

// Every word a usage shows, in every position, parses and its step runs: a word the usage lets
// through but the parser doesn't know would reach a step with nothing to act on.
TEST(ScenarioCommands, EveryListedWordParsesAndRuns) {
  // A good value for each placeholder that shares a usage with a list.
  const std::map<std::string_view, std::string> samples = {
      {"MODEL", "ped_player"}, {"TYPE", "DEFAULT_SCRIPTED_CAMERA"},
      {"N", "1"},              {"X", "0.5"},
      {"Y", "-0.5"},           {"V", "0.5"},
      {"TEXT", "x"},           {"WIDTH", "0.5"},
      {"HEIGHT", "0.5"},       {"PATH", "QORMapEditor/words.txt"},
  };
  // A file command writes into a game folder of this test's own.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("qor-listed-words-" + std::to_string(sim::currentProcessId()));
  int lists = 0;
  for (const Command& command : commands()) {
    std::span<const Arg> args = command.usage.args();
    for (std::size_t i = 0; i < args.size(); ++i) {
      for (std::string_view word : args[i].words) {
        std::string line = command.name;
        for (std::size_t j = 0; j < args.size() && (!args[j].optional || j <= i); ++j) {
          auto sample = samples.find(args[j].placeholder);
          if (!args[j].name.empty()) line += " " + std::string(args[j].name);
          if (i == j) {
            line += " " + std::string(word);
          } else if (!args[j].words.empty()) {
            line += " " + std::string(args[j].words.front());
          } else if (sample != samples.end()) {
            line += " " + sample->second;
          } else {
            ADD_FAILURE() << command.name << ": no sample for " << args[j].placeholder;
          }
        }
        resetHost();
        stepOneLine(line, nullptr, folder.string());
      }
      lists += !args[i].words.empty();
    }
  }
  setGameRawMouse(false);
  setRawInputRefused(false);
  resetHost();
  std::filesystem::remove_all(folder);
  EXPECT_GT(lists, 0);
}

// The README is the grammar's one description; a command missing from it is a command nobody can
// find out about.
TEST(ScenarioGrammar, TheReadmeShowsEveryCommandWithItsArguments) {
  std::ifstream in(QOR_SCENARIO_README);
  ASSERT_TRUE(in) << QOR_SCENARIO_README;
  std::stringstream text;
  text << in.rdbuf();
  for (const Command& command : commands()) {
    std::string usage = command.usage.text();
    std::string shown = "`" + std::string(command.name) + (usage.empty() ? "" : " ") + usage + "`";
    EXPECT_NE(text.str().find(shown), std::string::npos) << shown;
  }
}

// The groups' tables are written apart; a name in two of them would leave the later unreachable.
TEST(ScenarioGrammar, NoTwoCommandsShareAName) {
  std::set<std::string_view> names;
  for (const Command& command : commands()) {
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
  }
}

}  // namespace
}  // namespace sim::scenario
