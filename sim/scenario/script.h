#pragma once
// A scenario script read into steps. The whole file is parsed before anything runs, so a bad line
// never leaves a run half done. The grammar is in tests/scenarios/README.md.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {
class Host;
}

namespace sim::scenario {

// What a running step reaches: the host, and the place failed expectations are told.
struct Player {
  Host& host;
  const std::string& file;
  std::ostream& errors;
  int line = 0;
  int failures = 0;
  std::string gameFolder;  // where `file` writes
  // One line on `errors`, "FILE:LINE: problem", and the run counts as failed.
  void fail(const std::string& problem);
};

using Step = std::function<void(Player&)>;

// Carried from line to line while parsing.
struct ParseState {
  bool stopped = false;
};

// One command's argument words, already counted against its usage and checked against the
// alternatives a usage word like "on|off" lists. Each reader returns false on a bad value and
// records the problem.
class Arguments {
 public:
  Arguments(std::string_view command, std::vector<std::string> words, ParseState& state)
      : command_(command), words_(std::move(words)), state_(state) {}

  const std::string& text(std::size_t i) const { return words_[i]; }
  // How many were given: a usage word in brackets, such as [PAD], may be left out at the end.
  std::size_t size() const { return words_.size(); }
  // A whole number 0 .. 2^31-1.
  bool count(std::size_t i, int& out);
  // A decimal number of seconds, 0 .. one day.
  bool seconds(std::size_t i, double& out);
  // A key name or a hex virtual-key code.
  bool key(std::size_t i, std::uint32_t& out);
  // Decimal or 0x hex, 32 bits.
  bool word32(std::size_t i, std::uint32_t& out);

  ParseState& state() { return state_; }
  bool fail(const std::string& problem);
  const std::string& problem() const { return problem_; }

 private:
  std::string_view command_;
  std::vector<std::string> words_;
  ParseState& state_;
  std::string problem_;
};

using Parser = bool (*)(Arguments& arguments, Step& step);

// One entry per command. `name` is one word, or two for the commands of a group ("expect log",
// "option build"); `usage` names the arguments, one word each, and a word with | lists the only
// values it takes. Words in brackets at the end, such as [PAD], may be left out.
struct Command {
  const char* name;
  const char* usage;
  Parser parse;
};

// The table of every command (commands.cpp).
std::span<const Command> commands();

struct ScriptLine {
  int number = 0;
  const Command* command = nullptr;
  Step step;
};

// Splits one line into words: blanks separate them, double quotes group them (\" \\ \n inside),
// and a word starting with # begins a comment. False with the problem on a broken line.
bool splitWords(std::string_view line, std::vector<std::string>& words, std::string& problem);

// Parses the whole text. On bad input returns false and one line, "FILE:LINE: problem".
bool parseScript(std::string_view text, const std::string& file, std::vector<ScriptLine>& lines,
                 std::string& error);

// Decimal or 0x hex digits, the whole of `text`, at most `limit`.
bool parseUnsigned(std::string_view text, std::uint64_t limit, std::uint64_t& out);

// `text` in double quotes with " and \ escaped, as a script would write it.
std::string quoted(std::string_view text);

}  // namespace sim::scenario
