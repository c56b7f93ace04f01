// What the plug-in drew in the host's last frame, over the world, in the order it was drawn.

#include <algorithm>
#include <cmath>

#include "host/host.h"
#include "render/internal.h"

namespace qor::sandbox {
namespace {

int toPixel(float fraction, int size) {
  return static_cast<int>(std::lround(static_cast<double>(fraction) * size));
}

void fillRect(Image& image, const sim::DrawRect& r) {
  std::uint32_t alpha = r.colour & 0xFF;
  if (alpha == 0) return;
  // Both edges are rounded, not the width, so rects that share an edge meet without gap or
  // overlap. In an image 10 wide, x 0.25 and width 0.25 give edges 3 and 5, and a rect ending at
  // 0.25 stops at 3 too.
  int x0 = toPixel(r.x, image.width);
  int x1 = toPixel(r.x + r.width, image.width);
  int y0 = toPixel(r.y, image.height);
  int y1 = toPixel(r.y + r.height, image.height);
  // A rect thinner than a pixel still shows, as a pixel.
  if (x1 == x0 && r.width > 0) ++x1;
  if (y1 == y0 && r.height > 0) ++y1;
  // Clipped after the widening above; a rect wholly outside ends up with an empty range and draws
  // nothing.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.width);
  y1 = std::min(y1, image.height);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width;
    for (int x = x0; x < x1; ++x) blend(row[x], r.colour, alpha);
  }
}

void drawText(Image& image, Fonts& fonts, const sim::DrawText& t) {
  std::uint32_t alpha = t.colour & 0xFF;
  if (alpha == 0 || t.text.empty()) return;
  // The mask stays in the cache of `fonts`, which a later call may empty, so the reference must
  // not be kept beyond this text.
  const Fonts::Mask& m = fonts.mask(t.text, textPixelSize(t.scale, image.height));
  if (m.width == 0) return;
  int left = toPixel(t.x, image.width);
  if (t.alignment == 1) left -= m.width / 2;
  if (t.alignment == 2) left -= m.width;
  int top = toPixel(t.y, image.height);
  // These ranges are in the mask's own pixels: with `left` at -5, drawing starts at the mask's
  // column 5.
  int x0 = std::max(0, -left), x1 = std::min(m.width, image.width - left);
  int y0 = std::max(0, -top), y1 = std::min(m.height, image.height - top);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = image.pixels.data() + static_cast<std::ptrdiff_t>(top + y) * image.width;
    const std::uint8_t* coverage = m.coverage.data() + static_cast<std::ptrdiff_t>(y) * m.width;
    for (int x = x0; x < x1; ++x) {
      if (coverage[x] == 0) continue;
      // Adding 127 rounds the division to the nearest, and full coverage at alpha 255 stays 255.
      blend(row[left + x], t.colour, (coverage[x] * alpha + 127) / 255);
    }
  }
}

}  // namespace

void drawHostFrame(const sim::Host& host, Fonts& fonts, Image& image) {
  const auto& rects = host.frameRects();
  const auto& texts = host.frameTexts();
  std::size_t r = 0, t = 0;
  while (r < rects.size() || t < texts.size()) {
    // Merges the two lists by `order`, which works only if each is already in rising order. On a
    // tie the text goes first.
    if (t == texts.size() || (r < rects.size() && rects[r].order < texts[t].order)) {
      fillRect(image, rects[r++]);
    } else {
      drawText(image, fonts, texts[t++]);
    }
  }
}

}  // namespace qor::sandbox
