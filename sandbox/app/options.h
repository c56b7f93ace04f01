#pragma once
// qor-sandbox's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::sandbox {

// A key pressed at a frame of the window (the first is 1) and let go at the next.
struct KeyPress {
  std::uint32_t vk = 0;
  int frame = 0;
};

struct Options {
  std::string gameFolder;  // "" for the build's own sandbox game
  std::optional<std::uint32_t> build;
  std::string world;   // one of sim::worldNames; "" for the ground and the player only
  std::string script;  // played before the window takes over
  int frames = 0;      // quit after this many frames of the window; 0 runs until it is closed
  std::string screenshot;  // the last frame, written on quitting
  int closeFrame = 0;      // the window is closed at this frame, as by its close button; 0 never
  std::vector<KeyPress> presses;
};

inline constexpr char usage[] =
    "usage: qor-sandbox [--game DIR] [--build N] [--world empty|yard] [--script FILE]\n"
    "                   [--frames N] [--screenshot FILE] [--press KEY@FRAME]... [--close FRAME]\n";

// Reads the arguments after the program's name; false with `error` saying what is wrong. `help`
// is set for --help.
bool parseOptions(int argc, char** argv, Options& options, bool& help, std::string& error);

}  // namespace qor::sandbox
