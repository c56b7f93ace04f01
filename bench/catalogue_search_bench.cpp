// Searching the sample catalogue (about 18,000 models) for props, as the model browser does once
// per build of its search page: the rule applied entry by entry (entryMatches) against the search
// over the lower-cased names kept beside the catalogue (searchCatalogue). A search of the whole
// catalogue is meant to take at most 1 ms.
//
//   build/linux/bin/qor_catalogue_search_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/catalogue.h"
#include "storage/files.h"

namespace {

constexpr std::size_t rowLimit = 2000;  // the model browser's cap on a search's rows
const char* const queries[] = {"wall red", "fence | gate"};

void loadSample() {
  if (!qor::catalogue().empty()) return;
  qor::setCatalogue(qor::readCatalogue(qor::toUtf16(QOR_SOURCE_DIR "/data/QORMapEditor/")));
}

void plainRule(benchmark::State& state) {
  loadSample();
  const char* query = queries[state.range(0)];
  state.SetLabel(query);
  for (auto _ : state) {
    std::vector<std::int32_t> rows;
    const std::vector<qor::CatalogueEntry>& entries = qor::catalogue();
    for (std::size_t i = 0; i < entries.size() && rows.size() < rowLimit; ++i) {
      if (entries[i].kind == ItemKind::prop && qor::entryMatches(entries[i], query)) {
        rows.push_back(static_cast<std::int32_t>(i));
      }
    }
    benchmark::DoNotOptimize(rows.data());
    state.counters["rows"] = static_cast<double>(rows.size());
  }
  state.counters["entries"] = static_cast<double>(qor::catalogue().size());
}
BENCHMARK(plainRule)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void searchCatalogue(benchmark::State& state) {
  loadSample();
  const char* query = queries[state.range(0)];
  state.SetLabel(query);
  for (auto _ : state) {
    std::vector<std::int32_t> rows = qor::searchCatalogue(query, ItemKind::prop, rowLimit);
    benchmark::DoNotOptimize(rows.data());
    state.counters["rows"] = static_cast<double>(rows.size());
  }
  state.counters["entries"] = static_cast<double>(qor::catalogue().size());
}
BENCHMARK(searchCatalogue)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
