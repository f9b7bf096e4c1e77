// Cost of saving and loading a data block that holds 1,000 map entries (the
// size of a generous item lock list), with and without the file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "engine/DataFolder.h"
#include "framework/core/KDataBlock.h"
#include "framework/core/KValue.h"

namespace {

using namespace Korvel::Framework;

// Builds one block of 1,000 entries and times four operations on it: encoding to a string,
// decoding from one, saving to a file and loading it back. The first two work in memory and also
// report heap allocations per pass. The last two go through KDataHelper, and each holds a
// ScratchFolder that redirects the data folder while it runs. In all four the block is filled
// before the timed loop.
struct LockEntry {
    bool isAds = false;
    void BindFields(ObjectGraphVisitor& v) { v.Field("isAds", isAds); }
};

class BenchLocksBlock : public KDataBlock<BenchLocksBlock> {
public:
    static constexpr const char* TYPE_NAME = "Bench.LocksBlock";

    std::map<std::string, LockEntry> _datas;
    std::unique_ptr<KValue<int>> _versionLocal = std::make_unique<KValue<int>>(12);
    // A fixed value instead of the current time keeps the encoded content the same from run to
    // run.
    DateTime _lastTimeClaimReward = DateTime(std::chrono::seconds(1'718'000'000));

    void BindFields(ObjectGraphVisitor& v) {
        v.Field("_datas", _datas);
        v.Field("_versionLocal", _versionLocal);
        v.Field("_lastTimeClaimReward", _lastTimeClaimReward);
    }

    // The keys run from skin_0 to skin_999 with no duplicates, so the map holds exactly 1000
    // entries, the size the load benchmark checks for. isAds is true for every third index (0, 3,
    // ... 999), 334 in all.
    static std::unique_ptr<BenchLocksBlock> Filled() {
        auto block = std::make_unique<BenchLocksBlock>();
        for (int i = 0; i < 1000; ++i) block->_datas["skin_" + std::to_string(i)].isAds = i % 3 == 0;
        return block;
    }
};

// Block files go to a scratch folder for the benchmark's lifetime.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp writes the chosen name over the XXXXXX, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/framework-data-bench-XXXXXX";
        if (::mkdtemp(pattern)) _path = pattern;
        Engine::DataFolder::SetOverride(_path);
    }
    ~ScratchFolder() {
        Engine::DataFolder::SetOverride("");
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }

private:
    std::string _path;
};

// Call it after the loop, when the iteration count is final; before must be read after the setup,
// or the setup's allocations are counted too.
void ReportAllocations(benchmark::State& state, size_t before) {
    state.counters["allocs_per_op"] = benchmark::Counter(
        static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_DataBlockEncode1000Entries(benchmark::State& state) {
    auto block = BenchLocksBlock::Filled();
    size_t before = Bench::AllocationCount();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string encoded = WriteObjectGraph(*block);
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded);
    }
    ReportAllocations(state, before);
    state.counters["file_bytes"] = benchmark::Counter(static_cast<double>(bytes));
}
BENCHMARK(BM_DataBlockEncode1000Entries)->Unit(benchmark::kMicrosecond);

void BM_DataBlockDecode1000Entries(benchmark::State& state) {
    auto block = BenchLocksBlock::Filled();
    std::string encoded = WriteObjectGraph(*block);
    size_t before = Bench::AllocationCount();
    for (auto _ : state) {
        // A new block each pass, so its construction and destruction are part of the measured time
        // and allocations.
        BenchLocksBlock loaded;
        ReadObjectGraph(encoded, loaded);
        benchmark::DoNotOptimize(loaded._datas);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_DataBlockDecode1000Entries)->Unit(benchmark::kMicrosecond);

// The whole save: encoding, then the atomic replacement of the file (written
// aside, flushed to disk, renamed over the old one).
void BM_DataBlockSave1000Entries(benchmark::State& state) {
    // Declared before the block and the loop, so the redirect is in place for every save.
    ScratchFolder folder;
    auto block = BenchLocksBlock::Filled();
    for (auto _ : state) KDataHelper::Save(*block, BenchLocksBlock::TYPE_NAME);
}
BENCHMARK(BM_DataBlockSave1000Entries)->Unit(benchmark::kMicrosecond);

void BM_DataBlockLoad1000Entries(benchmark::State& state) {
    ScratchFolder folder;
    auto block = BenchLocksBlock::Filled();
    // One untimed save gives the loop a file to read.
    KDataHelper::Save(*block, BenchLocksBlock::TYPE_NAME);
    for (auto _ : state) {
        auto loaded = KDataHelper::Load<BenchLocksBlock>(BenchLocksBlock::TYPE_NAME);
        if (!loaded || loaded->_datas.size() != 1000) state.SkipWithError("the block did not load");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_DataBlockLoad1000Entries)->Unit(benchmark::kMicrosecond);

}  // namespace
