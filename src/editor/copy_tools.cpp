#include "editor/copy_tools.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/angle.h"
#include "base/log.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/edits.h"
#include "platform/natives.h"

namespace qor {
namespace {

// From load to unload; the page changes it, nothing else.
struct CopyToolsState {
  CopyToolParams params;
};
CopyToolsState state;

constexpr float closestSpacing = 0.1f;

// The primary selected item, or null (with a word when nothing is selected).
const MapItem* copySource() {
  const std::vector<std::uint32_t>& selection = mapDocument().selection;
  if (selection.empty()) {
    notify("select an item first");
    return nullptr;
  }
  return findItem(selection.front());
}

// The model's extent per axis, zeros when the game gives no box.
Vec4 modelSize(ModelKey key) {
  Vec4 low, high;
  if (!modelBounds(key, low, high)) return Vec4{};
  return Vec4{high.x - low.x, high.y - low.y, high.z - low.z, 0};
}

// `offset` in the source's own axes, as the world sees it: the game turns it by the entity's
// placement, tilt included. Without an entity, by the recorded yaw alone.
Vec4 atOffset(const MapItem& source, Vec4 offset) {
  if (!source.entity.isZero() && natives::entityExists(source.entity)) {
    Vec4 at = natives::offsetToWorld(source.entity, offset);
    at.w = 0;
    return at;
  }
  double yaw = static_cast<double>(source.rotation.z * degreeFactor);
  double c = std::cos(yaw), s = std::sin(yaw);
  return Vec4{static_cast<float>(source.position.x + offset.x * c - offset.y * s),
              static_cast<float>(source.position.y + offset.x * s + offset.y * c),
              source.position.z + offset.z, 0};
}

// Gathers the copies of one tool, each in the map at once and its entity made by its creation job.
class Batch {
 public:
  explicit Batch(const MapItem& source) : source_(source) {}

  void add(Vec4 position, float yaw) {
    MapItem copy = editorCopyOf(source_);
    copy.position = position;
    copy.rotation.z = yaw;
    copies_.push_back(std::move(copy));
  }
  void add(Vec4 position) { add(position, source_.rotation.z); }

  void record() { addCopies(copies_); }

 private:
  MapItem source_;  // a copy: adding the copies moves the map's items
  std::vector<MapItem> copies_;
};

}  // namespace

const CopyToolParams& copyToolParams() { return state.params; }

void setCopyToolParams(const CopyToolParams& params) {
  CopyToolParams& p = state.params;
  p = params;
  const CopyToolParams defaults;
  auto keep = [](auto value, auto range, auto otherwise) {
    if constexpr (std::is_floating_point_v<decltype(value)>) {
      if (!std::isfinite(value)) return otherwise;
    }
    return std::clamp(value, range.low, range.high);
  };
  p.lineCopies = keep(p.lineCopies, lineCopiesRange, defaults.lineCopies);
  auto direction = std::clamp(static_cast<std::int32_t>(p.lineDirection), 0, 2);
  p.lineDirection = static_cast<LineDirection>(direction);
  p.gap = keep(p.gap, gapRange, defaults.gap);
  p.circleCount = keep(p.circleCount, circleCountRange, defaults.circleCount);
  p.circleRadius = keep(p.circleRadius, circleRadiusRange, defaults.circleRadius);
  p.gridRows = keep(p.gridRows, gridSideRange, defaults.gridRows);
  p.gridColumns = keep(p.gridColumns, gridSideRange, defaults.gridColumns);
}

void resetCopyTools() { state = CopyToolsState{}; }

void makeLine() {
  const MapItem* found = copySource();
  if (!found) return;
  const CopyToolParams& p = state.params;
  MapItem source = *found;
  Batch batch(source);
  Vec4 size = modelSize(source.key);
  float sizes[3] = {size.x, size.y, size.z};
  auto axis = static_cast<std::size_t>(p.lineDirection);
  float spacing = std::max(p.gap + sizes[axis], closestSpacing);
  for (std::int32_t i = 1; i <= p.lineCopies; ++i) {
    float along[3] = {0, 0, 0};
    along[axis] = static_cast<float>(i) * spacing;
    batch.add(atOffset(source, Vec4{along[0], along[1], along[2], 0}));
  }
  batch.record();
  notify("making %d copies in a line", p.lineCopies);
}

void makeCircle() {
  const MapItem* found = copySource();
  if (!found) return;
  const CopyToolParams& p = state.params;
  MapItem source = *found;
  Batch batch(source);
  const double radius = p.circleRadius;
  const double heading = static_cast<double>(source.rotation.z);
  // The ring's centre lies behind the source, which stands at the ring's start.
  double cx = source.position.x + radius * std::sin(heading * degreeFactor);
  double cy = source.position.y - radius * std::cos(heading * degreeFactor);
  for (std::int32_t i = 1; i < p.circleCount; ++i) {
    double turn = heading + i * 360.0 / p.circleCount;
    double r = turn * degreeFactor;
    Vec4 at{static_cast<float>(cx - radius * std::sin(r)),
            static_cast<float>(cy + radius * std::cos(r)), source.position.z, 0};
    batch.add(at, p.faceCentre ? wrapDegrees(static_cast<float>(turn)) : source.rotation.z);
  }
  batch.record();
  notify("making %d copies in a circle", p.circleCount - 1);
}

void makeGrid() {
  const MapItem* found = copySource();
  if (!found) return;
  const CopyToolParams& p = state.params;
  MapItem source = *found;
  Batch batch(source);
  Vec4 size = modelSize(source.key);
  float across = std::max(size.x + p.gap, closestSpacing);
  float ahead = std::max(size.y + p.gap, closestSpacing);
  for (std::int32_t row = 0; row < p.gridRows; ++row) {
    for (std::int32_t column = 0; column < p.gridColumns; ++column) {
      if (row == 0 && column == 0) continue;  // the source itself
      Vec4 offset{static_cast<float>(column) * across, static_cast<float>(row) * ahead, 0, 0};
      batch.add(atOffset(source, offset));
    }
  }
  batch.record();
  notify("making a %d x %d grid", p.gridColumns, p.gridRows);
}

}  // namespace qor
