// Reads a screenshot of the sandbox back and checks what must be where: its size, and regions
// (screen fractions) where a colour was, or was not, drawn with alpha over whatever was behind
// it. Exits 1 saying which check failed.
//
// usage: qor-sandbox-shot-check FILE [--size W H]
//          [--blend X0 X1 Y0 Y1 0xRRGGBBAA]... [--no-blend X0 X1 Y0 Y1 0xRRGGBBAA]...
//          [--pixel X Y 0xRRGGBBAA]... [--no-pixel X Y 0xRRGGBBAA]...

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <stb/stb_image.h>

namespace {

constexpr int slack = 2;  // rounding in the blend and the PNG's 8 bits
constexpr int inset = 2;  // pixels off a region's edges, where a rect's edge is shared
constexpr double mostShare = 0.6;
constexpr double fewShare = 0.1;

struct Picture {
  int width = 0, height = 0;
  unsigned char* rgba = nullptr;
};

const unsigned char* pixelAt(const Picture& p, int x, int y) {
  return p.rgba + (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                   static_cast<std::size_t>(x)) * 4;
}

// A pixel is `colour` blended at its alpha over some background: each channel lies between the
// colour over black and the colour over white.
bool blendOf(const unsigned char* pixel, std::uint32_t colour) {
  int alpha = static_cast<int>(colour & 0xFF);
  for (int c = 0; c < 3; ++c) {
    int value = static_cast<int>((colour >> (24 - 8 * c)) & 0xFF);
    int low = value * alpha / 255 - slack;
    int high = (value * alpha + 255 * (255 - alpha)) / 255 + slack;
    if (pixel[c] < low || pixel[c] > high) return false;
  }
  return true;
}

// Region in fractions. A rect drawn there with text and a stripe over it leaves most of its pixels
// the blend (`want`); one not drawn leaves few, unless the world behind happens to match.
bool checkRegion(const Picture& p, char** args, bool want) {
  double x0 = std::atof(args[0]), x1 = std::atof(args[1]);
  double y0 = std::atof(args[2]), y1 = std::atof(args[3]);
  std::uint32_t colour = static_cast<std::uint32_t>(std::strtoul(args[4], nullptr, 16));
  int left = static_cast<int>(x0 * p.width) + inset;
  int right = static_cast<int>(x1 * p.width) - inset;
  int top = static_cast<int>(y0 * p.height) + inset;
  int bottom = static_cast<int>(y1 * p.height) - inset;
  if (left >= right || top >= bottom) {
    std::fprintf(stderr, "region %s..%s x %s..%s holds no pixel\n", args[0], args[1], args[2],
                 args[3]);
    return false;
  }
  long blended = 0, all = 0;
  const unsigned char* other = nullptr;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const unsigned char* pixel = pixelAt(p, x, y);
      ++all;
      if (blendOf(pixel, colour)) {
        ++blended;
      } else if (!other) {
        other = pixel;
      }
    }
  }
  double share = static_cast<double>(blended) / static_cast<double>(all);
  bool ok = want ? share >= mostShare : share <= fewShare;
  if (!ok) {
    std::fprintf(stderr, "%.0f%% of %s..%s x %s..%s is %s blended over anything (%s)", share * 100,
                 args[0], args[1], args[2], args[3], args[4],
                 want ? "it should be drawn there" : "it should not be drawn there");
    if (other) {
      std::fprintf(stderr, "; another pixel there is %02X%02X%02X", other[0], other[1], other[2]);
    }
    std::fprintf(stderr, "\n");
  }
  return ok;
}

// The pixel at fractions x, y; `want` says whether it blends the colour.
bool checkPixel(const Picture& p, char** args, bool want) {
  int x = static_cast<int>(std::atof(args[0]) * p.width);
  int y = static_cast<int>(std::atof(args[1]) * p.height);
  std::uint32_t colour = static_cast<std::uint32_t>(std::strtoul(args[2], nullptr, 16));
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
    std::fprintf(stderr, "pixel %s, %s is off the picture\n", args[0], args[1]);
    return false;
  }
  const unsigned char* pixel = pixelAt(p, x, y);
  if (blendOf(pixel, colour) == want) return true;
  std::fprintf(stderr, "pixel %d,%d is %02X%02X%02X: %s %s blended over anything\n", x, y, pixel[0],
               pixel[1], pixel[2], want ? "not" : "it is", args[2]);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qor-sandbox-shot-check FILE [checks]\n");
    return 2;
  }
  Picture p;
  int channels = 0;
  p.rgba = stbi_load(argv[1], &p.width, &p.height, &channels, 4);
  if (!p.rgba) {
    std::fprintf(stderr, "%s: not a PNG we can read: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  bool ok = true;
  for (int i = 2; ok && i < argc; ++i) {
    std::string_view check = argv[i];
    if (check == "--size" && i + 2 < argc) {
      int width = std::atoi(argv[i + 1]), height = std::atoi(argv[i + 2]);
      if (p.width != width || p.height != height) {
        std::fprintf(stderr, "%s is %dx%d, not %dx%d\n", argv[1], p.width, p.height, width, height);
        ok = false;
      }
      i += 2;
    } else if ((check == "--blend" || check == "--no-blend") && i + 5 < argc) {
      ok = checkRegion(p, argv + i + 1, check == "--blend");
      i += 5;
    } else if ((check == "--pixel" || check == "--no-pixel") && i + 3 < argc) {
      ok = checkPixel(p, argv + i + 1, check == "--pixel");
      i += 3;
    } else {
      std::fprintf(stderr, "unknown or short check %s\n", argv[i]);
      ok = false;
    }
  }
  stbi_image_free(p.rgba);
  return ok ? 0 : 1;
}
