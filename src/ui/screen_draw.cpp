/*
 * Passes rectangles and text given in screen fractions to the host's draw calls, dropping what
 * would be invisible, and estimates text widths by counting characters.
 */
#include "ui/screen_draw.h"

#include <algorithm>

#include "input/input.h"
#include "platform/host.h"

namespace qor::ui {
namespace {

// The alpha is the lowest byte: 0x0B0F14F0 has alpha 0xF0 and is drawn.
bool drawable(std::uint32_t colour) { return (colour & 0xFF) != 0; }

}  // namespace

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
