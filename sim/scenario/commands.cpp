// Every scenario command, one entry each in the table at the bottom. A parser checks its arguments
// and returns the step that runs them; nothing touches the host until the whole script has parsed.

#include <array>
#include <string>
#include <vector>

#include "host/host.h"
#include "scenario/script.h"

namespace sim::scenario {
namespace {

// --- frames and time --------------------------------------------------------------------------

bool frames(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(0, n)) return false;
  step = [n](Player& p) { p.host.runFrames(n); };
  return true;
}

bool stall(Arguments& a, Step& step) {
  double seconds = 0;
  if (!a.seconds(0, seconds)) return false;
  step = [seconds](Player& p) { p.host.stallNextFrame(seconds); };
  return true;
}

// --- keys -------------------------------------------------------------------------------------

bool key(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  if (!a.key(0, vk)) return false;
  step = [vk](Player& p) {
    p.host.keyDown(vk);
    p.host.runFrame();
    p.host.keyUp(vk);
  };
  return true;
}

bool down(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  if (!a.key(0, vk)) return false;
  step = [vk](Player& p) { p.host.keyDown(vk); };
  return true;
}

bool up(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  if (!a.key(0, vk)) return false;
  step = [vk](Player& p) { p.host.keyUp(vk); };
  return true;
}

bool hold(Arguments& a, Step& step) {
  std::uint32_t vk = 0;
  int n = 0;
  if (!a.key(0, vk) || !a.count(1, n)) return false;
  step = [vk, n](Player& p) {
    p.host.keyDown(vk);
    p.host.runFrames(n);
    p.host.keyUp(vk);
  };
  return true;
}

// --- the plug-in ------------------------------------------------------------------------------

bool stop(Arguments& a, Step& step) {
  if (a.state().stopped) return a.fail("the plug-in is already stopped");
  a.state().stopped = true;
  step = [](Player& p) { p.host.unloadPlugin(); };
  return true;
}

// --- options of the game and the machine --------------------------------------------------------

bool optionBuild(Arguments& a, Step& step) {
  std::uint32_t build = 0;
  if (!a.word32(0, build)) return false;
  step = [build](Player& p) { p.host.setGameVersion(build); };
  return true;
}

bool optionFocus(Arguments& a, Step& step) {
  Host::Focus focus = a.text(0) == "game"    ? Host::Focus::game
                      : a.text(0) == "other" ? Host::Focus::otherProgram
                                             : Host::Focus::none;
  step = [focus](Player& p) { p.host.setFocus(focus); };
  return true;
}

bool optionKeyRepeat(Arguments& a, Step& step) {
  bool on = a.text(0) == "on";
  step = [on](Player& p) { p.host.setKeyRepeat(on); };
  return true;
}

// --- expectations -----------------------------------------------------------------------------

// Matching is by substring: the host's lines carry the editor's "[QOR] " and "QOR Map Editor: "
// prefixes, and a script names the part it cares about.
struct Stream {
  const std::vector<std::string>& (Host::*lines)() const;
  const char* one;
  const char* many;
};
constexpr Stream logStream{&Host::logLines, "log line", "log lines"};
constexpr Stream notifyStream{&Host::notifications, "notification", "notifications"};

std::vector<const std::string*> matching(Player& p, const Stream& stream, const std::string& text) {
  std::vector<const std::string*> out;
  for (const std::string& line : (p.host.*stream.lines)()) {
    if (line.find(text) != std::string::npos) out.push_back(&line);
  }
  return out;
}

template <const Stream& stream>
bool expectSome(Arguments& a, Step& step) {
  step = [text = a.text(0)](Player& p) {
    if (!matching(p, stream, text).empty()) return;
    std::size_t total = (p.host.*stream.lines)().size();
    p.fail(std::string("expected a ") + stream.one + " containing " + quoted(text) +
           ", found none in " + std::to_string(total) + " " + (total == 1 ? stream.one : stream.many));
  };
  return true;
}

template <const Stream& stream>
bool expectNone(Arguments& a, Step& step) {
  step = [text = a.text(0)](Player& p) {
    auto found = matching(p, stream, text);
    if (found.empty()) return;
    p.fail(std::string("expected no ") + stream.one + " containing " + quoted(text) + ", found " +
           std::to_string(found.size()) + ", the first " + quoted(*found.front()));
  };
  return true;
}

template <const Stream& stream>
bool expectCount(Arguments& a, Step& step) {
  int n = 0;
  if (!a.count(1, n)) return false;
  step = [text = a.text(0), n](Player& p) {
    std::size_t found = matching(p, stream, text).size();
    if (found == static_cast<std::size_t>(n)) return;
    p.fail("expected " + std::to_string(n) + " " + (n == 1 ? stream.one : stream.many) +
           " containing " + quoted(text) + ", found " + std::to_string(found));
  };
  return true;
}

// The usage words are what the README's grammar shows; a word with | lists the values it takes.
constexpr std::array<Command, 16> table = {{
    {"frames", "N", frames},
    {"stall", "SECONDS", stall},
    {"key", "NAME", key},
    {"down", "NAME", down},
    {"up", "NAME", up},
    {"hold", "NAME N", hold},
    {"stop", "", stop},
    {"option build", "N", optionBuild},
    {"option focus", "game|other|none", optionFocus},
    {"option key-repeat", "on|off", optionKeyRepeat},
    {"expect log", "TEXT", expectSome<logStream>},
    {"expect no-log", "TEXT", expectNone<logStream>},
    {"expect log-count", "TEXT N", expectCount<logStream>},
    {"expect notify", "TEXT", expectSome<notifyStream>},
    {"expect no-notify", "TEXT", expectNone<notifyStream>},
    {"expect notify-count", "TEXT N", expectCount<notifyStream>},
}};

}  // namespace

std::span<const Command> commands() { return table; }

}  // namespace sim::scenario
