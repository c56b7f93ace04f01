// Saving a map of 100,000 items: the text the writer builds from the document (MapText), and the
// whole of a save (SaveMap: that text and its safe write to a file). Positions are written with
// four decimals and angles with three, so the numbers are most of the text's work.
//
//   build/linux/bin/qor_map_writer_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true   (one command line)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "document/map_document.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/model_key.h"

namespace {

constexpr int itemCount = 100000;
std::filesystem::path folder;

// Props, vehicles and peds spread over the world, turned every way, a few of them taken over
// from the game (each writes a hide of its home too) and some hidden world objects.
qor::MapDocument sampleDocument(int count) {
  qor::MapDocument document;
  document.mapName = "benchmark city";
  std::mt19937 random(20270104);
  std::uniform_real_distribution<float> place(-4000.0f, 4000.0f);
  std::uniform_real_distribution<float> turn(-180.0f, 180.0f);
  const char* models[] = {"prop_crate_01", "prop_fence_wood_02a", "veh_hatch",
                          "prop_streetlight_double", "ped_worker", "prop_barrier_work_05"};
  for (int i = 0; i < count; ++i) {
    qor::MapItem item;
    item.id = static_cast<std::uint32_t>(i + 1);
    item.kind = i % 6 == 2 ? ItemKind::vehicle : i % 6 == 4 ? ItemKind::ped : ItemKind::prop;
    item.model = models[i % 6];
    item.key = qor::modelKeyOf(item.model);
    item.position = Vec4{place(random), place(random), place(random) / 40, 0};
    item.rotation = Vec4{turn(random) / 10, turn(random) / 10, turn(random), 0};
    item.invincible = item.kind != ItemKind::prop;
    item.frozen = i % 7 != 0;
    if (i % 50 == 0 && item.kind == ItemKind::prop) {
      item.adopted = 1;
      item.homePosition = Vec4{item.position.x + 3, item.position.y, item.position.z, 0};
    }
    document.items.push_back(item);
  }
  for (int i = 0; i < 100; ++i) {
    document.hiddenObjects.push_back(
        qor::HiddenObject{"prop_bin_05a", qor::modelKeyOf("prop_bin_05a"),
                          Vec4{place(random), place(random), 0, 0}, 1.5f});
  }
  return document;
}

const qor::MapDocument& document() {
  static const qor::MapDocument built = sampleDocument(itemCount);
  return built;
}

void MapText(benchmark::State& state) {
  const qor::MapDocument& map = document();
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = qor::writeMapXml(map);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(MapText)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void SaveMap(benchmark::State& state) {
  const qor::MapDocument& map = document();
  const std::u16string path = qor::toUtf16((folder / "city.xml").string());
  for (auto _ : state) {
    if (!qor::safeWrite(path, qor::writeMapXml(map))) {
      state.SkipWithError("can't write the map");
      break;
    }
  }
}
BENCHMARK(SaveMap)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  folder = std::filesystem::temp_directory_path() /
           ("qor_map_writer_bench_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  std::printf("map text: %zu bytes, %d items\n", qor::writeMapXml(document()).size(), itemCount);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
