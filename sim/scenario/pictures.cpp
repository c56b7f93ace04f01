// Pictures of the screen: `screenshot` writes one, `expect pixel` checks one of its pixels.

#include "scenario/pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/host.h"
#include "host/input_devices.h"
#include "scenario/commands_internal.h"

namespace sim {
namespace {

// Installed once by qor-sim's main before the script runs; read by the steps.
PictureHooks hooks;

}  // namespace

// Replaces the whole set at once, so a caller that changes just the folder must hand over both
// functions again.
void setPictureHooks(PictureHooks h) { hooks = std::move(h); }
const PictureHooks& pictureHooks() { return hooks; }
// Both functions must be set. A folder by itself doesn't make pictures available.
bool picturesAvailable() { return hooks.render && hooks.write; }

// Fills in the size first, because the render hook reads it from the picture to know how large to
// draw. After a failure the picture may already hold a size but no pixels, so callers use it only
// on true.
bool takePicture(Host& host, ScreenPicture& picture, std::string& error) {
  if (!picturesAvailable()) {
    error = picturesNeedLinux;
    return false;
  }
  picture.width = host.input().clientWidth();
  picture.height = host.input().clientHeight();
  if (picture.width <= 0 || picture.height <= 0) {
    error = "the game's window is " + std::to_string(picture.width) + " by " +
            std::to_string(picture.height) + " pixels: there is nothing to take a picture of";
    return false;
  }
  return hooks.render(host, picture, error);
}

bool writePicture(const ScreenPicture& picture, const std::string& file, std::string& error) {
  if (!picturesAvailable()) {
    error = picturesNeedLinux;
    return false;
  }
  // Going through u8string makes the path read the bytes as UTF-8. A path built straight from the
  // std::string would use the system's narrow encoding, which on Windows may be another one.
  std::filesystem::path path(std::u8string(file.begin(), file.end()));
  std::error_code fault;
  // The error_code form reports through `fault` instead of throwing. Its return value is no use
  // here, since it is also false when the folder already exists. A bare file name has no parent
  // and skips this.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), fault);
  if (fault) {
    error = "cannot make the folder for " + file + ": " + fault.message();
    return false;
  }
  return hooks.write(picture, file, error);
}

namespace scenario {
namespace {

// Pads to six digits, so 0xFF reads 0x0000FF and lines up with the colours scripts write.
std::string rgbText(std::uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", rgb);
  return text;
}

bool screenshot(Arguments& a, Step& step) {
  if (!gamePath(a, 0)) return false;
  // The step keeps its own path, because the Arguments live only while the line is parsed and the
  // step runs later.
  step = [path = a.text(0)](Player& p) {
    // Chosen when the step runs, so the folder installed at that time counts, not the one at
    // parsing.
    std::string folder = hooks.folder.empty() ? p.gameFolder : hooks.folder;
    ScreenPicture picture;
    std::string error;
    // Writing is tried only once the picture was taken, so `error` holds the reason of whichever
    // part failed.
    if (!takePicture(p.host, picture, error) ||
        !writePicture(picture, folder + "/" + path, error)) {
      p.fail("screenshot " + scenario::quoted(path) + ": " + error);
    }
  };
  return true;
}

// The largest difference among the three channels, not their sum: 0x102030 against 0x10283F
// differs by 0, 8 and 15, so the result is 15.
int channelOff(std::uint32_t rgb, std::uint32_t other) {
  int most = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Signed, so that a - b can go below zero before std::abs.
    int a = static_cast<int>((rgb >> shift) & 0xFF);
    int b = static_cast<int>((other >> shift) & 0xFF);
    most = std::max(most, std::abs(a - b));
  }
  return most;
}

// How far `expect pixel` looks round the pixel for one of the colour, to say how near it came.
constexpr int searchRadius = 24;

bool expectPixel(Arguments& a, Step& step) {
  // `within` stays 8 when the script leaves it out.
  int x = 0, y = 0, within = 8;
  std::uint32_t colour = 0;
  if (!a.whole(0, 0, 100'000, x) || !a.whole(1, 0, 100'000, y) || !a.word32(2, colour)) {
    return false;
  }
  // word32 takes numbers up to 0xffffffff, so a colour with anything in its top byte has to be
  // refused here.
  if (colour > 0xFFFFFF) return a.fail(scenario::quoted(a.text(2)) + " is not a colour 0xRRGGBB");
  if (a.given(3) && !a.whole(3, 0, 255, within)) return false;
  step = [x, y, colour, within](Player& p) {
    std::string expected = "expected pixel " + std::to_string(x) + " " + std::to_string(y) +
                           " colour " + rgbText(colour) + " within " + std::to_string(within) +
                           " in the last frame";
    ScreenPicture picture;
    std::string error;
    if (!takePicture(p.host, picture, error)) return p.fail(expected + ": " + error);
    // Parsing only bounds x and y by 100000; the window's size is known when the step runs. Pixels
    // count from 0, so x equal to the width is already outside, and `at` relies on this check for
    // its index.
    if (x >= picture.width || y >= picture.height) {
      return p.fail(expected + ", the window is only " + std::to_string(picture.width) + " by " +
                    std::to_string(picture.height) + " pixels");
    }
    auto at = [&picture](int px, int py) {
      // Rows lie one after another: in a window 1280 wide, pixel 5 2 is at 2 * 1280 + 5 = 2565.
      std::size_t i = static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.width) +
                      static_cast<std::size_t>(px);
      // The shift drops the alpha byte, so 0x112233FF compares as 0x112233.
      return picture.pixels[i] >> 8;
    };
    std::uint32_t found = at(x, y);
    if (channelOff(found, colour) <= within) return;
    // The nearest pixel of the colour, as the other expectations name the nearest thing drawn.
    int bestX = -1, bestY = -1, bestDistance = 0;
    // The square is cut off at the window's edges: for x = 10 the columns run from 0 to 34, not
    // from -14.
    for (int py = std::max(0, y - searchRadius); py <= std::min(picture.height - 1, y + searchRadius); ++py) {
      for (int px = std::max(0, x - searchRadius); px <= std::min(picture.width - 1, x + searchRadius); ++px) {
        int distance = (px - x) * (px - x) + (py - y) * (py - y);
        // Squared distances order pixels the same way as real ones, so no root is needed. Of two
        // equally near pixels the first in row order stays, and a bestX of -1 means none is found
        // yet.
        if (channelOff(at(px, py), colour) > within || (bestX >= 0 && distance >= bestDistance)) {
          continue;
        }
        bestX = px;
        bestY = py;
        bestDistance = distance;
      }
    }
    std::string nearest = bestX < 0 ? ", none of that colour within " +
                                          std::to_string(searchRadius) + " pixels"
                                    : ", the nearest of that colour pixel " +
                                          std::to_string(bestX) + " " + std::to_string(bestY) +
                                          " " + rgbText(at(bestX, bestY));
    p.fail(expected + ", found " + rgbText(found) + " off by " +
           std::to_string(channelOff(found, colour)) + nearest);
  };
  return true;
}

constexpr Command table[] = {
    {"screenshot", {"FILE"}, screenshot},
    {"expect pixel", {"X", "Y", "COLOUR", named("within", "N")}, expectPixel},
};

}  // namespace

std::span<const Command> pictureCommands() { return table; }

}  // namespace scenario
}  // namespace sim
