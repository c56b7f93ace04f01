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
#include "sample_map.h"

namespace {

constexpr int itemCount = 100000;
std::filesystem::path folder;

const qor::MapDocument& document() {
  // Over the world, only props taken over.
  static const qor::MapDocument built =
      qor::bench::sampleDocument(itemCount, "benchmark city", 20270104, 4000.0f, true);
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
