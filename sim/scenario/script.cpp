/*
 * Turns a script's text into a list of steps, the whole script before the first of them runs.
 * parseScript cuts the text into lines, splitWords cuts a line into words, and parseLine finds the
 * command and sorts the words into Arguments by their place in its usage. The command's own parser
 * then reads them through the typed readers here and builds the step, a function that is later
 * called with the Player. The first bad line ends the parsing with one message naming file and
 * line, while a failure during play is counted by the Player and the script goes on.
 */
#include "scenario/script.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <ostream>

#include "scenario/keys.h"
#include "world/cameras.h"
#include "world/models.h"

namespace sim::scenario {

namespace {

// "0x" with nothing after it counts as hex too, so it is refused as a bad number instead of being
// taken for a name.
bool isHex(const std::string& word) {
  return word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
}

// "a, b, c", as messages list the words an argument takes.
std::string listWords(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view word : words) {
    if (!out.empty()) out += ", ";
    out += word;
  }
  return out;
}

}  // namespace

// Doesn't stop the script: the step returns and the next line runs. The count decides the exit
// code at the end, and the flush gets the message out even if the host ends the run soon after.
void Player::fail(const std::string& problem) {
  errors << file << ':' << line << ": " << problem << '\n' << std::flush;
  ++failures;
}

void Player::print(const std::string& text) {
  // Standard output unless the player was given a stream of its own.
  std::ostream& out = prints ? *prints : std::cout;
  out << "print: " << text << '\n' << std::flush;
}

// Returns false so that a reader or parser can refuse with `return fail(...)`. parseLine fetches
// the text afterwards.
bool Arguments::fail(const std::string& problem) {
  problem_ = std::string(command_) + ": " + problem;
  return false;
}

bool Arguments::count(std::size_t i, int& out) {
  std::uint64_t n = 0;
  const std::string& word = words_[i];
  // parseUnsigned would also take 0x numbers, so the word must be digits alone: "0x10" is refused
  // here, "16" is not.
  bool decimal = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
  if (!decimal || !parseUnsigned(word, std::numeric_limits<int>::max(), n)) {
    return fail(quoted(word) + " is not a whole number from 0 to 2147483647");
  }
  out = static_cast<int>(n);
  return true;
}

bool Arguments::seconds(std::size_t i, double& out) {
  const std::string& word = words_[i];
  const char* end = word.data() + word.size();
  double value = 0;
  // The fixed format knows no exponent, so "1e3" stops at the e and is refused because `stop`
  // isn't the end of the word.
  auto [stop, fault] = std::from_chars(word.data(), end, value, std::chars_format::fixed);
  // The minus sign is tested on the text, which refuses "-0" as well. from_chars also reads "inf"
  // and "nan", hence the test for a finite value.
  if (word.empty() || word[0] == '-' || fault != std::errc() || stop != end ||
      !std::isfinite(value) || value > 86400) {
    return fail(quoted(word) + " is not a number of seconds from 0 to 86400");
  }
  out = value;
  return true;
}

bool Arguments::key(std::size_t i, std::uint32_t& out) {
  if (!keyCode(words_[i], out)) return fail("unknown key name " + quoted(words_[i]));
  return true;
}

bool Arguments::word32(std::size_t i, std::uint32_t& out) {
  std::uint64_t n = 0;
  if (!parseUnsigned(words_[i], 0xffffffff, n)) {
    return fail(quoted(words_[i]) + " is not a number from 0 to 0xffffffff");
  }
  out = static_cast<std::uint32_t>(n);
  return true;
}

// Reads straight into `out`, which may hold a number out of range after a refusal, so callers must
// not use it on false. A leading minus is read, a leading plus is not, and "5.5" is refused at the
// point.
bool Arguments::whole(std::size_t i, int low, int high, int& out) {
  const std::string& word = words_[i];
  const char* end = word.data() + word.size();
  auto [stop, fault] = std::from_chars(word.data(), end, out);
  if (word.empty() || fault != std::errc() || stop != end || out < low || out > high) {
    return fail(quoted(word) + " is not a whole number from " + std::to_string(low) + " to " +
                std::to_string(high));
  }
  return true;
}

bool Arguments::decimal(std::size_t i, float& out) {
  const std::string& word = words_[i];
  const char* end = word.data() + word.size();
  // Unlike seconds, this takes negative numbers. One too large for a float comes back as a fault
  // and is refused.
  auto [stop, fault] = std::from_chars(word.data(), end, out, std::chars_format::fixed);
  if (word.empty() || fault != std::errc() || stop != end || !std::isfinite(out)) {
    return fail(quoted(word) + " is not a decimal number");
  }
  return true;
}

// A word starting with 0x is the key itself; other words are names, from which gameModelKey makes
// the key. A hex key too large for 64 bits is refused, and so is 0, which `print entities` uses
// for "no model given".
bool Arguments::model(std::size_t i, ModelKey& out) {
  const std::string& word = words_[i];
  if (isHex(word)) {
    std::uint64_t n = 0;
    if (!parseUnsigned(word, std::numeric_limits<std::uint64_t>::max(), n) || n == 0) {
      return fail(quoted(word) + " is not a model key (0x and up to 16 hex digits, not 0)");
    }
    out = n;
    return true;
  }
  if (word.empty()) return fail("the model name is empty");
  out = gameModelKey(word);
  return true;
}

// Takes a type as a hex number or as a name. A number is passed on as written, and only a name has
// to lead to a type the game knows.
bool Arguments::cameraType(std::size_t i, std::uint32_t& out) {
  const std::string& word = words_[i];
  if (isHex(word)) {
    std::uint64_t n = 0;
    if (!parseUnsigned(word, 0xffffffff, n)) {
      return fail(quoted(word) + " is not a camera type (0x and up to 8 hex digits)");
    }
    out = static_cast<std::uint32_t>(n);
    return true;
  }
  out = cameraTypeOf(word);
  // A misspelt name would otherwise refuse nothing, silently.
  if (!Cameras::knownType(out)) return fail("the game knows no camera type " + quoted(word));
  return true;
}

// On success `at` is the index of the matching word; on failure it equals words.size() and must
// not be used as an index. Case counts in the comparison.
bool Arguments::oneOf(std::size_t i, std::span<const std::string_view> words, std::size_t& at) {
  for (at = 0; at < words.size(); ++at) {
    if (words_[i] == words[at]) return true;
  }
  return fail(quoted(words_[i]) + " is not one of " + listWords(words));
}

// Writes the usage as messages show it. An optional argument with the name "within" and the
// placeholder N becomes "[within N]", and one with a list of words shows them as "a|b" in place of
// the placeholder.
std::string Usage::text() const {
  std::string out;
  for (const Arg& arg : args()) {
    if (!out.empty()) out += ' ';
    if (arg.optional) out += '[';
    if (!arg.name.empty()) out += std::string(arg.name) + ' ';
    if (arg.words.empty()) out += arg.placeholder;
    for (std::size_t i = 0; i < arg.words.size(); ++i) {
      if (i > 0) out += '|';
      out += arg.words[i];
    }
    if (arg.optional) out += ']';
  }
  return out;
}

// Decimal, or hex after 0x; a leading zero doesn't mean octal, so "010" is ten. `out` is set only
// on success.
bool parseUnsigned(std::string_view text, std::uint64_t limit, std::uint64_t& out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    // from_chars doesn't accept the prefix, even in base 16.
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  std::uint64_t value = 0;
  auto [stop, fault] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // A sign, a blank or a stray letter leaves `stop` short of the end, and a number over 64 bits
  // sets `fault`, so the limit is compared with a value that was read whole.
  if (fault != std::errc() || stop != text.data() + text.size() || value > limit) return false;
  out = value;
  return true;
}

// Writes the text with the same escapes splitWords reads, so a message stays on one line and the
// word can be pasted back into a script.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Splits at blanks and tabs, with quotes round words that hold blanks. After a failure `words` may
// hold the words before the bad one.
bool splitWords(std::string_view line, std::vector<std::string>& words, std::string& problem) {
  words.clear();
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    // Only looked at where a word would start: "a #b" is one word and a comment, "a#b" is a single
    // word.
    if (line[i] == '#') return true;
    std::string word;
    if (line[i] == '"') {
      ++i;
      // Left only by the closing quote or an error, so a quote can't run on past its line.
      for (;;) {
        if (i == line.size()) {
          problem = "unterminated quote";
          return false;
        }
        char c = line[i++];
        if (c == '"') break;
        if (c == '\\') {
          // The end is tested first, because a backslash may be the line's last character and
          // line[i] would then lie outside it.
          if (i == line.size() || (line[i] != '"' && line[i] != '\\' && line[i] != 'n')) {
            problem = "unknown escape in quoted text (only \\\", \\\\ and \\n are known)";
            return false;
          }
          c = line[i] == 'n' ? '\n' : line[i];
          ++i;
        }
        word += c;
      }
      // Refuses "a"b, which could otherwise be read as one word or two.
      if (i < line.size() && !blank(line[i])) {
        problem = "no blank after the closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !blank(line[i])) {
        if (line[i] == '"') {
          problem = "a quote inside a word (quote the whole word)";
          return false;
        }
        word += line[i++];
      }
    }
    // Reached with an empty word too: "" in a script is an argument that was given, but is empty.
    words.push_back(std::move(word));
  }
  return true;
}

namespace {

// The group of two-word commands named by `first`, listed for a message; empty when none.
std::string groupMembers(std::string_view first) {
  std::string out;
  for (const Command& command : commands()) {
    std::string_view name = command.name;
    // The blank after `first` must be there, so "print" finds "print camera" but not a command
    // that merely begins with the same letters.
    if (name.size() > first.size() && name.starts_with(first) && name[first.size()] == ' ') {
      if (!out.empty()) out += ", ";
      out += name.substr(first.size() + 1);
    }
  }
  return out;
}

const Command* findCommand(std::string_view name) {
  for (const Command& command : commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// Needs at least one word, since words[0] is read without a check; parseScript skips empty lines
// for this.
bool parseLine(const std::vector<std::string>& words, ParseState& state, ScriptLine& out,
               std::string& problem) {
  const Command* command = nullptr;
  std::size_t nameWords = 1;
  // The two-word name is tried first, so it wins over a one-word command whose first argument
  // happens to be that second word.
  if (words.size() >= 2) command = findCommand(words[0] + " " + words[1]);
  if (command) {
    nameWords = 2;
  } else {
    command = findCommand(words[0]);
  }
  if (!command) {
    std::string members = groupMembers(words[0]);
    if (members.empty()) {
      problem = "unknown command " + quoted(words[0]);
    } else if (words.size() < 2) {
      problem = words[0] + ": missing one of: " + members;
    } else {
      problem = words[0] + ": unknown " + quoted(words[1]) + " (one of: " + members + ")";
    }
    return false;
  }

  std::span<const Arg> usage = command->usage.args();
  std::size_t required = 0;
  // Counts the arguments without a name. The code below takes them to be the first ones in the
  // usage, so a command's table must list its named arguments last.
  std::size_t byPlace = 0;
  for (const Arg& arg : usage) {
    required += !arg.optional;
    byPlace += arg.name.empty();
  }
  // For `expect pixel 1 2 0xFF within 4` this is 5. Three arguments go by place, so it is cut to 3
  // and "within 4" is left for the named ones.
  std::size_t given = words.size() - nameWords;
  // Named arguments take the words after those by place, two at a time.
  if (byPlace < usage.size() && given > byPlace) given = byPlace;
  // Too many can only happen to a command without named arguments, because the count was cut above
  // for the others.
  if (given < required || given > byPlace) {
    std::string text = command->usage.text();
    std::string full = std::string(command->name) + (text.empty() ? "" : " ") + text;
    auto arguments = [](std::size_t n) {
      return std::to_string(n) + (n == 1 ? " argument" : " arguments");
    };
    std::string wanted = usage.empty()        ? std::string("no arguments")
                         : required == byPlace ? arguments(required)
                                               : std::to_string(required) + " to " +
                                                     std::to_string(byPlace) + " arguments";
    problem = std::string(command->name) + ": expected " + wanted + " (" + full + "), got " +
              std::to_string(given);
    return false;
  }
  auto first = words.begin() + static_cast<std::ptrdiff_t>(nameWords);
  std::vector<std::string> values(first, first + static_cast<std::ptrdiff_t>(given));
  // Left-out arguments become empty strings, so an index means the same argument in `values`,
  // `named` and the usage. Parsers ask given() before they read an optional one.
  values.resize(usage.size());
  std::vector<bool> named(usage.size(), false);
  // Kept back instead of returned at once, so that a wrong word among the arguments by place,
  // which stands earlier on the line, is reported first.
  std::string namedProblem;
  for (std::size_t w = nameWords + given; w < words.size() && namedProblem.empty(); w += 2) {
    std::size_t i = byPlace;
    while (i < usage.size() && usage[i].name != words[w]) ++i;
    if (i == usage.size()) {
      std::string names;
      for (std::size_t j = byPlace; j < usage.size(); ++j) {
        names += (names.empty() ? "" : ", ") + std::string(usage[j].name);
      }
      namedProblem = quoted(words[w]) + " after the arguments is none of " + names;
    } else if (named[i]) {
      // Tested before the missing value, so a repeated name at the end of the line is reported as
      // a repeat.
      namedProblem = words[w] + " is given twice";
    } else if (w + 1 == words.size()) {
      namedProblem = words[w] + " wants its value after it";
    } else {
      named[i] = true;
      values[i] = words[w + 1];
    }
  }
  Arguments arguments(command->name, std::move(values), given, std::move(named), state);
  // Every listed word is checked here, before the parser reads any argument, so a word no list
  // has never reaches a parser; those by place first, as the line reads.
  for (std::size_t i = 0; i < usage.size(); ++i) {
    // When a command has no named arguments the loop ends before this index, but then no words
    // were left over and there is no problem to report.
    if (i == byPlace && !namedProblem.empty()) {
      problem = std::string(command->name) + ": " + namedProblem;
      return false;
    }
    // The index found is dropped; this pass only refuses words outside the list.
    std::size_t at = 0;
    if (arguments.given(i) && !usage[i].words.empty() && !arguments.oneOf(i, usage[i].words, at)) {
      problem = arguments.problem();
      return false;
    }
  }
  // Builds the step without running it. A parser that refuses has left its reason in the arguments
  // through Arguments::fail.
  if (!command->parse(arguments, out.step)) {
    problem = arguments.problem();
    return false;
  }
  out.command = command;
  return true;
}

}  // namespace

bool parseScript(std::string_view text, const std::string& file, std::vector<ScriptLine>& lines,
                 std::string& error) {
  // Skips a UTF-8 byte order mark, which would otherwise stick to the first word and make its
  // command unknown.
  if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
  lines.clear();
  // One state for the whole script, handed to the lines in order, so it outlives the Arguments of
  // a single line.
  ParseState state;
  std::vector<std::string> words;
  int number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Steps over the newline. Without one at the end of the text, `at` lands one past the size and
    // the loop ends; with one, no extra empty line is counted.
    at = end + 1;
    // Empty lines and comments count as well, so the numbers in messages match those in an editor.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);  // scripts checked out on Windows

    std::string problem;
    ScriptLine parsed;
    parsed.number = number;
    // The order matters: parseLine sees the words only if splitting worked and found at least one.
    if (!splitWords(line, words, problem) ||
        (!words.empty() && !parseLine(words, state, parsed, problem))) {
      error = file + ":" + std::to_string(number) + ": " + problem;
      return false;
    }
    if (!words.empty()) lines.push_back(std::move(parsed));
  }
  return true;
}

}  // namespace sim::scenario
