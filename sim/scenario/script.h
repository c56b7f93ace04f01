#pragma once
// A scenario script read into steps. The whole file is parsed before anything runs, so a bad line
// never leaves a run half done. The grammar is in tests/scenarios/README.md.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_types.h"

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
  std::ostream* prints = nullptr;  // where `print` writes; stdout when null
  bool mouseUnreachedSaid = false;  // the run's one warning that the mouse misses the plug-in
  std::map<std::string, std::string> keptFiles{};  // keep file: the contents, by label
  // One line on `errors`, "FILE:LINE: problem", and the run counts as failed.
  void fail(const std::string& problem);
  // One line on `prints`, "print: text", flushed, so it sits among the host's lines in order.
  void print(const std::string& text);
};

using Step = std::function<void(Player&)>;

// Carried from line to line while parsing.
struct ParseState {
  bool stopped = false;
  std::set<std::string> keptLabels;  // keep file's labels so far, for the lines that compare
};

// The words an argument may be, each standing for a value of the command's own. One list gives the
// usage its a|b|c, refuses a script's other words, and hands the parser the value.
template <typename T>
struct Choice {
  const char* word;
  T value;
};

template <typename T, std::size_t N>
struct Choices {
  std::array<std::string_view, N> words{};
  std::array<T, N> values{};
};

// `list` as Choices. A word that is empty, holds a blank, | or brackets, or is listed twice could
// not be told apart in a script or the usage, and stops the build.
template <typename T, std::size_t N>
consteval Choices<T, N> choices(const Choice<T> (&list)[N]) {
  Choices<T, N> out;
  for (std::size_t i = 0; i < N; ++i) {
    std::string_view word = list[i].word;
    if (word.empty() || word.find_first_of(" \t|[]") != std::string_view::npos) {
      throw "a word an argument takes is empty or holds a blank, | or a bracket";
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (out.words[j] == word) throw "a word is listed twice for one argument";
    }
    out.words[i] = word;
    out.values[i] = list[i].value;
  }
  return out;
}

// One argument of a command: a placeholder its parser reads (N, MODEL, TEXT), or a list of the
// only words it takes.
struct Arg {
  constexpr Arg() = default;
  constexpr Arg(const char* text) : placeholder(text) {}
  template <typename T, std::size_t N>
  constexpr Arg(const Choices<T, N>& choices) : words(choices.words) {}

  std::string_view placeholder;             // empty for a list of words
  std::span<const std::string_view> words;  // shown as a|b|c
  bool optional = false;                    // may be left out at the end of the line
  std::string_view name;                    // set for a named argument, "NAME VALUE"
};

// An argument that may be left out at the end of the line, shown in brackets: [PAD].
constexpr Arg optional(Arg arg) {
  arg.optional = true;
  return arg;
}

// An argument given as its name and then its value, or left out: [within FRACTION]. The named
// ones of a usage follow all the others and may come in any order.
constexpr Arg named(const char* name, Arg value) {
  value.optional = true;
  value.name = name;
  return value;
}

// A command's arguments in order; the optional ones, if any, come last. A usage has either
// optional arguments that stand by their place or named ones, never both, so a name can't be
// taken for a value.
class Usage {
 public:
  static constexpr std::size_t most = 8;

  constexpr Usage() = default;
  constexpr Usage(std::initializer_list<Arg> args) {
    for (const Arg& arg : args) {
      if (size_ == most) throw "more arguments than a usage holds";
      if (size_ > 0 && args_[size_ - 1].optional && !arg.optional) {
        throw "an argument that must be given after one that may be left out";
      }
      bool byName = !arg.name.empty();
      if (size_ > 0 && args_[size_ - 1].optional && args_[size_ - 1].name.empty() == byName) {
        throw "optional arguments by place and by name in one usage";
      }
      if (byName) {
        if (arg.name.find_first_of(" \t|[]") != std::string_view::npos) {
          throw "an argument's name holds a blank, | or a bracket";
        }
        for (std::size_t j = 0; j < size_; ++j) {
          if (args_[j].name == arg.name) throw "two arguments of a usage share a name";
        }
      }
      args_[size_++] = arg;
    }
  }

  constexpr std::span<const Arg> args() const { return {args_.data(), size_}; }
  // The arguments as the README and the messages show them: "MODEL on|off", "a|b N [PAD]",
  // "TEXT [within FRACTION]".
  std::string text() const;

 private:
  std::array<Arg, most> args_{};
  std::size_t size_ = 0;
};

// One command's argument words, already counted against its usage and checked against the words
// its listed arguments take. Each reader returns false on a bad value and records the problem.
class Arguments {
 public:
  // `words[i]` is the value of the usage's argument i, empty for one not given; the first `size`
  // arguments were given by place, and `named[i]` says which named ones were.
  Arguments(std::string_view command, std::vector<std::string> words, std::size_t size,
            std::vector<bool> named, ParseState& state)
      : command_(command), words_(std::move(words)), size_(size), named_(std::move(named)),
        state_(state) {}

  const std::string& text(std::size_t i) const { return words_[i]; }
  // How many were given by place: a usage word in brackets, such as [PAD], may be left out at
  // the end.
  std::size_t size() const { return size_; }
  // Whether argument `i` was given, by place or by name.
  bool given(std::size_t i) const { return i < size_ || (i < named_.size() && named_[i]); }
  // A whole number 0 .. 2^31-1.
  bool count(std::size_t i, int& out);
  // A decimal number of seconds, 0 .. one day.
  bool seconds(std::size_t i, double& out);
  // A key name or a hex virtual-key code.
  bool key(std::size_t i, std::uint32_t& out);
  // Decimal or 0x hex, 32 bits.
  bool word32(std::size_t i, std::uint32_t& out);
  // A signed whole number from `low` to `high`.
  bool whole(std::size_t i, int low, int high, int& out);
  // A finite decimal number such as -2.5.
  bool decimal(std::size_t i, float& out);
  // A model by its name, hashed as the game hashes names, or by its key in 0x hex.
  bool model(std::size_t i, ModelKey& out);
  // A camera type the game knows by its name, or any identifier in 0x hex.
  bool cameraType(std::size_t i, std::uint32_t& out);
  // Where the word of argument `i` stands in `words`.
  bool oneOf(std::size_t i, std::span<const std::string_view> words, std::size_t& at);
  // The value `choices` gives the word of argument `i`.
  template <typename T, std::size_t N>
  bool pick(std::size_t i, const Choices<T, N>& choices, T& out) {
    std::size_t at = 0;
    if (!oneOf(i, choices.words, at)) return false;
    out = choices.values[at];
    return true;
  }

  ParseState& state() { return state_; }
  bool fail(const std::string& problem);
  const std::string& problem() const { return problem_; }

 private:
  std::string_view command_;
  std::vector<std::string> words_;
  std::size_t size_ = 0;
  std::vector<bool> named_;
  ParseState& state_;
  std::string problem_;
};

using Parser = bool (*)(Arguments& arguments, Step& step);

// One entry per command. `name` is one word, or two for the commands of a group ("expect log",
// "option build"); `usage` sets how many arguments it takes and which words a listed one takes.
struct Command {
  const char* name;
  Usage usage;
  Parser parse;
};

// Every command, group by group (commands.cpp).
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

// `text` in double quotes with ", \ and line feeds escaped, as a script would write it.
std::string quoted(std::string_view text);

}  // namespace sim::scenario
