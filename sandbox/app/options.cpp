/*
 * Turns the command line into Options in one pass, each flag but help taking the argument after it
 * as its value. Values are stored as they are read, so after a failure the options may be partly
 * filled and only the error text counts. Help ends the pass at once with success, leaving later
 * arguments unread. A repeated flag replaces its earlier value, except --press, which adds to a
 * list.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

#include "keys.h"
#include "scenario/keys.h"
#include "scenario/scenario.h"
#include "world/demo_yard.h"

namespace qor::sandbox {
namespace {

// The whole text has to be the number: 12x stops early and fails, as do an empty text, 0, -3 and a
// number too big for int. count may have been written even when this returns false.
bool parseCount(std::string_view text, int& count) {
  auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), count);
  return fault == std::errc() && end == text.data() + text.size() && count > 0;
}

bool parsePress(const std::string& text, KeyPress& press, std::string& error) {
  // Splits at the last @, so F5@120 is key F5 at frame 120.
  std::size_t at = text.rfind('@');
  if (at == std::string::npos || !parseCount(std::string_view(text).substr(at + 1), press.frame)) {
    error = "--press wants KEY@FRAME with a frame from 1, not " + text;
    return false;
  }
  std::string key = text.substr(0, at);
  if (!sim::scenario::keyCode(key, press.vk) || press.vk > 0xFF) {
    error = "--press: no key named " + key;
    return false;
  }
  if (scancodeOf(press.vk) == SDL_SCANCODE_UNKNOWN) {
    error = "--press: no key of the keyboard gives " + key;
    return false;
  }
  return true;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, bool& help, std::string& error) {
  help = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      help = true;
      return true;
    }
    if (flag != "--game" && flag != "--build" && flag != "--world" && flag != "--script" &&
        flag != "--frames" && flag != "--screenshot" && flag != "--press" && flag != "--close") {
      error = "unknown argument " + std::string(flag);
      return false;
    }
    if (i + 1 == argc) {
      error = std::string(flag) + " needs a value";
      return false;
    }
    std::string value = argv[++i];
    if (flag == "--game") {
      options.gameFolder = value;
    } else if (flag == "--build") {
      // Parsed into a local, so options.build stays empty unless a valid number was given.
      std::uint32_t build = 0;
      if (!sim::parseGameBuild(value, build)) {
        error = "--build wants a number (decimal or 0x hex), not " + value;
        return false;
      }
      options.build = build;
    } else if (flag == "--world") {
      if (std::find(std::begin(sim::worldNames), std::end(sim::worldNames), value) ==
          std::end(sim::worldNames)) {
        // The names are spelled out here and in the usage text, so a new entry in sim::worldNames
        // needs both changed.
        error = "--world takes empty or yard, not " + value;
        return false;
      }
      options.world = value;
    } else if (flag == "--script") {
      options.script = value;
    } else if (flag == "--frames") {
      if (!parseCount(value, options.frames)) {
        error = "--frames wants a count from 1, not " + value;
        return false;
      }
    } else if (flag == "--close") {
      if (!parseCount(value, options.closeFrame)) {
        error = "--close wants a frame from 1, not " + value;
        return false;
      }
    } else if (flag == "--screenshot") {
      options.screenshot = value;
    } else {
      // Only --press gets here, thanks to the flag check above; a new flag needs its own branch
      // before this one.
      KeyPress press;
      if (!parsePress(value, press, error)) return false;
      options.presses.push_back(press);
    }
  }
  return true;
}

}  // namespace qor::sandbox
