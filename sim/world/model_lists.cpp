#include "world/model_lists.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <string_view>
#include <vector>

#include "host/platform.h"
#include "world/world.h"

namespace sim {
namespace {

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = line.find('|', start);
    fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return fields;
    start = bar + 1;
  }
}

// "x,y,z" in metres; false unless there are exactly three pieces.
bool pointOf(const std::string& text, Vec4& point) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (pieces.size() != 3) return false;
  point = Vec4{std::strtof(pieces[0].c_str(), nullptr), std::strtof(pieces[1].c_str(), nullptr),
               std::strtof(pieces[2].c_str(), nullptr), 0};
  return true;
}

// A share of a key's byte, from 0 to 1: the sizes the game makes up differ from model to model
// but never from run to run.
float share(ModelKey key, int byte) {
  return static_cast<float>((key >> (8 * byte)) & 0xff) / 255.0f;
}

// A prop the lists give no box for: between 0.3 and 3 m across, 0.2 to 3 m high, standing on z 0.
void madeUpPropBox(ModelInfo& model) {
  float halfX = 0.15f + 1.35f * share(model.key, 0);
  float halfY = 0.15f + 1.35f * share(model.key, 1);
  float height = 0.2f + 2.8f * share(model.key, 2);
  model.min = Vec4{-halfX, -halfY, 0, 0};
  model.max = Vec4{halfX, halfY, height, 0};
}

struct VehicleShape {
  std::string_view vehicleClass;
  float halfWidth, halfLength, height;
  int seats;  // passengers, the driver not counted
};

// By the class a vehicle is listed in, as the game would size a car of that kind.
constexpr VehicleShape vehicleShapes[] = {
    {"Compacts", 0.85f, 1.9f, 1.45f, 3},  {"Sedans", 0.95f, 2.35f, 1.45f, 3},
    {"Coupes", 0.92f, 2.2f, 1.35f, 1},    {"Sports", 0.98f, 2.25f, 1.2f, 1},
    {"Muscle", 0.98f, 2.45f, 1.35f, 1},   {"SUVs", 1.0f, 2.4f, 1.8f, 3},
    {"Off-Road", 1.05f, 2.3f, 1.9f, 3},   {"Vans", 1.0f, 2.6f, 2.2f, 1},
    {"Trucks", 1.25f, 4.5f, 3.2f, 1},     {"Buses", 1.3f, 6.0f, 3.2f, 16},
    {"Motorcycles", 0.4f, 1.0f, 1.2f, 1}, {"Bicycles", 0.3f, 0.9f, 1.1f, 0},
    {"Service", 1.0f, 2.8f, 2.3f, 1},     {"Emergency", 1.05f, 2.9f, 2.4f, 3},
    {"Industrial", 1.4f, 4.0f, 3.5f, 0},  {"Utility", 1.0f, 2.7f, 2.0f, 1},
    {"Boats", 1.2f, 4.0f, 1.8f, 3},       {"Aircraft", 5.0f, 5.5f, 3.0f, 3},
};
constexpr VehicleShape anyVehicle = {"", 1.0f, 2.4f, 1.6f, 3};

void madeUpVehicle(ModelInfo& model, std::string_view vehicleClass) {
  VehicleShape shape = anyVehicle;
  for (const VehicleShape& s : vehicleShapes) {
    if (s.vehicleClass == vehicleClass) shape = s;
  }
  float scale = 0.9f + 0.2f * share(model.key, 0);
  model.min = Vec4{-shape.halfWidth * scale, -shape.halfLength * scale, 0, 0};
  model.max = Vec4{shape.halfWidth * scale, shape.halfLength * scale, shape.height * scale, 0};
  model.seats = shape.seats;
}

// Peds stand about their middle, as the player's ped does; animals are smaller and longer.
void madeUpPed(ModelInfo& model, std::string_view pedClass) {
  float scale = 0.9f + 0.2f * share(model.key, 0);
  if (pedClass == "Animals") {
    model.min = Vec4{-0.25f * scale, -0.5f * scale, -0.5f * scale, 0};
    model.max = Vec4{0.25f * scale, 0.5f * scale, 0.4f * scale, 0};
  } else {
    model.min = Vec4{-0.3f, -0.2f, -1.0f * scale, 0};
    model.max = Vec4{0.3f, 0.2f, 0.9f * scale, 0};
  }
}

// The list's lines; false, with `error` saying why, when the path is there but can't be read as
// a file. A missing list has no lines.
bool linesOf(const std::filesystem::path& file, std::vector<std::string>& lines,
             std::string& error) {
  namespace fs = std::filesystem;
  std::error_code fault;
  fs::file_status status = fs::status(file, fault);
  if (status.type() == fs::file_type::not_found) return true;
  auto name = file.u8string();
  std::string shown(name.begin(), name.end());
  if (fault || status.type() != fs::file_type::regular) {
    error = "the model list " + shown + " is not a file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream read;
  // Through the stream buffer, which turns a failed read into failbit instead of an exception.
  if (!in || !(read << in.rdbuf())) {
    error = "cannot read the model list " + shown;
    return false;
  }
  std::string text = read.str();
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  // LF, CR LF and a lone CR (an old Mac editor's) all end a line, as the editor reads its lists.
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return true;
}

}  // namespace

bool modelFromListLine(EntityType kind, const std::string& line, ModelInfo& model) {
  if (line.empty() || line[0] == '#') return false;
  std::vector<std::string> fields = fieldsOf(line);
  if (fields.size() < 2) return false;
  model = ModelInfo{};
  model.type = kind;
  model.name = fields[1];
  model.key = gameModelKey(model.name);
  if (kind != EntityType::object && fields.size() >= 3 && fields[2].starts_with("0x")) {
    model.key = std::strtoull(fields[2].c_str(), nullptr, 16);
  }
  if (model.key == 0) return false;  // names no model

  if (kind == EntityType::object) {
    if (fields.size() < 5 || !pointOf(fields[3], model.min) || !pointOf(fields[4], model.max)) {
      madeUpPropBox(model);
    }
  } else if (kind == EntityType::vehicle) {
    madeUpVehicle(model, fields[0]);
  } else {
    madeUpPed(model, fields[0]);
  }
  return true;
}

ModelListCounts loadModelLists(World& world, const std::string& dataFolder) {
  namespace fs = std::filesystem;
  const fs::path folder(std::u8string(dataFolder.begin(), dataFolder.end()));
  const struct {
    const char* file;
    EntityType kind;
    std::size_t ModelListCounts::*count;
  } lists[] = {{"props.txt", EntityType::object, &ModelListCounts::props},
               {"vehicles.txt", EntityType::vehicle, &ModelListCounts::vehicles},
               {"peds.txt", EntityType::ped, &ModelListCounts::peds}};
  ModelListCounts counts;
  for (const auto& list : lists) {
    std::vector<std::string> lines;
    if (!linesOf(folder / list.file, lines, counts.error)) return counts;
    for (const std::string& line : lines) {
      ModelInfo model;
      if (!modelFromListLine(list.kind, line, model)) continue;
      ++(counts.*list.count);
      if (world.model(model.key)) continue;
      world.addModel(model);
      ++counts.added;
    }
  }
  return counts;
}

std::string buildDataFolder() { return executableFolder() + "QORMapEditor/"; }

}  // namespace sim
