#include "ui/screen_draw.h"

#include <algorithm>

#include "input/input.h"
#include "platform/host.h"

namespace qor::ui {
namespace {

// From load to unload; emptied at the start of each frame's menu.
struct ScreenDrawState {
  std::vector<ScreenArea> covered;  // the menu's panel and the entry box, as drawn this frame
};
ScreenDrawState state;

// A font's line, ascent and descent, in ems: DejaVu Sans's is 1.164.
constexpr float lineHeight = 1.17f;

// The alpha is the lowest byte: 0x0B0F14F0 has alpha 0xF0 and is drawn.
bool drawable(std::uint32_t colour) { return (colour & 0xFF) != 0; }

}  // namespace

bool overlaps(const ScreenArea& a, const ScreenArea& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

ScreenArea textArea(std::string_view text, float x, float y, float scale, int alignment,
                    float aspect) {
  float width = estimatedTextWidth(text, scale, aspect);
  float left = alignment == 1 ? x - width / 2 : alignment == 2 ? x - width : x;
  return ScreenArea{left, y, width, scale * lineHeight};
}

void clearCoveredAreas() { state.covered.clear(); }

void coverArea(const ScreenArea& area) { state.covered.push_back(area); }

const std::vector<ScreenArea>& coveredAreas() { return state.covered; }

Screen currentScreen() { return Screen{screenWidth(), screenHeight()}; }

void drawScreenRect(const Screen& s, float x, float y, float width, float height,
                    std::uint32_t colour) {
  if (!drawable(colour)) return;
  // s.x(1) is one pixel as a fraction, 1/1920 on a window 1920 wide.
  drawRect(x, y, std::max(width, s.x(1)), std::max(height, s.y(1)), colour);
}

void drawScreenText(const std::string& text, float x, float y, float scale, std::uint32_t colour,
                    int alignment) {
  if (text.empty() || !drawable(colour)) return;
  drawText(text.c_str(), x, y, scale, colour, alignment);
}

float estimatedTextWidth(std::string_view text, float scale, float aspect) {
  // Continuation bytes (10xxxxxx) belong to the character before them.
  auto characters = std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return static_cast<float>(characters) * scale * 0.52f / aspect;
}

}  // namespace qor::ui
