// The world: a sky, the ground with a metre grid, the buildings and every entity drawn as the
// solid box of its model, turned as the entity is turned. Faces are flat-shaded by one sun.

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Coverage of a grid line at fractional distance `off` (0 to 0.5 m) from it, for a pixel
// `footprint` metres wide.
float lineCoverage(float off, float halfWidth, float footprint) {
  return clamp01(1 - (off - halfWidth) / footprint);
}

void drawSkyAndGround(const sim::World& world, const View& v, Target& t) {
  const sim::Geometry& geometry = world.geometry();
  bool ground = geometry.groundPresent();
  float groundZ = geometry.groundLevel();
  float w = static_cast<float>(v.width);
  float h = static_cast<float>(v.height);
  float pixelAngle = 2 * v.tanHalfFov / h;  // a pixel's size at depth 1
  for (int row = 0; row < v.height; ++row) {
    float ny = (0.5f - (static_cast<float>(row) + 0.5f) / h) * 2 * v.tanHalfFov;
    // The ray through a pixel is F + R·nx + U·ny, with depth 1 along F.
    Vec3 rowDir = v.forward + v.up * ny;
    Vec3 step = v.right * (2 * v.aspect * v.tanHalfFov / w);
    Vec3 dir = rowDir + v.right * (-v.aspect * v.tanHalfFov) + step * 0.5f;
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * v.width;
    std::uint32_t* out = t.image.pixels.data() + at;
    float* depth = t.inverseDepth.data() + at;
    for (int col = 0; col < v.width; ++col, dir = dir + step) {
      float length = std::sqrt(dot(dir, dir));
      float elevation = dir.z / length;
      float s = ground && dir.z < 0 ? (groundZ - v.eye.z) / dir.z : -1;
      if (s <= 0) {
        out[col] = mix(skyHorizon, skyZenith, clamp01(elevation * 1.6f));
        depth[col] = 0;
        continue;
      }
      float gx = v.eye.x + dir.x * s;
      float gy = v.eye.y + dir.y * s;
      float footprint = s * pixelAngle * length;
      float ox = std::abs(gx - std::round(gx));
      float oy = std::abs(gy - std::round(gy));
      float minor = std::max(lineCoverage(ox, 0.015f, footprint),
                             lineCoverage(oy, 0.015f, footprint));
      minor *= clamp01((0.35f - footprint) / 0.2f);  // too dense to read: gone
      float mx = std::abs(gx * 0.1f - std::round(gx * 0.1f)) * 10;
      float my = std::abs(gy * 0.1f - std::round(gy * 0.1f)) * 10;
      float major = std::max(lineCoverage(mx, 0.04f, footprint),
                             lineCoverage(my, 0.04f, footprint));
      float grid = std::max(minor * 0.55f, major) * clamp01(1 - s / gridFadeDistance);
      std::uint32_t colour = mix(groundColour, gridColour, grid);
      float haze = clamp01((s - 150) / 600);
      out[col] = mix(colour, skyHorizon, haze * 0.7f);
      depth[col] = 1 / s;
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
  int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  int x1 = std::min(v.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  int y1 = std::min(v.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  if (x0 > x1 || y0 > y1) return;
  float inv = 1 / area;
  // Barycentric weights as edge functions, stepped along the row.
  auto edge = [](ScreenVertex p, ScreenVertex q, float x, float y) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  };
  float stepA = -(c.y - b.y) * inv, stepB = -(a.y - c.y) * inv, stepC = -(b.y - a.y) * inv;
  for (int row = y0; row <= y1; ++row) {
    float py = static_cast<float>(row) + 0.5f;
    float px = static_cast<float>(x0) + 0.5f;
    float wa = edge(b, c, px, py) * inv;
    float wb = edge(c, a, px, py) * inv;
    float wc = edge(a, b, px, py) * inv;
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * v.width;
    std::uint32_t* pixels = t.image.pixels.data() + at;
    float* depths = t.inverseDepth.data() + at;
    for (int col = x0; col <= x1; ++col, wa += stepA, wb += stepB, wc += stepC) {
      if (wa < 0 || wb < 0 || wc < 0) continue;
      float z = wa * a.inverseDepth + wb * b.inverseDepth + wc * c.inverseDepth;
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

// A flat polygon in the camera's frame, cut at the near depth, then filled as a fan.
void fillPolygon(const View& v, Target& t, const Vec3* points, int count, std::uint32_t colour,
                 std::uint32_t alpha) {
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
  ScreenVertex screen[8];
  for (int i = 0; i < n; ++i) {
    v.toPixels(clipped[i], screen[i].x, screen[i].y);
    screen[i].inverseDepth = 1 / clipped[i].z;
  }
  for (int i = 1; i + 1 < n; ++i) fillTriangle(v, t, screen[0], screen[i], screen[i + 1], colour, alpha);
}

void drawBox(const View& v, Target& t, const Corners& world, std::uint32_t colour,
             std::uint32_t alpha) {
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
    fillPolygon(v, t, quad, 4, shaded(colour, normal), alpha);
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
  drawSkyAndGround(world, v, t);
  for (const sim::Building& b : world.geometry().buildings()) {
    Corners c;
    for (int i = 0; i < 8; ++i) {
      c[i] = {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
    }
    drawBox(v, t, c, buildingColour, 255);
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
      drawBox(v, t, c, colourOf(*e), 255);
    } else {
      Vec3 centre = (c[0] + c[7]) * 0.5f;
      later.push_back({c, colourOf(*e), alpha, v.toCamera(centre).z});
    }
  }
  // Translucent boxes after every solid one, farthest first, so each blends over what is behind.
  std::sort(later.begin(), later.end(),
            [](const Translucent& a, const Translucent& b) { return a.depth > b.depth; });
  for (const Translucent& box : later) drawBox(v, t, box.corners, box.colour, box.alpha);
}

}  // namespace qor::sandbox
