// Cost of a post on the global typed bus to ten listeners, and the heap
// allocations each post makes (none are wanted: posts happen every beat).

#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "framework/core/IEvent.h"
#include "framework/core/StaticBus.h"

namespace {

struct EventBenchBeat : Korvel::Framework::IEvent {
    int beat = 0;
};

class BeatListener {
public:
    void StaticBus_Beat(EventBenchBeat* e) { _sum += e->beat; }
    long sum() const { return _sum; }

private:
    long _sum = 0;
};

using Bus = Korvel::Framework::StaticBus<EventBenchBeat>;
using Handler = Korvel::Framework::Listener<EventBenchBeat*>;

void BM_StaticBusPostTo10Listeners(benchmark::State& state) {
    std::vector<BeatListener> listeners(10);
    for (auto& l : listeners) Bus::Subscribe(Handler::Bind(&l, &BeatListener::StaticBus_Beat));
    EventBenchBeat event;
    Bus::Post(&event);  // settle any first-use work

    size_t before = Bench::AllocationCount();
    long posts = 0;
    for (auto _ : state) {
        event.beat = static_cast<int>(posts & 7);
        Bus::Post(&event);
        ++posts;
    }
    state.counters["allocs_per_post"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(posts));
    benchmark::DoNotOptimize(listeners.front().sum());
    for (auto& l : listeners) Bus::Unsubscribe(Handler::Bind(&l, &BeatListener::StaticBus_Beat));
}
BENCHMARK(BM_StaticBusPostTo10Listeners);

}  // namespace
