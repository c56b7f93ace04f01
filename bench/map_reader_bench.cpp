// Reading a map file of 10,000 items: the editor's line reader against an XML parser (pugixml)
// that parses the same file into a document and reads the same attributes into the same records.
// The editor's reader is meant to take at most half the parser's time. Then the file's bytes and
// the editor's whole reader on maps of 1,000 to 1,000,000 items: the time per item (us_item)
// should stay flat. The parser alone on bytes in memory shows the share of the file read, and
// faults_item the page faults per item that a big map's fresh result memory costs.
//
//   build/linux/bin/qor_map_reader_bench

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <string_view>

#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/model_key.h"
#include "sample_map.h"

namespace {

constexpr int itemCount = 10000;
std::filesystem::path folder;
std::filesystem::path mapPath;
std::map<int, std::u16string> scaledMaps;  // by item count, written on first use

std::string sampleMap(int count) {
  return qor::writeMapXml(qor::bench::sampleDocument(count, "benchmark harbour", 20261220, 2000.0f, false));
}

float number(const pugi::xml_node& node, const char* name, float fallback) {
  pugi::xml_attribute attribute = node.attribute(name);
  return attribute && *attribute.value() ? attribute.as_float() : fallback;
}

std::uint8_t flag(const pugi::xml_node& node, const char* name, bool fallback) {
  return number(node, name, fallback ? 1.0f : 0.0f) != 0.0f ? 1 : 0;
}

// The same records from a parsed document, with the reader's defaults.
bool readWithParser(const char* path, qor::MapFileContents& out) {
  out = qor::MapFileContents{};
  pugi::xml_document document;
  if (!document.load_file(path)) return false;
  pugi::xml_node root = document.child("QORMap");
  out.name = root.attribute("name").value();
  for (pugi::xml_node node : root.children()) {
    std::string_view element = node.name();
    if (element == "Item") {
      qor::MapItem item;
      std::string_view kind = node.attribute("kind").value();
      item.kind = kind == "vehicle" ? ItemKind::vehicle : kind == "ped" ? ItemKind::ped : ItemKind::prop;
      item.model = node.attribute("model").value();
      std::string_view key = node.attribute("key").value();
      item.key = key.size() >= 2 && key[0] == '0' && key[1] == 'x' ? node.attribute("key").as_ullong()
                                                                   : qor::modelKeyOf(item.model);
      if (item.key == 0) continue;
      item.position = Vec4{number(node, "x", 0), number(node, "y", 0), number(node, "z", 0), 0};
      item.rotation = Vec4{number(node, "pitch", 0), number(node, "roll", 0), number(node, "yaw", 0), 0};
      item.frozen = flag(node, "frozen", true);
      item.collision = flag(node, "collision", true);
      item.visible = flag(node, "visible", true);
      item.invincible = flag(node, "invincible", false);
      out.items.push_back(std::move(item));
    } else if (element == "Hide") {
      qor::HiddenObject hide;
      hide.key = node.attribute("key").as_ullong();
      if (hide.key == 0) continue;
      hide.model = node.attribute("model").value();
      hide.position = Vec4{number(node, "x", 0), number(node, "y", 0), number(node, "z", 0), 0};
      hide.radius = number(node, "radius", 1.5f);
      out.hides.push_back(std::move(hide));
    }
  }
  return true;
}

void EditorReader(benchmark::State& state) {
  std::u16string path = qor::toUtf16(mapPath.string());
  qor::MapFileContents contents;
  for (auto _ : state) {
    qor::readMapFile(path, contents);
    benchmark::DoNotOptimize(contents.items.data());
  }
  state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(EditorReader)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void XmlParser(benchmark::State& state) {
  std::string path = mapPath.string();
  qor::MapFileContents contents;
  for (auto _ : state) {
    readWithParser(path.c_str(), contents);
    benchmark::DoNotOptimize(contents.items.data());
  }
  state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(XmlParser)->Unit(benchmark::kMillisecond)->MinTime(1.0);

const std::u16string& scaledMap(int count) {
  auto found = scaledMaps.find(count);
  if (found != scaledMaps.end()) return found->second;
  std::u16string path = qor::toUtf16((folder / ("map" + std::to_string(count) + ".xml")).string());
  if (!qor::safeWrite(path, sampleMap(count))) {
    std::fprintf(stderr, "qor_map_reader_bench: can't write a map of %d items\n", count);
  }
  return scaledMaps.emplace(count, std::move(path)).first->second;
}

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void perItem(benchmark::State& state, int count, long faults) {
  state.counters["us_item"] = benchmark::Counter(
      static_cast<double>(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                             benchmark::Counter::kInvert);
  state.counters["faults_item"] =
      static_cast<double>(faults) / (static_cast<double>(state.iterations()) * count);
}

void ReadFileBytes(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  const std::u16string& path = scaledMap(count);
  std::size_t size = 0;
  for (auto _ : state) {
    std::string bytes;  // fresh, as each reader of the editor's files has it
    qor::readFile(path, bytes);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["us_item"] = benchmark::Counter(
      static_cast<double>(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                             benchmark::Counter::kInvert);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(ReadFileBytes)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

void EditorReaderScaled(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  const std::u16string& path = scaledMap(count);
  qor::MapFileContents contents;
  long faults = minorFaults();
  for (auto _ : state) {
    qor::readMapFile(path, contents);
    benchmark::DoNotOptimize(contents.items.data());
  }
  perItem(state, count, minorFaults() - faults);
}
BENCHMARK(EditorReaderScaled)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);

// The parser alone, on bytes already in memory, and the page faults it takes per item: a big
// map's result is fresh memory each time, which the system hands out a page at a time.
void EditorTextScaled(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  std::string bytes;
  qor::readFile(scaledMap(count), bytes);
  qor::MapFileContents contents;
  long faults = minorFaults();
  for (auto _ : state) {
    qor::readMapText(bytes, contents);
    benchmark::DoNotOptimize(contents.items.data());
  }
  perItem(state, count, minorFaults() - faults);
}
BENCHMARK(EditorTextScaled)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);

bool same(const qor::MapFileContents& a, const qor::MapFileContents& b) {
  if (a.name != b.name || a.items.size() != b.items.size() || a.hides.size() != b.hides.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const qor::MapItem& x = a.items[i];
    const qor::MapItem& y = b.items[i];
    if (x.kind != y.kind || x.model != y.model || x.key != y.key || x.position.x != y.position.x ||
        x.position.y != y.position.y || x.position.z != y.position.z ||
        x.rotation.z != y.rotation.z || x.frozen != y.frozen || x.invincible != y.invincible) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.hides.size(); ++i) {
    if (a.hides[i].key != b.hides[i].key || a.hides[i].position.x != b.hides[i].position.x ||
        a.hides[i].radius != b.hides[i].radius) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  folder = std::filesystem::temp_directory_path() /
           ("qor_map_reader_bench_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  mapPath = folder / "harbour.xml";
  std::string text = sampleMap(itemCount);
  if (!qor::safeWrite(qor::toUtf16(mapPath.string()), text)) {
    std::fprintf(stderr, "qor_map_reader_bench: can't write %s\n", mapPath.string().c_str());
    return 1;
  }
  // Both sides must do the same work, or the comparison says nothing.
  qor::MapFileContents editor, parser;
  if (!qor::readMapFile(qor::toUtf16(mapPath.string()), editor) ||
      !readWithParser(mapPath.string().c_str(), parser) || !same(editor, parser) ||
      editor.items.size() != itemCount) {
    std::fprintf(stderr, "qor_map_reader_bench: the two readers disagree on the map\n");
    return 1;
  }
  std::printf("map file: %zu bytes, %zu items, %zu hides\n", text.size(), editor.items.size(),
              editor.hides.size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
