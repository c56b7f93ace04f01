#include "overlay/overlay.h"

#include <algorithm>
#include <array>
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
#include "overlay/entity_pose.h"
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
// Metres a frozen entity may stand from its place in the map (physics settling it).
constexpr float frozenDrift = 0.5f;

// Every host draw call the overlay makes in a frame, all its parts together: each costs the game.
constexpr int drawBudget = 4000;
constexpr int boxDotsMax = 12 * (maxDotSteps + 1);
constexpr int arrowDotsMax = 3 * (maxDotSteps + 1);
// After the boxes: the target line (box and text), six status lines (the same), the help bar
// (two rects and a text).
constexpr int textDrawsMax = 2 + 6 * 2 + 3;
constexpr float markPixels = 4;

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
  // Half the view's height at depth 1: a fov of 50 degrees gives tan 25 = 0.466. The fov is
  // vertical; `project` applies the aspect ratio to x.
  float tanHalfFov;
};

// What every drawing of one frame shares. The boxes measure their range from `cameraPoint`, the
// camera the editor flies (the game's in no-clip), which is not always the one that renders.
// `drawsLeft` counts down the frame's host draw calls. `covered`: the menu's panel and the entry
// box as drawn this frame, which the overlay leaves clear.
struct Frame {
  Screen screen;
  View view;
  Vec4 cameraPoint;
  int drawsLeft = drawBudget;
  const std::vector<ui::ScreenArea>* covered = nullptr;
};

// The edges of what the screen shows, with their margin, as slopes from the view's axis, and
// the lengths that turn a point's distance past a slope into its distance from that edge: the
// same for every point of a frame.
struct ViewCone {
  float across, down;
  float acrossNorm, downNorm;
};

ViewCone viewCone(const Frame& frame) {
  float widen = 1 + 2 * offScreenMargin;
  float across = frame.screen.aspect() * frame.view.tanHalfFov * widen;
  float down = frame.view.tanHalfFov * widen;
  return ViewCone{across, down, std::hypot(1.0f, across), std::hypot(1.0f, down)};
}

// Both branches must leave pitch and yaw in radians and fov in degrees. The fly camera's pose is
// in degrees and needs no native; the other branch asks the game for its rendered camera.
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
    // The unit of the native's rotation is a setting: with `camera_degrees` on, 90 becomes 1.571;
    // with it off, the value is taken as radians already.
    if (settings().camera_degrees) {
      pitch *= degreeFactor;
      yaw *= degreeFactor;
    }
    fov = natives::renderedCameraFov();
    // Written as a negated range so that NaN, which fails both comparisons, also takes the
    // fallback. Close to 180 degrees the tangent of the half angle would grow without bound.
    if (!(fov > 1 && fov < 170)) fov = fallbackFov;
  }
  return View{position,         std::sin(yaw), std::cos(yaw), std::sin(pitch), std::cos(pitch),
              std::tan(fov * degreeFactor / 2)};
}

Frame currentFrame() {
  return Frame{currentScreen(), currentView(), viewPosition(), drawBudget, &ui::coveredAreas()};
}

// Plain square root: std::hypot's guard against overflow costs several times as much, and the
// overlay measures every selected item every frame.
float distance(Vec4 a, Vec4 b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A world point seen from the camera: metres to its right, above it and ahead of it.
struct CameraPoint {
  float right, up, depth;
};

CameraPoint toCamera(const View& v, Vec4 point) {
  float dx = point.x - v.position.x;
  float dy = point.y - v.position.y;
  float dz = point.z - v.position.z;
  return CameraPoint{v.cosYaw * dx + v.sinYaw * dy,
                     v.sinYaw * v.sinPitch * dx - v.cosYaw * v.sinPitch * dy + v.cosPitch * dz,
                     -v.sinYaw * v.cosPitch * dx + v.cosYaw * v.cosPitch * dy + v.sinPitch * dz};
}

ScreenPoint toScreen(const Frame& frame, CameraPoint c) {
  float t = frame.view.tanHalfFov * c.depth;
  return ScreenPoint{c.right / (frame.screen.aspect() * t) * 0.5f + 0.5f, 0.5f - c.up / t * 0.5f};
}

bool project(const Frame& frame, Vec4 point, ScreenPoint& out) {
  CameraPoint c = toCamera(frame.view, point);
  if (c.depth < nearestDepth) return false;
  out = toScreen(frame, c);
  return true;
}

bool onScreen(ScreenPoint p) {
  return p.x >= -offScreenMargin && p.x <= 1 + offScreenMargin && p.y >= -offScreenMargin &&
         p.y <= 1 + offScreenMargin;
}

// False when nothing of a ball of `radius` around `point` can be drawn: all of it is nearer than
// the nearest depth, or past one of the screen's edges and their margin.
bool mayShow(const Frame& frame, const ViewCone& cone, Vec4 point, float radius) {
  CameraPoint c = toCamera(frame.view, point);
  if (c.depth + radius < nearestDepth) return false;
  return std::fabs(c.right) - cone.across * c.depth <= radius * cone.acrossNorm &&
         std::fabs(c.up) - cone.down * c.depth <= radius * cone.downNorm;
}

// The overlay is drawn after the menu, so it is kept off what the menu shows: a draw that would
// reach into it is left out, and costs no draw call.
bool overMenu(const Frame& frame, const ui::ScreenArea& area) {
  if (!frame.covered) return false;
  return std::any_of(frame.covered->begin(), frame.covered->end(),
                     [&](const ui::ScreenArea& c) { return ui::overlaps(c, area); });
}

void rect(Frame& frame, float x, float y, float width, float height, std::uint32_t colour) {
  const Screen& s = frame.screen;
  // As drawn: at least a pixel each way.
  if (overMenu(frame, {x, y, std::max(width, s.x(1)), std::max(height, s.y(1))})) return;
  --frame.drawsLeft;
  drawScreenRect(s, x, y, width, height, colour);
}

void text(Frame& frame, const std::string& line, float x, float y, float scale,
          std::uint32_t colour, int alignment) {
  if (overMenu(frame, ui::textArea(line, x, y, scale, alignment, frame.screen.aspect()))) return;
  --frame.drawsLeft;
  drawScreenText(line, x, y, scale, colour, alignment);
}

// Steps of a dotted line on the screen `s`: one about every 3 px, at least 2, at most 90.
int lineSteps(const Screen& s, ScreenPoint from, ScreenPoint to) {
  float length = std::hypot((to.x - from.x) * s.width, (to.y - from.y) * s.height);
  return std::max(std::min(static_cast<int>(length / 3), maxDotSteps), 2);
}

void dottedLine(Frame& frame, ScreenPoint from, ScreenPoint to, std::uint32_t colour) {
  const Screen& s = frame.screen;
  int steps = lineSteps(s, from, to);
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    ScreenPoint dot{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
    if (onScreen(dot)) rect(frame, dot.x - s.x(1), dot.y - s.y(1), s.x(2), s.y(2), colour);
  }
}

constexpr int boxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                 {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// A box's corners on the screen, corner i at the maximum x, y, z for its bits 1, 2 and 4.
struct Outline {
  ScreenPoint corners[8];
  bool projected[8];
};

// The most a box's edges can draw, dots off the screen counted: the budget is kept before
// drawing.
int outlineDots(const Screen& s, const Outline& o) {
  int dots = 0;
  for (const auto& edge : boxEdges) {
    if (o.projected[edge[0]] && o.projected[edge[1]]) {
      dots += lineSteps(s, o.corners[edge[0]], o.corners[edge[1]]) + 1;
    }
  }
  return dots;
}

// An edge only where both its corners project.
void drawOutline(Frame& frame, const Outline& o, std::uint32_t colour) {
  for (const auto& edge : boxEdges) {
    if (o.projected[edge[0]] && o.projected[edge[1]]) {
      dottedLine(frame, o.corners[edge[0]], o.corners[edge[1]], colour);
    }
  }
}

// The model's box, or a 1 m cube when the model has none.
void boxOf(ModelKey key, Vec4& min, Vec4& max) {
  if (!modelBounds(key, min, max)) {
    min = Vec4{-0.5f, -0.5f, -0.5f, 0};
    max = Vec4{0.5f, 0.5f, 0.5f, 0};
  }
}

// How far the model's box reaches from the entity's position, however turned.
float reachOf(ModelKey key) {
  Vec4 min, max;
  boxOf(key, min, max);
  return std::hypot(std::max(-min.x, max.x), std::max(-min.y, max.y), std::max(-min.z, max.z));
}

// The entity's model box turned with it, its corners from one read of its pose; false for no
// entity and for one past boxRange. Whether the entity still exists is not asked, which would be
// a third native a box: one the game removed behind the editor's back reads as the game answers
// for it.
bool entityOutline(const Frame& frame, EntityHandle entity, ModelKey key, Outline& out) {
  if (entity.isZero()) return false;
  EntityPose pose = readEntityPose(entity);
  if (distance(pose.position, frame.cameraPoint) > boxRange) return false;
  Vec4 min, max;
  boxOf(key, min, max);
  for (int i = 0; i < 8; ++i) {
    Vec4 offset{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z, 0};
    out.projected[i] = project(frame, poseToWorld(pose, offset), out.corners[i]);
  }
  return true;
}

void entityBox(Frame& frame, EntityHandle entity, ModelKey key, std::uint32_t colour) {
  Outline outline;
  if (entityOutline(frame, entity, key, outline)) drawOutline(frame, outline, colour);
}

// Dotted arrows along the entity's own x, y and z axes, from its position.
void axisArrows(Frame& frame, EntityHandle entity) {
  if (entity.isZero()) return;
  EntityPose pose = readEntityPose(entity);
  ScreenPoint origin;
  if (!project(frame, pose.position, origin)) return;
  struct Axis {
    Vec4 offset;
    std::uint32_t colour;
  };
  constexpr Axis axes[] = {{{arrowLength, 0, 0, 0}, xAxisColour},
                           {{0, arrowLength, 0, 0}, yAxisColour},
                           {{0, 0, arrowLength, 0}, zAxisColour}};
  for (const Axis& axis : axes) {
    ScreenPoint tip;
    if (project(frame, poseToWorld(pose, axis.offset), tip)) {
      dottedLine(frame, origin, tip, axis.colour);
    }
  }
}

// Placing wins over a hovered map item, and that over a world entity. `targetText` tests in the
// same order; keep the two in step so that the colour and the text describe the same target.
std::uint32_t crosshairColour(const PickResult& hover) {
  if (placing()) return placingColour;
  if (hover.hoverItemId != 0) return hoverItemColour;
  if (!hover.hoverWorldEntity.isZero()) return worldObjectColour;
  return idleCrosshairColour;
}

void drawCrosshair(Frame& frame, const PickResult& hover) {
  const Screen& s = frame.screen;
  std::uint32_t colour = crosshairColour(hover);
  rect(frame, 0.5f - s.x(8), 0.5f - s.y(1), s.x(16), s.y(2), colour);
  rect(frame, 0.5f - s.x(1), 0.5f - s.y(8), s.x(2), s.y(16), colour);
}

// A selected item that may show, by its place in the map: the game is asked where it stands
// only for the boxes drawn in full.
struct Candidate {
  float distance;
  std::uint32_t id;
  const MapItem* item;
  float reach;
  // The item's place, kept here: once ordered the candidates visit the map out of order, and
  // reaching into a big map's items for each is most of their cost.
  Vec4 position;
};

// This frame's reach of each model met, in a small table by the key: a big selection has few
// models, and measuring a box anew costs two lookups and a root an item.
class ReachTable {
 public:
  float of(ModelKey key) {
    Slot& slot = slots_[(key * 0x9E3779B97F4A7C15u) >> (64 - slotBits)];
    if (!slot.filled || slot.key != key) slot = Slot{key, reachOf(key), true};
    return slot.reach;
  }

 private:
  struct Slot {
    ModelKey key = 0;
    float reach = 0;
    bool filled = false;
  };
  static constexpr int slotBits = 6;
  Slot slots_[std::size_t{1} << slotBits] = {};
};

// Distances in bands, so the nearest few of a big selection are found in a pass: a band holds
// the distances of its width, the last band all from the box range on.
constexpr int distanceBands = 1024;
constexpr float bandsPerMetre = (distanceBands - 1) / boxRange;

// Room the selection's lists keep from frame to frame, so a big selection allocates nothing
// once drawn (and the script's stack holds no table); no rule reads them, and each frame fills
// them afresh.
struct Scratch {
  std::vector<Candidate> inView;
  std::vector<ScreenPoint> marks;
  std::array<std::uint32_t, distanceBands> inBand;  // candidates a band
};
Scratch scratch;

// A selection far past what the budget can show: the pass over all of it costs more than the rest
// of the overlay, so which of its items get boxes and marks (the nearest) is chosen every few
// frames; between, the chosen are drawn where they now are, and the box around the others moves
// with them. A smaller selection is chosen afresh every frame.
constexpr std::size_t chooseSparselyFrom = 5 * drawBudget;  // selected items
constexpr int chooseEvery = 4;                              // frames

// What the last choice of a big selection found.
struct Choice {
  std::vector<std::uint32_t> selection;  // as it was then: a change chooses again
  std::uint64_t listRevision = 0;
  int framesLeft = 0;  // frames it still serves
  std::size_t ordered = 0;  // the nearest it was asked for
  std::vector<std::uint32_t> ids;  // the chosen, nearest first
  std::vector<Vec4> placedAt;      // their places then
  // Around the items in view past the chosen, as they were then; none when there were none.
  bool hasRest = false;
  Vec4 restLow, restHigh;
};
Choice choice;

bool choiceServes(std::size_t ordered) {
  const MapDocument& doc = mapDocument();
  return choice.framesLeft > 0 && choice.ordered == ordered &&
         choice.listRevision == doc.listRevision && choice.selection == doc.selection;
}

int bandOf(float distance) {
  float band = distance * bandsPerMetre;
  return band < distanceBands - 1 ? static_cast<int>(band) : distanceBands - 1;
}

// The selected items that may show, the nearest `ordered` of them first and nearest first.
// Valid until the next call.
const std::vector<Candidate>& selectionInView(const Frame& frame, std::size_t ordered) {
  std::vector<Candidate>& found = scratch.inView;
  found.clear();
  const ViewCone cone = viewCone(frame);
  ReachTable reaches;
  std::array<std::uint32_t, distanceBands>& inBand = scratch.inBand;
  inBand.fill(0);
  for (std::uint32_t id : mapDocument().selection) {
    const MapItem* item = findItem(id);
    if (!item || item->entity.isZero()) continue;
    float reach = reaches.of(item->key);
    float away = distance(item->position, frame.cameraPoint);
    // An unfrozen entity may have gone anywhere since the map last placed it.
    if (item->frozen && (away > boxRange + reach + frozenDrift ||
                         !mayShow(frame, cone, item->position, reach + frozenDrift))) {
      continue;
    }
    found.push_back(Candidate{away, id, item, reach, item->position});
    ++inBand[static_cast<std::size_t>(bandOf(away))];
  }
  auto nearer = [](const Candidate& a, const Candidate& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  };
  auto end = found.end();
  if (ordered < found.size()) {
    // The nearest `ordered` lie in the bands up to the one that reaches their count: those go
    // first, and only they are ordered.
    int last = 0;
    std::size_t counted = inBand[0];
    while (counted < ordered) counted += inBand[static_cast<std::size_t>(++last)];
    auto near = std::partition(found.begin(), found.end(),
                               [last](const Candidate& c) { return bandOf(c.distance) <= last; });
    end = found.begin() + static_cast<std::ptrdiff_t>(ordered);
    std::nth_element(found.begin(), end, near, nearer);
  }
  std::sort(found.begin(), end, nearer);
  return found;
}

// The selected items to draw and, past them, the bounds of the others in view: chosen afresh, or
// the last choice at the items' places now. `ordered` as for selectionInView.
struct SelectionView {
  const std::vector<Candidate>* items;
  bool hasRest = false;  // bounds of items not in `items`
  Vec4 restLow, restHigh;
};

// The bounds `low` to `high` grown to take in the box from `lo` to `hi`.
void include(Vec4& low, Vec4& high, Vec4 lo, Vec4 hi) {
  low = Vec4{std::min(low.x, lo.x), std::min(low.y, lo.y), std::min(low.z, lo.z), 0};
  high = Vec4{std::max(high.x, hi.x), std::max(high.y, hi.y), std::max(high.z, hi.z), 0};
}

// The same for each of `count` candidates' reach around its place.
void includeReaches(Vec4& low, Vec4& high, const Candidate* candidates, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const Vec4 p = candidates[i].position;
    const float r = candidates[i].reach;
    include(low, high, Vec4{p.x - r, p.y - r, p.z - r, 0}, Vec4{p.x + r, p.y + r, p.z + r, 0});
  }
}

SelectionView chooseSelection(const Frame& frame, std::size_t ordered) {
  const MapDocument& doc = mapDocument();
  if (doc.selection.size() < chooseSparselyFrom) {
    const std::vector<Candidate>& all = selectionInView(frame, ordered);
    return SelectionView{&all, false, {}, {}};
  }
  std::vector<Candidate>& found = scratch.inView;
  if (!choiceServes(ordered)) {
    selectionInView(frame, ordered);
    choice.selection = doc.selection;
    choice.listRevision = doc.listRevision;
    choice.framesLeft = chooseEvery;
    choice.ordered = ordered;
    std::size_t kept = std::min(ordered, found.size());
    choice.ids.clear();
    choice.placedAt.clear();
    for (std::size_t i = 0; i < kept; ++i) {
      choice.ids.push_back(found[i].id);
      choice.placedAt.push_back(found[i].position);
    }
    choice.hasRest = kept < found.size();
    if (choice.hasRest) {
      choice.restLow = choice.restHigh = found[kept].position;
      includeReaches(choice.restLow, choice.restHigh, found.data() + kept, found.size() - kept);
    }
    // This frame draws the whole list, as a small selection's does.
    --choice.framesLeft;
    return SelectionView{&found, false, {}, {}};
  }
  --choice.framesLeft;
  found.clear();
  ReachTable reaches;
  double shiftX = 0, shiftY = 0, shiftZ = 0;
  for (std::size_t i = 0; i < choice.ids.size(); ++i) {
    const MapItem* item = findItem(choice.ids[i]);
    if (!item || item->entity.isZero()) continue;
    found.push_back(Candidate{distance(item->position, frame.cameraPoint), item->id, item,
                              reaches.of(item->key), item->position});
    shiftX += item->position.x - choice.placedAt[i].x;
    shiftY += item->position.y - choice.placedAt[i].y;
    shiftZ += item->position.z - choice.placedAt[i].z;
  }
  SelectionView view{&found, choice.hasRest, choice.restLow, choice.restHigh};
  if (view.hasRest && !found.empty()) {
    // A move shifts every item alike; a turn's others are near enough for the frames till the
    // next choice.
    auto n = static_cast<double>(found.size());
    Vec4 shift{static_cast<float>(shiftX / n), static_cast<float>(shiftY / n),
               static_cast<float>(shiftZ / n), 0};
    view.restLow = Vec4{view.restLow.x + shift.x, view.restLow.y + shift.y,
                        view.restLow.z + shift.z, 0};
    view.restHigh = Vec4{view.restHigh.x + shift.x, view.restHigh.y + shift.y,
                         view.restHigh.z + shift.z, 0};
  }
  return view;
}

// One dotted box along the world's axes around the items of `rest`, each edge cut where it
// passes behind the camera; nothing when it would take more than `available` draws. The draws
// it took.
int groupBox(Frame& frame, const SelectionView& view, std::size_t from, int available) {
  const Candidate* rest = view.items->data() + from;
  const std::size_t count = view.items->size() - from;
  Vec4 low = count > 0 ? rest[0].position : view.restLow;
  Vec4 high = count > 0 ? low : view.restHigh;
  if (view.hasRest) include(low, high, view.restLow, view.restHigh);
  includeReaches(low, high, rest, count);
  CameraPoint corners[8];
  for (int i = 0; i < 8; ++i) {
    Vec4 corner{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z, 0};
    corners[i] = toCamera(frame.view, corner);
  }
  struct Segment {
    ScreenPoint from, to;
  };
  Segment segments[12];
  int segmentCount = 0;
  int dots = 0;
  for (const auto& edge : boxEdges) {
    CameraPoint a = corners[edge[0]];
    CameraPoint b = corners[edge[1]];
    if (a.depth < nearestDepth && b.depth < nearestDepth) continue;
    auto cut = [](CameraPoint& behind, CameraPoint ahead) {
      float t = (nearestDepth - ahead.depth) / (behind.depth - ahead.depth);
      behind = CameraPoint{ahead.right + t * (behind.right - ahead.right),
                           ahead.up + t * (behind.up - ahead.up), nearestDepth};
    };
    if (a.depth < nearestDepth) cut(a, b);
    if (b.depth < nearestDepth) cut(b, a);
    Segment s{toScreen(frame, a), toScreen(frame, b)};
    dots += lineSteps(frame.screen, s.from, s.to) + 1;
    segments[segmentCount++] = s;
  }
  if (dots > available) return 0;
  for (int i = 0; i < segmentCount; ++i) {
    dottedLine(frame, segments[i].from, segments[i].to, highlightColour);
  }
  return dots;
}

// The selection's boxes within the frame's draws less `reserve`, kept for what is drawn after
// them. The nearest items get their box in full while the next box fits and leaves a draw for
// each item after it (at most half the share). The rest get a mark each, a 4 px square on their
// place in the map, nearest first: one draw instead of up to 1,092 tells which items are
// selected. When more marks are due than draws are left, one box around all the rest shows how
// far the selection reaches.
void selectionBoxes(Frame& frame, int reserve) {
  const int share = std::max(frame.drawsLeft - reserve, 0);
  const std::size_t keepForRest = static_cast<std::size_t>(share / 2);
  // Each box read costs natives; no more reads than boxes of the fewest dots could fit.
  int readsLeft = share / (12 * 3);
  // Past the boxes read, no more marks than draws: the order of the rest doesn't matter.
  const SelectionView view =
      chooseSelection(frame, static_cast<std::size_t>(readsLeft) + static_cast<std::size_t>(share));
  const std::vector<Candidate>& inView = *view.items;
  std::size_t next = 0;
  for (; next < inView.size() && readsLeft > 0; ++next, --readsLeft) {
    const MapItem& item = *inView[next].item;
    Outline outline;
    if (!entityOutline(frame, item.entity, item.key, outline)) continue;
    std::size_t after = inView.size() - next - 1;
    int keep = static_cast<int>(std::min(after, keepForRest));
    if (outlineDots(frame.screen, outline) > frame.drawsLeft - reserve - keep) break;
    drawOutline(frame, outline, highlightColour);
  }
  if (next == inView.size() && !view.hasRest) return;
  int available = frame.drawsLeft - reserve;
  std::vector<ScreenPoint>& marks = scratch.marks;
  marks.clear();
  // Past one more mark than there are draws, no mark is drawn: that one says the box is due.
  for (std::size_t i = next; i < inView.size() && static_cast<int>(marks.size()) <= available;
       ++i) {
    ScreenPoint p;
    if (project(frame, inView[i].position, p) && onScreen(p)) marks.push_back(p);
  }
  if (static_cast<int>(marks.size()) > available || view.hasRest) {
    available -= groupBox(frame, view, next, available);
  }
  const Screen& s = frame.screen;
  for (std::size_t i = 0; i < marks.size() && static_cast<int>(i) < available; ++i) {
    rect(frame, marks[i].x - s.x(markPixels / 2), marks[i].y - s.y(markPixels / 2),
         s.x(markPixels), s.y(markPixels), highlightColour);
  }
}

// `reserve`: the draws kept for what the overlay draws after the boxes.
void drawBoxes(Frame& frame, const PickResult& hover, int reserve) {
  const PlacementState& place = placement();
  bool hoverBox = hover.hoverItemId != 0 && !isSelected(hover.hoverItemId);
  bool worldBox = !hover.hoverWorldEntity.isZero() && !place.placing;
  if (place.placing) entityBox(frame, place.previewEntity, place.placeKey, placingColour);
  selectionBoxes(frame, reserve + (hoverBox ? boxDotsMax : 0) + (worldBox ? boxDotsMax : 0));
  if (hoverBox) {
    if (const MapItem* item = findItem(hover.hoverItemId)) {
      entityBox(frame, item->entity, item->key, hoverBoxColour);
    }
  }
  if (worldBox) {
    entityBox(frame, hover.hoverWorldEntity, entityModel(hover.hoverWorldEntity),
              worldObjectBoxColour);
  }
}

// A negative index means the catalogue lacks the model; the key is then shown with 16 digits, so
// 0x2A reads 0x000000000000002A.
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
  // The distance needs a hit point, so without one the line ends at the name. An empty line stays
  // empty, which tells `drawTarget` to draw nothing.
  if (!line.empty() && hover.rayHit) {
    line += formatText("   %.1f m", static_cast<double>(distance(cameraPoint, hover.hitPosition)));
  }
  return line;
}

void drawTarget(Frame& frame, const PickResult& hover) {
  std::string line = targetText(hover, frame.cameraPoint);
  if (line.empty()) return;
  const Screen& s = frame.screen;
  float width = ui::estimatedTextWidth(line, targetScale, s.aspect()) + s.x(20);
  // Heights of text lines scale with the window, as the text does (ui::layoutY).
  rect(frame, 0.5f - width / 2, 0.53f, width, ui::layoutY(24), overlayPanelColour);
  text(frame, line, 0.5f, 0.53f + ui::layoutY(4), targetScale, textColour, 1);
}

template <std::size_t count>
const char* stepText(std::int32_t index, const SnapStep (&steps)[count]) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) return steps[0].label;
  return steps[index].label;
}

void drawStatus(Frame& frame) {
  const Screen& s = frame.screen;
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
    rect(frame, 0.985f - width, y, width, ui::layoutY(22), statusPanelColour);
    text(frame, lines[i], 0.985f - s.x(10), y + ui::layoutY(4), statusScale, textColour, 2);
    y += ui::layoutY(24);
  }
}

// The device used last picks the hints. With the menu open the pad works either the menu or the
// world, so its text says which; the keyboard line ignores the menu. The leave key's name is read
// from the settings, so it follows a changed binding.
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

void drawHelp(Frame& frame) {
  const Screen& s = frame.screen;
  std::string line = helpText();
  float width = ui::estimatedTextWidth(line, helpScale, s.aspect()) + s.x(24);
  float left = 0.5f - width / 2;
  rect(frame, left, 0.955f, width, ui::layoutY(24), overlayPanelColour);
  rect(frame, left, 0.955f, width, s.y(2), accentColour);
  text(frame, line, 0.5f, 0.955f + ui::layoutY(5), helpScale, textColour, 1);
}

}  // namespace

void drawOverlay() {
  Frame frame = currentFrame();
  const PickResult& hover = pick();
  const Settings& set = settings();
  drawCrosshair(frame, hover);
  const std::vector<std::uint32_t>& selection = mapDocument().selection;
  const MapItem* arrowed =
      set.show_gizmo && selection.size() == 1 ? findItem(selection.front()) : nullptr;
  if (set.show_boxes) drawBoxes(frame, hover, textDrawsMax + (arrowed ? arrowDotsMax : 0));
  if (arrowed) axisArrows(frame, arrowed->entity);
  drawTarget(frame, hover);
  drawStatus(frame);
  if (set.show_help) drawHelp(frame);
}

bool worldToScreen(Vec4 point, ScreenPoint& out) {
  // `project` doesn't read the camera point, so it stays zero and `viewPosition` needn't be
  // called.
  Frame frame{currentScreen(), currentView(), Vec4{}};
  return project(frame, point, out);
}

void drawDottedLine(ScreenPoint from, ScreenPoint to, std::uint32_t colour) {
  Frame frame{currentScreen(), View{}, Vec4{}};
  dottedLine(frame, from, to, colour);
}

void resetOverlay() { choice = Choice{}; }

}  // namespace qor
