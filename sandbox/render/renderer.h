#pragma once
// Draws the simulated game as its screen would show it: the world from the camera the game
// renders (the fly camera, the gameplay camera or no-clip), then what the plug-in drew over it in
// the host's last frame. One renderer serves the sandbox's window and the headless screenshots, so
// a picture is what a person at the window would have seen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {
class Host;
class World;
}  // namespace sim

namespace qor::sandbox {

// Pixels row by row from the top, each 0xRRGGBBAA.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// What the game itself shows over its frame: the host's notifications, oldest first, and a hint.
struct ScreenNotes {
  struct Notice {
    std::string text;
    float opacity = 1;
  };
  std::vector<Notice> notices;
  std::string hint;  // "" for none
};

class Renderer {
 public:
  // Loads the font the plug-in's text is drawn with; throws std::runtime_error naming the file
  // when it can't.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The frame at the image's size (width and height set by the caller; pixels resized to fit):
  // the world, then the host's last completed frame of drawRect and drawText, whose screen
  // fractions are scaled to the image.
  void render(const sim::World& world, const sim::Host& host, Image& image);
  // The same with `notes` over it.
  void render(const sim::World& world, const sim::Host& host, Image& image,
              const ScreenNotes& notes);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes `image` as a PNG file; false, with `error` saying why, when it can't.
bool writePng(const Image& image, const std::string& path, std::string& error);

}  // namespace qor::sandbox
