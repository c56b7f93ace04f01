#include "overlay/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/log.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/pick.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "input/input.h"
#include "platform/natives.h"
#include "storage/catalogue.h"
#include "storage/file_work.h"
#include "storage/settings.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/menu_draw.h"
#include "ui/screen_draw.h"

namespace qor {
namespace {

using ui::currentScreen;
using ui::drawScreenRect;
using ui::drawScreenText;
using ui::Screen;
using ui::accentColour;
using ui::highlightColour;
using ui::hoverBoxColour;
using ui::hoverItemColour;
using ui::idleCrosshairColour;
using ui::overlayPanelColour;
using ui::placingColour;
using ui::statusPanelColour;
using ui::textColour;
using ui::worldObjectBoxColour;
using ui::worldObjectColour;
using ui::xAxisColour;
using ui::yAxisColour;
using ui::zAxisColour;

constexpr float targetScale = 0.015f;
constexpr float statusScale = 0.0145f;
constexpr float helpScale = 0.013f;
constexpr float boxRange = 300.0f;  // metres: farther boxes are too small to read and cost dots
constexpr float nearestDepth = 0.1f;
constexpr int maxDotSteps = 90;
constexpr float offScreenMargin = 0.01f;
constexpr float fallbackFov = 50.0f;
constexpr float arrowLength = 1.5f;

constexpr const char* padPlacingHelp =
    "A place   LB/RB turn   R3 tilt mode (d-pad tilts)   B back to the list";
constexpr const char* padEditingHelp =
    "A select (hold: drag)   LB/RB turn   D-pad up/down raise, left/right slide   R3 move/rotate   "
    "Y copy   X delete   Start undo   L3+Start redo";
constexpr const char* padMenuHelp =
    "MENU: d-pad choose  A select  B back   (move a stick: A works the world)";
constexpr const char* padFlightHelp =
    "   |   L stick fly  R stick look  RT/LT up/down  L3 fast  View menu  LB+R3 leave";
constexpr const char* keyPlacingHelp =
    "LMB/F place   Wheel or Z/X turn   Tab tilt mode (IJKL tilt)   Esc stop placing";
constexpr const char* keyEditingHelp =
    "LMB select (hold: drag)   F select   Shift add   IJKL move   U/O down/up   Z/X turn   "
    "Tab move/rotate   C copy   Del delete   G ground   Ctrl+Z undo   Ctrl+Y redo   Ctrl+S save   "
    "Wheel turn / fly speed";
constexpr const char* keyFlightHelp = "   |   WASD fly  Q/E down/up  Shift fast  H menu  ";

// The camera the screen shows, with its angles' sines taken once.
struct View {
  Vec4 position;
  float sinYaw, cosYaw, sinPitch, cosPitch;
  float tanHalfFov;
};

// What every drawing of one frame shares. The boxes measure their range from `cameraPoint`, the
// camera the editor flies (the game's in no-clip), which is not always the one that renders.
struct Frame {
  Screen screen;
  View view;
  Vec4 cameraPoint;
};

View currentView() {
  float pitch = 0;
  float yaw = 0;
  float fov = 0;
  Vec4 position;
  if (cameraMode() == CameraMode::fly) {
    position = cameraPosition();
    pitch = cameraPitch() * degreeFactor;
    yaw = cameraYaw() * degreeFactor;
    fov = settings().fov;
  } else {
    position = natives::renderedCameraPosition();
    Vec4 rotation = natives::renderedCameraRotation();
    pitch = rotation.x;
    yaw = rotation.z;
    if (settings().camera_degrees) {
      pitch *= degreeFactor;
      yaw *= degreeFactor;
    }
    fov = natives::renderedCameraFov();
    if (!(fov > 1 && fov < 170)) fov = fallbackFov;
  }
  return View{position,         std::sin(yaw), std::cos(yaw), std::sin(pitch), std::cos(pitch),
              std::tan(fov * degreeFactor / 2)};
}

Frame currentFrame() { return Frame{currentScreen(), currentView(), viewPosition()}; }

float distance(Vec4 a, Vec4 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

bool project(const Frame& frame, Vec4 point, ScreenPoint& out) {
  const View& v = frame.view;
  float dx = point.x - v.position.x;
  float dy = point.y - v.position.y;
  float dz = point.z - v.position.z;
  float depth = -v.sinYaw * v.cosPitch * dx + v.cosYaw * v.cosPitch * dy + v.sinPitch * dz;
  if (depth < nearestDepth) return false;
  float right = v.cosYaw * dx + v.sinYaw * dy;
  float up = v.sinYaw * v.sinPitch * dx - v.cosYaw * v.sinPitch * dy + v.cosPitch * dz;
  float t = v.tanHalfFov * depth;
  out.x = right / (frame.screen.aspect() * t) * 0.5f + 0.5f;
  out.y = 0.5f - up / t * 0.5f;
  return true;
}

void dottedLine(const Frame& frame, ScreenPoint from, ScreenPoint to, std::uint32_t colour) {
  const Screen& s = frame.screen;
  float dx = to.x - from.x;
  float dy = to.y - from.y;
  float length = std::hypot(dx * s.width, dy * s.height);
  int steps = std::max(std::min(static_cast<int>(length / 3), maxDotSteps), 2);
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    float x = from.x + t * dx;
    float y = from.y + t * dy;
    if (x < -offScreenMargin || x > 1 + offScreenMargin || y < -offScreenMargin ||
        y > 1 + offScreenMargin) {
      continue;
    }
    drawScreenRect(s, x - s.x(1), y - s.y(1), s.x(2), s.y(2), colour);
  }
}

// The model box (a 1 m cube when the model has none) turned with the entity, as 12 dotted edges;
// nothing past boxRange, and an edge only when both its corners project.
void entityBox(const Frame& frame, EntityHandle entity, ModelKey key, std::uint32_t colour) {
  if (!entityAlive(entity)) return;
  Vec4 min;
  Vec4 max;
  if (!modelBounds(key, min, max)) {
    min = Vec4{-0.5f, -0.5f, -0.5f, 0};
    max = Vec4{0.5f, 0.5f, 0.5f, 0};
  }
  if (distance(natives::entityPosition(entity), frame.cameraPoint) > boxRange) return;
  ScreenPoint corners[8];
  bool projected[8];
  for (int i = 0; i < 8; ++i) {
    Vec4 offset{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z, 0};
    projected[i] = project(frame, natives::offsetToWorld(entity, offset), corners[i]);
  }
  constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& edge : edges) {
    if (projected[edge[0]] && projected[edge[1]]) {
      dottedLine(frame, corners[edge[0]], corners[edge[1]], colour);
    }
  }
}

// Dotted arrows along the entity's own x, y and z axes, from its position.
void axisArrows(const Frame& frame, EntityHandle entity) {
  if (!entityAlive(entity)) return;
  ScreenPoint origin;
  if (!project(frame, natives::entityPosition(entity), origin)) return;
  struct Axis {
    Vec4 offset;
    std::uint32_t colour;
  };
  constexpr Axis axes[] = {{{arrowLength, 0, 0, 0}, xAxisColour},
                           {{0, arrowLength, 0, 0}, yAxisColour},
                           {{0, 0, arrowLength, 0}, zAxisColour}};
  for (const Axis& axis : axes) {
    ScreenPoint tip;
    if (project(frame, natives::offsetToWorld(entity, axis.offset), tip)) {
      dottedLine(frame, origin, tip, axis.colour);
    }
  }
}

std::uint32_t crosshairColour(const PickResult& hover) {
  if (placing()) return placingColour;
  if (hover.hoverItemId != 0) return hoverItemColour;
  if (!hover.hoverWorldEntity.isZero()) return worldObjectColour;
  return idleCrosshairColour;
}

void drawCrosshair(const Screen& s, const PickResult& hover) {
  std::uint32_t colour = crosshairColour(hover);
  drawScreenRect(s, 0.5f - s.x(8), 0.5f - s.y(1), s.x(16), s.y(2), colour);
  drawScreenRect(s, 0.5f - s.x(1), 0.5f - s.y(8), s.x(2), s.y(16), colour);
}

void drawBoxes(const Frame& frame, const PickResult& hover) {
  const PlacementState& place = placement();
  if (place.placing) entityBox(frame, place.previewEntity, place.placeKey, placingColour);
  for (std::uint32_t id : mapDocument().selection) {
    if (const MapItem* item = findItem(id)) {
      entityBox(frame, item->entity, item->key, highlightColour);
    }
  }
  if (hover.hoverItemId != 0 && !isSelected(hover.hoverItemId)) {
    if (const MapItem* item = findItem(hover.hoverItemId)) {
      entityBox(frame, item->entity, item->key, hoverBoxColour);
    }
  }
  if (!hover.hoverWorldEntity.isZero() && !place.placing) {
    entityBox(frame, hover.hoverWorldEntity, entityModel(hover.hoverWorldEntity),
              worldObjectBoxColour);
  }
}

std::string modelName(ModelKey key) {
  std::int32_t index = findCatalogueIndex(key);
  if (index >= 0) return catalogue()[static_cast<std::size_t>(index)].model;
  return formatText("0x%016llX", static_cast<unsigned long long>(key));
}

std::string targetText(const PickResult& hover, Vec4 cameraPoint) {
  const PlacementState& place = placement();
  std::string line;
  if (place.placing) {
    line = "Placing: " + place.placeModel;
    if (place.previewPending) line += "  (loading...)";
  } else if (hover.hoverItemId != 0) {
    if (const MapItem* item = findItem(hover.hoverItemId)) {
      line = formatText("#%u  %s", item->id, item->model.c_str());
    }
  } else if (!hover.hoverWorldEntity.isZero()) {
    line = "World: " + modelName(entityModel(hover.hoverWorldEntity));
  }
  if (!line.empty() && hover.rayHit) {
    line += formatText("   %.1f m", static_cast<double>(distance(cameraPoint, hover.hitPosition)));
  }
  return line;
}

void drawTarget(const Frame& frame, const PickResult& hover) {
  std::string line = targetText(hover, frame.cameraPoint);
  if (line.empty()) return;
  const Screen& s = frame.screen;
  float width = ui::estimatedTextWidth(line, targetScale, s.aspect()) + s.x(20);
  drawScreenRect(s, 0.5f - width / 2, 0.53f, width, s.y(24), overlayPanelColour);
  drawScreenText(line, 0.5f, 0.53f + s.y(4), targetScale, textColour, 1);
}

template <std::size_t count>
const char* stepText(std::int32_t index, const SnapStep (&steps)[count]) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) return steps[0].label;
  return steps[index].label;
}

void drawStatus(const Screen& s) {
  const MapDocument& doc = mapDocument();
  const Settings& set = settings();
  std::string lines[7];
  std::size_t count = 0;
  lines[count++] = formatText("Map: %s%s   %zu items", doc.mapName.c_str(), doc.dirty ? " *" : "",
                              doc.items.size());
  lines[count++] = formatText(
      "%s   Grid %s   Angle %s%s", rotateMode() ? "ROTATE" : "MOVE",
      stepText(set.grid, gridSteps), stepText(set.angle, angleSteps),
      set.surface_snap ? "   Surface" : "");
  lines[count++] = formatText("Camera %.1fx%s", static_cast<double>(set.camera_speed),
                              cameraMode() == CameraMode::noClip ? " (no-clip)" : "");
  if (!doc.selection.empty()) {
    if (const MapItem* first = findItem(doc.selection.front())) {
      lines[count++] = doc.selection.size() == 1
                           ? formatText("Selected #%u %s", first->id, first->model.c_str())
                           : formatText("Selected %zu items", doc.selection.size());
      lines[count++] = formatText(
          "XYZ %.2f %.2f %.2f   P/R/Y %.0f %.0f %.0f", static_cast<double>(first->position.x),
          static_cast<double>(first->position.y), static_cast<double>(first->position.z),
          static_cast<double>(first->rotation.x), static_cast<double>(first->rotation.y),
          static_cast<double>(first->rotation.z));
    }
  }
  if (pendingCreates() > 0) lines[count++] = formatText("Creating %d...", pendingCreates());
  if (std::string work = fileWorkStatus(clockSeconds()); !work.empty()) lines[count++] = work;
  float y = 0.03f;
  for (std::size_t i = 0; i < count; ++i) {
    float width = ui::estimatedTextWidth(lines[i], statusScale, s.aspect()) + s.x(20);
    drawScreenRect(s, 0.985f - width, y, width, s.y(22), statusPanelColour);
    drawScreenText(lines[i], 0.985f - s.x(10), y + s.y(4), statusScale, textColour, 2);
    y += s.y(24);
  }
}

std::string helpText() {
  bool shown = ui::isMenuVisible();
  if (lastInputWasPad()) {
    std::string base = placing() ? padPlacingHelp : padEditingHelp;
    std::string line = base;
    if (shown) {
      line = ui::padOnMenu() ? padMenuHelp : "WORLD: " + base + "   (d-pad: back to the menu)";
    }
    return line + padFlightHelp;
  }
  return std::string(placing() ? keyPlacingHelp : keyEditingHelp) + keyFlightHelp +
         editorKeyName(settings().editor_key) + " leave";
}

void drawHelp(const Screen& s) {
  std::string line = helpText();
  float width = ui::estimatedTextWidth(line, helpScale, s.aspect()) + s.x(24);
  float left = 0.5f - width / 2;
  drawScreenRect(s, left, 0.955f, width, s.y(24), overlayPanelColour);
  drawScreenRect(s, left, 0.955f, width, s.y(2), accentColour);
  drawScreenText(line, 0.5f, 0.955f + s.y(5), helpScale, textColour, 1);
}

}  // namespace

void drawOverlay() {
  Frame frame = currentFrame();
  const PickResult& hover = pick();
  const Settings& set = settings();
  drawCrosshair(frame.screen, hover);
  if (set.show_boxes) drawBoxes(frame, hover);
  const std::vector<std::uint32_t>& selection = mapDocument().selection;
  if (set.show_gizmo && selection.size() == 1) {
    if (const MapItem* item = findItem(selection.front())) axisArrows(frame, item->entity);
  }
  drawTarget(frame, hover);
  drawStatus(frame.screen);
  if (set.show_help) drawHelp(frame.screen);
}

bool worldToScreen(Vec4 point, ScreenPoint& out) {
  Frame frame{currentScreen(), currentView(), Vec4{}};
  return project(frame, point, out);
}

void drawDottedLine(ScreenPoint from, ScreenPoint to, std::uint32_t colour) {
  dottedLine(Frame{currentScreen(), View{}, Vec4{}}, from, to, colour);
}

}  // namespace qor
