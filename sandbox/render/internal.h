#pragma once
// The renderer's passes, shared by its files only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/renderer.h"

namespace sim {
class Host;
class World;
}  // namespace sim

namespace qor::sandbox {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The camera the screen shows, as the overlay projects with it: forward F, right R and up U from
// the pitch and yaw, a vertical field of view, the image's aspect.
struct View {
  Vec3 eye, forward, right, up;
  float tanHalfFov = 0;
  float aspect = 1;
  int width = 0, height = 0;

  // A point in the camera's frame: x along R, y along U, z (the depth) along F.
  Vec3 toCamera(Vec3 world) const {
    Vec3 d = world - eye;
    return {dot(d, right), dot(d, up), dot(d, forward)};
  }
  // A camera-frame point with positive depth, in pixels from the image's top-left corner.
  void toPixels(Vec3 c, float& px, float& py) const {
    float t = tanHalfFov * c.z;
    px = (c.x / (aspect * t) * 0.5f + 0.5f) * static_cast<float>(width);
    py = (0.5f - c.y / t * 0.5f) * static_cast<float>(height);
  }
};

// Nearer than this a point is behind the camera, as for the overlay.
inline constexpr float nearDepth = 0.1f;

// The rendered camera of `world` for an image of `width` by `height`.
View viewOf(const sim::World& world, int width, int height);

// What the world pass draws into: the image and, per pixel, 1 / depth (0: nothing yet), the rows
// from `firstRow` up to `endRow`.
struct Target {
  Image& image;
  std::vector<float>& inverseDepth;
  int firstRow = 0;
  int endRow = 0;
};

void drawWorld(const sim::World& world, const View& view, Target& target);

// The plug-in's text, rendered once per text and size and kept as coverage.
class Fonts {
 public:
  Fonts();  // throws std::runtime_error naming the font file it can't open
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  struct Mask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;  // row by row
  };
  // Text at a pixel size; an empty mask for text the font can't lay out.
  const Mask& mask(const std::string& text, int pixelSize);
  // The width the text's mask would have, without making it; 0 when it can't be laid out.
  int width(const std::string& text, int pixelSize);
  // The height of every mask at that size.
  int lineHeight(int pixelSize);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The text scale the plug-in passes to drawText, as a font size in pixels for a window
// `imageHeight` pixels high.
int textPixelSize(float scale, int imageHeight);

void drawHostFrame(const sim::Host& host, Fonts& fonts, Image& image);

// The notes over everything, where the editor draws nothing of its own.
void drawNotes(const ScreenNotes& notes, Fonts& fonts, Image& image);

// `text` in lines at most `limit` wide by `width`, broken at blanks, and inside a word only where
// the word alone is wider; a line holds at least one character.
std::vector<std::string> wrapText(const std::string& text, int limit,
                                  const std::function<int(const std::string&)>& width);

// `colour` (0xRRGGBB in the top bytes, alpha below) over the pixel, at `alpha` 0 to 255.
inline void blend(std::uint32_t& pixel, std::uint32_t colour, std::uint32_t alpha) {
  if (alpha == 0) return;
  std::uint32_t a = alpha + (alpha >> 7);  // 0 to 256, so 255 covers
  // Red with blue and green alone, two channels a multiply.
  std::uint32_t s = colour >> 8, d = pixel >> 8;
  std::uint32_t rb = ((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * (256 - a)) >> 8;
  std::uint32_t g = ((s & 0xFF00u) * a + (d & 0xFF00u) * (256 - a)) >> 8;
  pixel = (((rb & 0xFF00FFu) | (g & 0xFF00u)) << 8) | 0xFFu;
}

}  // namespace qor::sandbox
