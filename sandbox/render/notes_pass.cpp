// The host's notifications and the sandbox's hint, drawn as the game draws its own: in pixels
// from the window's height, with a smallest size, so they read at 960 x 540 as at 3840 x 2160.

#include <algorithm>
#include <cmath>

#include "render/internal.h"

namespace qor::sandbox {
namespace {

// Lower left: the editor's menu holds the top left down to under 0.70 of the height (fifteen rows
// and the help box), its status lines the top right, its help bar the foot from 0.955, its
// crosshair and value box the middle. The feed lines up with the menu's left edge and grows up
// from just above the help bar.
constexpr double feedLeft = 0.018;
constexpr double feedBottom = 0.955;
constexpr double feedHighest = 0.70;
constexpr double feedWidth = 0.36;
constexpr double noticeSize = 0.019;
constexpr int smallestNotice = 13;
// Top centre: clear of the player and the crosshair, and of the editor, which it never meets.
constexpr double hintMiddle = 0.12;
constexpr double hintSize = 0.026;
constexpr int smallestHint = 16;

constexpr std::uint32_t panelColour = 0x0B0F14D8;
constexpr std::uint32_t accentColour = 0x1EC8B4FF;
constexpr std::uint32_t textColour = 0xEEF2F5FF;

int scaled(double fraction, int size) {
  return static_cast<int>(std::lround(fraction * static_cast<double>(size)));
}

std::uint32_t faded(std::uint32_t colour, float opacity) {
  auto alpha = static_cast<std::uint32_t>(std::lround(static_cast<float>(colour & 0xFF) *
                                                      std::clamp(opacity, 0.0f, 1.0f)));
  return (colour & 0xFFFFFF00u) | alpha;
}

void fill(Image& image, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.width);
  y1 = std::min(y1, image.height);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width;
    for (int x = x0; x < x1; ++x) blend(row[x], colour, colour & 0xFF);
  }
}

void write(Image& image, const Fonts::Mask& m, int left, int top, std::uint32_t colour) {
  std::uint32_t alpha = colour & 0xFF;
  int x0 = std::max(0, -left), x1 = std::min(m.width, image.width - left);
  int y0 = std::max(0, -top), y1 = std::min(m.height, image.height - top);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = image.pixels.data() + static_cast<std::ptrdiff_t>(top + y) * image.width;
    const std::uint8_t* coverage = m.coverage.data() + static_cast<std::ptrdiff_t>(y) * m.width;
    for (int x = x0; x < x1; ++x) {
      if (coverage[x] != 0) blend(row[left + x], colour, (coverage[x] * alpha + 127) / 255);
    }
  }
}

// Newest at the foot; the oldest that no longer fit above it are left out, as they go first.
void drawFeed(const std::vector<ScreenNotes::Notice>& notices, Fonts& fonts, Image& image) {
  int size = std::max(smallestNotice, scaled(noticeSize, image.height));
  int line = fonts.lineHeight(size);
  int padX = std::max(4, size * 3 / 5), padY = std::max(2, size / 4);
  int gap = std::max(3, size * 2 / 5), stripe = std::max(2, size / 5);
  int left = scaled(feedLeft, image.width);
  int limit = std::max(scaled(feedWidth, image.width) - 2 * padX - stripe, 8 * size);
  int bottom = scaled(feedBottom, image.height) - gap;
  int highest = scaled(feedHighest, image.height);
  auto width = [&](const std::string& text) { return fonts.width(text, size); };
  for (auto it = notices.rbegin(); it != notices.rend(); ++it) {
    std::vector<std::string> lines = wrapText(it->text, limit, width);
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, width(l));
    int top = bottom - static_cast<int>(lines.size()) * line - 2 * padY;
    if (top < highest && it != notices.rbegin()) break;
    int right = left + stripe + widest + 2 * padX;
    fill(image, left, top, right, bottom, faded(panelColour, it->opacity));
    fill(image, left, top, left + stripe, bottom, faded(accentColour, it->opacity));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      write(image, fonts.mask(lines[i], size), left + stripe + padX,
            top + padY + static_cast<int>(i) * line, faded(textColour, it->opacity));
    }
    bottom = top - gap;
  }
}

void drawHint(const std::string& hint, Fonts& fonts, Image& image) {
  int size = std::max(smallestHint, scaled(hintSize, image.height));
  int line = fonts.lineHeight(size);
  int padX = size, padY = std::max(3, size * 2 / 5), stripe = std::max(2, size / 8);
  auto width = [&](const std::string& text) { return fonts.width(text, size); };
  std::vector<std::string> lines =
      wrapText(hint, std::max(image.width * 9 / 10 - 2 * padX, 4 * size), width);
  int widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, width(l));
  int height = static_cast<int>(lines.size()) * line + 2 * padY;
  int top = scaled(hintMiddle, image.height) - height / 2;
  int left = (image.width - widest) / 2 - padX;
  fill(image, left, top, left + widest + 2 * padX, top + height, panelColour);
  fill(image, left, top, left + widest + 2 * padX, top + stripe, accentColour);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int x = (image.width - width(lines[i])) / 2;
    write(image, fonts.mask(lines[i], size), x, top + padY + static_cast<int>(i) * line,
          textColour);
  }
}

// The byte length of the UTF-8 character at `at`.
std::size_t characterLength(const std::string& text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - at;
}

}  // namespace

std::vector<std::string> wrapText(const std::string& text, int limit,
                                  const std::function<int(const std::string&)>& width) {
  std::vector<std::string> lines;
  std::string current;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end;
    std::string joined = current.empty() ? word : current + ' ' + word;
    if (width(joined) <= limit) {
      current = std::move(joined);
      continue;
    }
    if (!current.empty()) lines.push_back(std::move(current));
    current.clear();
    // A word wider than a line alone goes in pieces, as many characters as fit.
    while (width(word) > limit) {
      std::size_t cut = characterLength(word, 0);
      while (cut < word.size()) {
        std::size_t next = cut + characterLength(word, cut);
        if (width(word.substr(0, next)) > limit) break;
        cut = next;
      }
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    current = std::move(word);
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

void drawNotes(const ScreenNotes& notes, Fonts& fonts, Image& image) {
  if (!notes.notices.empty()) drawFeed(notes.notices, fonts, image);
  if (!notes.hint.empty()) drawHint(notes.hint, fonts, image);
}

}  // namespace qor::sandbox
