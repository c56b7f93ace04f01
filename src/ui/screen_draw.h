#pragma once
// Drawing in screen fractions with the host's primitives, as the menu and the overlay both do: x
// from 0 at the left edge to 1 at the right, y from 0 at the top to 1 at the bottom, n px meaning
// n / width across and n / height down.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::ui {

// The height the menu and the entry box are laid out for. Their texts' scales are fractions of the
// height, so the distances down between those texts must be too, or a smaller window pushes a
// text out of its box: `px` of this layout is px / 1080 of any window's height. Hairlines and
// distances across stay in the window's own pixels.
inline constexpr float layoutHeight = 1080;
constexpr float layoutY(float px) { return px / layoutHeight; }

// Pixel lengths of the window as this frame measured it.
struct Screen {
  float width;
  float height;
  float x(float px) const { return px / width; }
  float y(float px) const { return px / height; }
  float aspect() const { return width / height; }
};

// A rectangle of the screen in fractions: its top-left corner, width and height.
struct ScreenArea {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// Whether the two share more than an edge.
bool overlaps(const ScreenArea& a, const ScreenArea& b);

// Where a text drawn at (x, y) with that scale and alignment lands, estimated as wide as
// estimatedTextWidth and a line of the font (1.17 × scale) high.
ScreenArea textArea(std::string_view text, float x, float y, float scale, int alignment,
                    float aspect);

// What the menu and the entry box covered in this frame, which the overlay, drawn after them,
// leaves alone. The menu empties the list at the start of its frame; a reset empties it too.
void clearCoveredAreas();
void coverArea(const ScreenArea& area);
const std::vector<ScreenArea>& coveredAreas();

// The window as the input poll last measured it.
Screen currentScreen();

// A rectangle, at least a pixel wide and high so a thin line never vanishes on a small window;
// nothing when the colour's alpha is 0.
void drawScreenRect(const Screen& s, float x, float y, float width, float height,
                    std::uint32_t colour);

// A text with its alignment (0 left end at x, 1 centred, 2 right end at x); nothing when it is
// empty or the colour's alpha is 0.
void drawScreenText(const std::string& text, float x, float y, float scale, std::uint32_t colour,
                    int alignment);

// The estimated width, in screen fractions, of `text` drawn at `scale` on a window `aspect` wide
// per unit of height: 0.52 × scale / aspect for each UTF-8 character.
float estimatedTextWidth(std::string_view text, float scale, float aspect);

}  // namespace qor::ui
