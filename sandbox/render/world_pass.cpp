// The world: a sky, the ground with a metre grid, the buildings and every entity drawn as the
// solid box of its model, turned as the entity is turned. Faces are flat-shaded by one sun.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "render/internal.h"
#include "world/geometry.h"
#include "world/models.h"
#include "world/world.h"

namespace qor::sandbox {
namespace {

constexpr std::uint32_t skyZenith = 0x4F86C6FF;
constexpr std::uint32_t skyHorizon = 0xC4D9E8FF;
constexpr std::uint32_t groundColour = 0x6E7560FF;
constexpr std::uint32_t gridColour = 0x4D5444FF;
constexpr std::uint32_t buildingColour = 0x9C9A92FF;
constexpr std::uint32_t propColour = 0xB98B55FF;
constexpr std::uint32_t vehicleColour = 0x3C78C8FF;
constexpr std::uint32_t pedColour = 0x6FB35AFF;
constexpr std::uint32_t playerColour = 0xE0533AFF;

// At most so many threads fill a frame, in bands of so many rows.
constexpr int maxThreads = 8;
constexpr int bandRows = 16;

// Grid lines fade out with distance, before they thin to a shimmer.
constexpr float gridFadeDistance = 160;

const Vec3 sun = [] {
  Vec3 s{0.35f, -0.45f, 0.82f};
  return s * (1 / std::sqrt(dot(s, s)));
}();

std::uint32_t channel(std::uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

std::uint32_t mix(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t out = 0xFF;
  for (int shift = 8; shift <= 24; shift += 8) {
    float v = static_cast<float>(channel(a, shift)) * (1 - t) +
              static_cast<float>(channel(b, shift)) * t;
    out |= static_cast<std::uint32_t>(v + 0.5f) << shift;
  }
  return out;
}

std::uint32_t shaded(std::uint32_t colour, Vec3 normal) {
  float light = 0.5f + 0.5f * std::max(0.0f, dot(normal, sun));
  return mix(0x000000FF, colour, light);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Linear mix of two colours, `t` 0 to 256.
std::uint32_t mixFixed(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
  std::uint32_t u = 256 - t;
  // Red and blue in one word, a byte apart, so one multiply weighs both.
  std::uint32_t rb = ((((a >> 8) & 0x00FF00FFu) * u + ((b >> 8) & 0x00FF00FFu) * t) >> 8) &
                     0x00FF00FFu;
  std::uint32_t g = ((((a >> 16) & 0xFFu) * u + ((b >> 16) & 0xFFu) * t) >> 8) & 0xFFu;
  return (rb << 8) | (g << 16) | 0xFFu;
}

// Distance to the nearest whole number, for |v| below 2^22: adding and taking away 1.5 × 2^23
// rounds in the float unit, far faster than a call to round (IEEE arithmetic: the compiler may not
// fold the two away).
float offWhole(float v) {
  constexpr float magic = 12582912.0f;
  return std::abs(v - ((v + magic) - magic));
}

// Coverage of a grid line at distance `off` from it, for a pixel 1 / `perMetre` metres wide.
float lineCoverage(float off, float halfWidth, float perMetre) {
  return clamp01(1 - (off - halfWidth) * perMetre);
}

// Each row of the image is one elevation (the camera never rolls): its ray meets the ground, if at
// all, at one depth, so the sky's colour, the depth, the haze and the grid's fading are the row's,
// and only the grid lines change along it.
void drawSkyAndGround(const sim::World& world, const View& v, Target& t) {
  const sim::Geometry& geometry = world.geometry();
  bool ground = geometry.groundPresent();
  float groundZ = geometry.groundLevel();
  float w = static_cast<float>(v.width);
  float h = static_cast<float>(v.height);
  float pixelAngle = 2 * v.tanHalfFov / h;  // a pixel's size at depth 1
  Vec3 step = v.right * (2 * v.aspect * v.tanHalfFov / w);
  for (int row = t.firstRow; row < t.endRow; ++row) {
    float ny = (0.5f - (static_cast<float>(row) + 0.5f) / h) * 2 * v.tanHalfFov;
    // The ray through a pixel is F + R·nx + U·ny, with depth 1 along F.
    Vec3 centre = v.forward + v.up * ny;
    Vec3 first = centre + v.right * (-v.aspect * v.tanHalfFov) + step * 0.5f;
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * v.width;
    std::uint32_t* out = t.image.pixels.data() + at;
    float* depth = t.inverseDepth.data() + at;
    float length = std::sqrt(dot(centre, centre));
    float s = ground && centre.z < 0 ? (groundZ - v.eye.z) / centre.z : -1;
    if (s <= 0) {
      std::uint32_t sky = mix(skyHorizon, skyZenith, clamp01(centre.z / length * 1.6f));
      std::fill(out, out + v.width, sky);
      std::fill(depth, depth + v.width, 0.0f);
      continue;
    }
    float haze = clamp01((s - 150) / 600) * 0.7f;
    std::uint32_t base = mix(groundColour, skyHorizon, haze);
    std::uint32_t line = mix(gridColour, skyHorizon, haze);
    float fade = clamp01(1 - s / gridFadeDistance);
    float footprint = s * pixelAngle * length;
    float perMetre = 1 / footprint;
    // Down the screen a pixel spans more ground the flatter the ray meets it; lines closer than a
    // few such pixels only shimmer, so they fade first: the metre lines, then the ten-metre ones.
    float along = footprint * length / std::max(-centre.z, 1e-3f);
    float minorFade = clamp01((0.35f - along) / 0.2f) * 0.55f;
    float majorFade = clamp01((3.5f - along) / 2.0f);
    std::fill(depth, depth + v.width, 1 / s);
    float gx = v.eye.x + first.x * s, gy = v.eye.y + first.y * s;
    float dx = step.x * s, dy = step.y * s;
    if (fade <= 0 || std::abs(gx) > 1e6f || std::abs(gy) > 1e6f) {
      std::fill(out, out + v.width, base);
      continue;
    }
    // Branch-free, so the compiler can do several pixels at once.
    for (int col = 0; col < v.width; ++col) {
      float x = gx + dx * static_cast<float>(col), y = gy + dy * static_cast<float>(col);
      float minor = std::max(lineCoverage(offWhole(x), 0.015f, perMetre),
                             lineCoverage(offWhole(y), 0.015f, perMetre));
      float major = std::max(lineCoverage(offWhole(x * 0.1f) * 10, 0.04f, perMetre),
                             lineCoverage(offWhole(y * 0.1f) * 10, 0.04f, perMetre));
      float grid = std::max(minor * minorFade, major * majorFade) * fade;
      out[col] = mixFixed(base, line, static_cast<std::uint32_t>(grid * 256));
    }
  }
}

// A box's corner i: bit 0 picks the x side, bit 1 the y side, bit 2 the z side.
struct Corners {
  Vec3 p[8];
  Vec3& operator[](int i) { return p[i]; }
  const Vec3& operator[](int i) const { return p[i]; }
};

struct Face {
  int a, b, c, d;  // corners in order round the face
  int axis;        // bit of the axis the face is across
  bool high;       // on the max side of it
};
constexpr Face faces[6] = {
    {0, 2, 6, 4, 1, false}, {1, 3, 7, 5, 1, true}, {0, 1, 5, 4, 2, false},
    {2, 3, 7, 6, 2, true},  {0, 1, 3, 2, 4, false}, {4, 5, 7, 6, 4, true},
};

struct ScreenVertex {
  float x, y, inverseDepth;
};

// Fills a triangle, depth-tested; `alpha` 255 writes depth, below that blends without.
void fillTriangle(const View& v, Target& t, ScreenVertex a, ScreenVertex b, ScreenVertex c,
                  std::uint32_t colour, std::uint32_t alpha) {
  float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (std::abs(area) < 1e-8f) return;
  // Clamped as floats first: a corner just past the near depth may project far beyond any int.
  auto toColumn = [&](float value) {
    return static_cast<int>(std::clamp(value, 0.0f, static_cast<float>(v.width - 1)));
  };
  auto toRow = [&](float value) {
    return static_cast<int>(std::clamp(value, static_cast<float>(t.firstRow),
                                       static_cast<float>(t.endRow - 1)));
  };
  int x0 = toColumn(std::floor(std::min({a.x, b.x, c.x})));
  int x1 = toColumn(std::ceil(std::max({a.x, b.x, c.x})));
  int y0 = toRow(std::floor(std::min({a.y, b.y, c.y})));
  int y1 = toRow(std::ceil(std::max({a.y, b.y, c.y})));
  if (std::max({a.x, b.x, c.x}) < 0 || std::min({a.x, b.x, c.x}) > static_cast<float>(v.width) ||
      std::max({a.y, b.y, c.y}) < static_cast<float>(t.firstRow) ||
      std::min({a.y, b.y, c.y}) > static_cast<float>(t.endRow)) {
    return;
  }
  if (x0 > x1 || y0 > y1) return;
  float inv = 1 / area;
  // Barycentric weights as edge functions: each is linear in x along a row, so the pixels inside
  // all three make one span per row, found without visiting the rest of the bounding box.
  auto edge = [](ScreenVertex p, ScreenVertex q, float x, float y) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  };
  const float steps[3] = {-(c.y - b.y) * inv, -(a.y - c.y) * inv, -(b.y - a.y) * inv};
  for (int row = y0; row <= y1; ++row) {
    float py = static_cast<float>(row) + 0.5f;
    float px = static_cast<float>(x0) + 0.5f;
    float weights[3] = {edge(b, c, px, py) * inv, edge(c, a, px, py) * inv,
                        edge(a, b, px, py) * inv};
    float from = 0, to = static_cast<float>(x1 - x0);
    for (int k = 0; k < 3; ++k) {
      if (steps[k] > 0) {
        from = std::max(from, std::ceil(-weights[k] / steps[k]));
      } else if (steps[k] < 0) {
        to = std::min(to, std::floor(-weights[k] / steps[k]));
      } else if (weights[k] < 0) {
        from = to + 1;
      }
    }
    if (from > to) continue;
    int first = static_cast<int>(from), last = static_cast<int>(to);
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * v.width + x0;
    std::uint32_t* pixels = t.image.pixels.data() + at;
    float* depths = t.inverseDepth.data() + at;
    float zStep = steps[0] * a.inverseDepth + steps[1] * b.inverseDepth + steps[2] * c.inverseDepth;
    float z = weights[0] * a.inverseDepth + weights[1] * b.inverseDepth +
              weights[2] * c.inverseDepth + zStep * static_cast<float>(first);
    for (int col = first; col <= last; ++col, z += zStep) {
      float& depth = depths[col];
      if (z <= depth) continue;
      if (alpha == 255) {
        depth = z;
        pixels[col] = colour;
      } else {
        blend(pixels[col], colour, alpha);
      }
    }
  }
}

// A face cut at the near depth and projected, ready for any band of rows to fill.
struct Polygon {
  ScreenVertex points[8];
  int count = 0;
  float top = 0, bottom = 0;  // rows it spans
  std::uint32_t colour = 0;
  std::uint32_t alpha = 255;
};

void addPolygon(const View& v, const Vec3* points, int count, std::uint32_t colour,
                std::uint32_t alpha, std::vector<Polygon>& out) {
  Vec3 clipped[8];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    Vec3 p = points[i];
    Vec3 q = points[(i + 1) % count];
    bool pIn = p.z >= nearDepth;
    bool qIn = q.z >= nearDepth;
    if (pIn) clipped[n++] = p;
    if (pIn != qIn) {
      float s = (nearDepth - p.z) / (q.z - p.z);
      clipped[n++] = p + (q - p) * s;
    }
  }
  if (n < 3) return;
  Polygon polygon;
  polygon.count = n;
  polygon.colour = colour;
  polygon.alpha = alpha;
  polygon.top = 1e30f;
  polygon.bottom = -1e30f;
  float left = 1e30f, right = -1e30f;
  for (int i = 0; i < n; ++i) {
    ScreenVertex& s = polygon.points[i];
    v.toPixels(clipped[i], s.x, s.y);
    s.inverseDepth = 1 / clipped[i].z;
    polygon.top = std::min(polygon.top, s.y);
    polygon.bottom = std::max(polygon.bottom, s.y);
    left = std::min(left, s.x);
    right = std::max(right, s.x);
  }
  float w = static_cast<float>(v.width), h = static_cast<float>(v.height);
  if (right < 0 || left > w || polygon.bottom < 0 || polygon.top > h) return;  // off the image
  out.push_back(polygon);
}

// The faces of a box that look at the camera.
void addBox(const View& v, const Corners& world, std::uint32_t colour, std::uint32_t alpha,
            std::vector<Polygon>& out) {
  Corners camera;
  for (int i = 0; i < 8; ++i) camera[i] = v.toCamera(world[i]);
  for (const Face& f : faces) {
    // Outward normal: from a corner on the low side of the axis to its twin on the high side.
    Vec3 across = world[f.axis] - world[0];
    float length = std::sqrt(dot(across, across));
    Vec3 normal = length > 0 ? across * ((f.high ? 1 : -1) / length) : Vec3{};
    Vec3 centre = (world[f.a] + world[f.c]) * 0.5f;
    if (length > 0 && dot(normal, v.eye - centre) <= 0) continue;  // faces away
    Vec3 quad[4] = {camera[f.a], camera[f.b], camera[f.c], camera[f.d]};
    addPolygon(v, quad, 4, shaded(colour, normal), alpha, out);
  }
}

void fillPolygons(const View& v, Target& t, const std::vector<Polygon>& polygons) {
  float top = static_cast<float>(t.firstRow), bottom = static_cast<float>(t.endRow);
  for (const Polygon& p : polygons) {
    if (p.bottom < top || p.top > bottom) continue;
    for (int i = 1; i + 1 < p.count; ++i) {
      fillTriangle(v, t, p.points[0], p.points[i], p.points[i + 1], p.colour, p.alpha);
    }
  }
}

bool usable(Vec4 min, Vec4 max) {
  for (float value : {min.x, min.y, min.z, max.x, max.y, max.z}) {
    if (!std::isfinite(value)) return false;
  }
  return min.x <= max.x && min.y <= max.y && min.z <= max.z;
}

std::uint32_t colourOf(const sim::Entity& e) {
  if (e.player) return playerColour;
  switch (e.type) {
    case sim::EntityType::vehicle:
      return vehicleColour;
    case sim::EntityType::ped:
      return pedColour;
    case sim::EntityType::object:
      break;
  }
  return propColour;
}

struct Translucent {
  Corners corners;
  std::uint32_t colour;
  std::uint32_t alpha;
  float depth;
};

}  // namespace

void drawWorld(const sim::World& world, const View& v, Target& t) {
  std::vector<Polygon> solid;
  for (const sim::Building& b : world.geometry().buildings()) {
    Corners c;
    for (int i = 0; i < 8; ++i) {
      c[i] = {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
    }
    addBox(v, c, buildingColour, 255, solid);
  }
  std::vector<Translucent> later;
  for (const sim::Entity* e : world.entities()) {
    if (!e->visible || e->alpha <= 0 || world.hiddenByModelHide(*e)) continue;
    Vec4 min{-0.5f, -0.5f, -0.5f, 0}, max{0.5f, 0.5f, 0.5f, 0};
    if (const sim::ModelInfo* model = world.model(e->model); model && usable(model->min, model->max)) {
      min = model->min;
      max = model->max;
    }
    Corners c;
    for (int i = 0; i < 8; ++i) {
      Vec4 offset{i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z, 0};
      Vec4 p = world.offsetToWorld(*e, offset);
      c[i] = {p.x, p.y, p.z};
    }
    std::uint32_t alpha = static_cast<std::uint32_t>(std::min(e->alpha, 255));
    if (alpha == 255) {
      addBox(v, c, colourOf(*e), 255, solid);
    } else {
      Vec3 centre = (c[0] + c[7]) * 0.5f;
      later.push_back({c, colourOf(*e), alpha, v.toCamera(centre).z});
    }
  }
  // Translucent boxes after every solid one, farthest first, so each blends over what is behind.
  std::sort(later.begin(), later.end(),
            [](const Translucent& a, const Translucent& b) { return a.depth > b.depth; });
  std::vector<Polygon> blended;
  for (const Translucent& box : later) addBox(v, box.corners, box.colour, box.alpha, blended);

  // Bands of rows share nothing but what they read, so they fill side by side. Thin bands dealt
  // round the threads even out the sky's cheap rows and the crowded ones.
  auto band = [&](int first, int end) {
    Target part{t.image, t.inverseDepth, first, end};
    drawSkyAndGround(world, v, part);
    fillPolygons(v, part, solid);
    fillPolygons(v, part, blended);
  };
  int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, maxThreads);
  int bandCount = (v.height + bandRows - 1) / bandRows;
  threads = std::min(threads, bandCount);
  auto deal = [&](int thread) {
    for (int i = thread; i < bandCount; i += threads) {
      band(i * bandRows, std::min(v.height, (i + 1) * bandRows));
    }
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) helpers.emplace_back(deal, i);
  deal(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace qor::sandbox
