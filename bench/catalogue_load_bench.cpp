// Loading the sample catalogue (about 18,000 models in three lists) as the editor does at start-up:
// the lists read and turned into entries, categories and keys, and put in place with the names the
// search keeps. Beside it, just reading the three files' bytes, the floor of what a load can cost.
// A load is meant to take at most 5 ms.
//
//   build/linux/bin/qor_catalogue_load_bench

#include <benchmark/benchmark.h>

#include <string>

#include "storage/catalogue.h"
#include "storage/files.h"

namespace {

const std::u16string folder = qor::toUtf16(QOR_SOURCE_DIR "/data/QORMapEditor/");

void ReadListBytes(benchmark::State& state) {
  std::string bytes;
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const char16_t* name : {u"props.txt", u"vehicles.txt", u"peds.txt"}) {
      qor::readFile(folder + name, bytes);
      total += bytes.size();
      benchmark::DoNotOptimize(bytes.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(total));
}
BENCHMARK(ReadListBytes)->Unit(benchmark::kMillisecond);

void ReadCatalogue(benchmark::State& state) {
  std::size_t entries = 0;
  for (auto _ : state) {
    qor::Catalogue lists = qor::readCatalogue(folder);
    entries = lists.entries.size();
    benchmark::DoNotOptimize(lists.entries.data());
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(ReadCatalogue)->Unit(benchmark::kMillisecond);

// What loadCatalogue does apart from the favourites and its log line, into an empty catalogue as
// at start-up.
void LoadCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    qor::setCatalogue(qor::readCatalogue(folder));
    benchmark::DoNotOptimize(qor::catalogue().data());
    state.PauseTiming();
    qor::resetCatalogue();
    state.ResumeTiming();
  }
  qor::setCatalogue(qor::readCatalogue(folder));
  state.counters["entries"] = static_cast<double>(qor::catalogue().size());
  qor::resetCatalogue();
}
BENCHMARK(LoadCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
