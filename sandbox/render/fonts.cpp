// The plug-in's text through SDL2_ttf in DejaVu Sans, the font the sandbox stands in for the
// game's with.

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "render/internal.h"

namespace qor::sandbox {
namespace {

constexpr const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Where other systems' packages put the same file.
constexpr const char* otherPlaces[] = {
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans.ttf",
};

std::string findFont() {
  std::error_code error;
  if (std::filesystem::is_regular_file(fontFile, error)) return fontFile;
  for (const char* place : otherPlaces) {
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  throw std::runtime_error(std::string("the sandbox needs the font ") + fontFile +
                           " (Debian package fonts-dejavu-core); it is not there");
}

// So many texts kept, then the cache starts over: a frame draws a few dozen.
constexpr std::size_t cacheLimit = 2048;

}  // namespace

// The game's text scale is the height of the font's em as a fraction of the window's height:
// DejaVu Sans at scale × height pixels puts about 0.52 × scale × height pixels per character,
// the width the plug-in estimates its texts at. A text's y is the top of its line, the font's
// ascent above the baseline, as the menu's rows centre their text below y.
int textPixelSize(float scale, int imageHeight) {
  long size = std::lround(static_cast<double>(scale) * imageHeight);
  return static_cast<int>(std::clamp(size, 1L, 400L));
}

struct Fonts::State {
  std::string file;
  std::map<int, TTF_Font*> sizes;
  std::map<std::pair<std::string, int>, Mask> masks;
  Mask empty;

  TTF_Font* font(int size) {
    auto it = sizes.find(size);
    if (it != sizes.end()) return it->second;
    TTF_Font* opened = TTF_OpenFont(file.c_str(), size);
    if (!opened) {
      throw std::runtime_error("cannot open the font " + file + ": " + TTF_GetError());
    }
    return sizes[size] = opened;
  }
};

Fonts::Fonts() : state_(std::make_unique<State>()) {
  state_->file = findFont();
  // SDL2_ttf counts its starts and stops, so a window's renderer and a screenshot's can share it.
  if (TTF_Init() != 0) {
    throw std::runtime_error(std::string("cannot start SDL2_ttf: ") + TTF_GetError());
  }
  try {
    state_->font(16);  // fails here, naming the file, rather than at the first text
  } catch (...) {
    TTF_Quit();
    throw;
  }
}

Fonts::~Fonts() {
  for (auto& [size, font] : state_->sizes) TTF_CloseFont(font);
  TTF_Quit();
}

int Fonts::width(const std::string& text, int pixelSize) {
  int w = 0, h = 0;
  if (text.empty() || TTF_SizeUTF8(state_->font(pixelSize), text.c_str(), &w, &h) != 0) return 0;
  return w;
}

int Fonts::lineHeight(int pixelSize) { return TTF_FontHeight(state_->font(pixelSize)); }

const Fonts::Mask& Fonts::mask(const std::string& text, int pixelSize) {
  auto key = std::make_pair(text, pixelSize);
  auto it = state_->masks.find(key);
  if (it != state_->masks.end()) return it->second;
  if (state_->masks.size() >= cacheLimit) state_->masks.clear();
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended(state_->font(pixelSize), text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return state_->empty;
  Mask& m = state_->masks[key];
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!argb) return state_->empty;
  m.width = argb->w;
  m.height = argb->h;
  m.coverage.resize(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height));
  SDL_LockSurface(argb);
  for (int y = 0; y < m.height; ++y) {
    std::uint8_t* coverage = m.coverage.data() + static_cast<std::ptrdiff_t>(y) * m.width;
    const auto* row = static_cast<const std::uint32_t*>(argb->pixels) +
                      static_cast<std::ptrdiff_t>(y) * (argb->pitch / 4);
    for (int x = 0; x < m.width; ++x) {
      coverage[x] = static_cast<std::uint8_t>(row[x] >> 24);
    }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return m;
}

}  // namespace qor::sandbox
