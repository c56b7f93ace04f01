#include "scenario/script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/input_devices.h"
#include "platform/host.h"
#include "scenario/keys.h"
#include "world/world.h"

namespace sim::scenario {
namespace {

// Parses one script line and runs its step on the host as it is; what the step reported, and with
// `failures` the number of failed expectations.
std::string stepOneLine(const std::string& line, int* failures = nullptr) {
  std::vector<ScriptLine> lines;
  std::string error;
  if (!parseScript(line, "s.txt", lines, error) || lines.empty()) {
    ADD_FAILURE() << line << ": " << error;
    return {};
  }
  std::ostringstream errors;
  std::string file = "s.txt";
  Player player{host(), file, errors, 1, 0, ""};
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
                            "rotation-unit, load-frames, default-load-frames, never-loads, "
                            "spawn-fails, refuse-delete, player, tls-slot, task-frames, "
                            "task-outcome, task-type, break-link, mend-links, window, "
                            "raw-mouse-taken, raw-mouse-refused, camera-refuses, camera-degrees)"},
      {"expect", "s.txt:1: expect: missing one of: log, no-log, log-count, notify, no-notify, "
                 "notify-count, entities, entity, entity-near, deleted, camera, camera-type, "
                 "input-blocked, player, player-near"},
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
       "collision, no-collision, invincible, vulnerable, kept, translucent, opaque"},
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
  };
  std::set<std::string> covered;
  for (const Case& c : cases) {
    resetHost();
    // The player's ped, frozen, visible, vulnerable, without collision and half see-through.
    Entity& ped = *host().world().find(host().world().player());
    ped.frozen = true;
    ped.collision = false;
    ped.alpha = 128;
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

// Every word a usage shows, in every position, parses and its step runs: a word the usage lets
// through but the parser doesn't know would reach a step with nothing to act on.
TEST(ScenarioCommands, EveryListedWordParsesAndRuns) {
  // A good value for each placeholder that shares a usage with a list.
  const std::map<std::string_view, std::string> samples = {
      {"MODEL", "ped_player"}, {"TYPE", "DEFAULT_SCRIPTED_CAMERA"},
      {"N", "1"},              {"X", "0.5"},
      {"Y", "-0.5"},           {"V", "0.5"},
  };
  int lists = 0;
  for (const Command& command : commands()) {
    std::span<const Arg> args = command.usage.args();
    for (std::size_t i = 0; i < args.size(); ++i) {
      for (std::string_view word : args[i].words) {
        std::string line = command.name;
        for (std::size_t j = 0; j < args.size() && (!args[j].optional || j <= i); ++j) {
          auto sample = samples.find(args[j].placeholder);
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
        stepOneLine(line);
      }
      lists += !args[i].words.empty();
    }
  }
  setGameRawMouse(false);
  setRawInputRefused(false);
  resetHost();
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
