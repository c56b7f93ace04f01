#pragma once
// Pictures of the screen for scenarios: the frame drawn as the sandbox's window shows it. The
// drawing lives outside the scenario player (the Linux qor-sim installs it), so the player builds
// for Windows too, where the commands that need it fail with one line.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

class Host;

// Pixels row by row from the top, each 0xRRGGBBAA.
struct ScreenPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

struct PictureHooks {
  // Draws the host's world and last frame at the picture's width and height; false and a reason
  // when it can't.
  std::function<bool(Host&, ScreenPicture&, std::string& error)> render;
  // Writes the picture as a PNG file at the path (UTF-8); false and a reason when it can't.
  std::function<bool(const ScreenPicture&, const std::string& file, std::string& error)> write;
  std::string folder;  // where `screenshot` writes; empty: the game folder
};

// Empty hooks take the pictures away again.
void setPictureHooks(PictureHooks hooks);
const PictureHooks& pictureHooks();
bool picturesAvailable();

// What the picture commands say where there are none.
inline constexpr char picturesNeedLinux[] = "screenshots need the Linux build of qor-sim";

// The window's frame as a picture, at the host's window size.
bool takePicture(Host& host, ScreenPicture& picture, std::string& error);
// `file` (UTF-8) written with the hooks, making its folders; false and a reason when it can't.
bool writePicture(const ScreenPicture& picture, const std::string& file, std::string& error);

}  // namespace sim
