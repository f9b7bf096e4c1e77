// Frame cost of the engine loop and instantiation cost of a template, with the
// heap allocations each makes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AllocationCounter.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/ColorRect.h"
#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Changes its transform on every frame, so none of the objects in the frame benchmarks is idle.
class Spinner : public Component {
    ENGINE_COMPONENT(Bench.Spinner)

protected:
    void OnFrame() override { transform()->SetLocalEulerAngles({0, 0, angle += 1.0f}); }

private:
    float angle = 0;
};

void BM_Frame1000Objects(benchmark::State& state) {
    // The library may call this function several times with different iteration counts, so each
    // call starts from an empty world and leaves an empty one behind.
    World::instance().Reset();
    TimeControl::Reset();
    // A fixed step of 1/60 s keeps the game time per frame the same however fast the loop runs.
    TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
    for (int i = 0; i < 1000; ++i) SceneObject::Create("Spinner")->AddComponent<Spinner>();
    // Settle: first-frame hooks and any one-off growth happen here.
    for (int i = 0; i < 3; ++i) World::instance().Step();

    // Read after the objects exist and have settled, so that creating them does not count towards
    // the frames.
    size_t before = Bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        World::instance().Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(frames));
    World::instance().Reset();
}
BENCHMARK(BM_Frame1000Objects)->Unit(benchmark::kMicrosecond);

// A template of 50 objects: a root with 7 children of 6 grandchildren each, every
// object with a rectangle and the last ones pointing back at the root.
std::string FiftyObjectTemplate() {
    std::string children;
    // Built from the inside out: 1 root + 7 children + 7 * 6 grandchildren = 50 objects. Changing
    // either loop bound changes the number that the benchmark's name promises.
    for (int c = 0; c < 7; ++c) {
        std::string grand;
        for (int g = 0; g < 6; ++g)
            grand += std::string(g ? "," : "") + R"({"name": "G", "position": [0.1, 0.2, 0],
                "components": [{"type": "Engine.ColorRect", "fields": {"size": [0.2, 0.2], "color": "#ff0000ff"}}]})";
        children += std::string(c ? "," : "") + R"({"name": "C", "position": [1, 0, 0], "rotation": [0, 0, 15],
            "components": [{"type": "Engine.ColorRect", "fields": {"size": [0.5, 0.5]}}], "children": [)" + grand + "]}";
    }
    return R"({"template": {"name": "Fifty", "id": "root",
        "components": [{"type": "Engine.ColorRect", "fields": {"size": [1, 1]}}], "children": [)" + children + "]}}";
}

// Writes a small content folder to the temporary directory and loads the template from it once.
// Only the copying is timed; writing and loading lie outside the loop.
void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "engine-bench-content";
    fs::create_directories(root / "templates");
    // Each unnamed stream closes at the end of its statement, so the files are complete before the
    // content is read.
    std::ofstream(root / "build.json") << R"({"scenes": []})";
    std::ofstream(root / "templates" / "Fifty.json") << FiftyObjectTemplate();
    World::instance().Reset();
    // The name must match the "type" text in the template's JSON.
    ComponentRegistry::Register<ColorRect>("Engine.ColorRect");
    Content::Initialise(root);
    const ObjectTemplate* t = Resources::LoadAsset<ObjectTemplate>("templates/Fifty");
    if (!t) {
        state.SkipWithError("template did not load");
        return;
    }
    SceneObject* parent = SceneObject::Create("Parent");
    size_t before = Bench::AllocationCount();
    long copies = 0;
    for (auto _ : state) {
        SceneObject* copy = Instantiate(t, parent);
        benchmark::DoNotOptimize(copy);
        ++copies;
        // After every 64 copies, 3,200 objects, the parent is emptied with the clock stopped, so
        // it does not grow without limit and teardown is not timed. The allocation counter is not
        // paused: whatever teardown allocates is part of allocs_per_copy.
        if (copies % 64 == 0) {
            state.PauseTiming();
            World::instance().CarryOutDestruction();
            // Going from the last child to the first keeps the remaining indices valid as children
            // go. The test happens before the decrement, so the unsigned index never enters the
            // body below 0.
            for (size_t i = parent->childCount(); i-- > 0;) DestroyImmediate(parent->GetChild(i));
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_copy"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(copies));
    // The copies go first, then the template they were made from, then the files on disk.
    World::instance().Reset();
    Resources::UnloadAll();
    fs::remove_all(root);
}
BENCHMARK(BM_Instantiate50ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The whole frame loop as the program runs it headless: input, passes, drawing
// 1,000 rectangles with the software renderer, presenting.
void BM_AppFrameHeadless1000Drawn(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "engine-bench-app";
    fs::create_directories(root / "scenes");
    std::ofstream(root / "build.json") << R"({"scenes": ["Bench"]})";
    std::string objects = R"({"name": "Camera", "components": [{"type": "Engine.Camera"}]})";
    // Lays out 40 columns by 25 rows, 0.4 apart: i = 41 lands at x = -7.6, y = -4.6. Rectangles
    // 0.3 wide leave gaps of 0.1 before they turn. The camera is already in the list, so each
    // entry can begin with a comma.
    for (int i = 0; i < 1000; ++i)
        objects += R"(,{"name": "R", "position": [)" + std::to_string((i % 40) * 0.4 - 8) + "," +
                   std::to_string((i / 40) * 0.4 - 5) +
                   R"(, 0], "components": [{"type": "Engine.ColorRect", "fields": {"size": [0.3, 0.3]}},
                   {"type": "Bench.Spinner"}]})";
    // The file name has to match the "Bench" entry in build.json.
    std::ofstream(root / "scenes" / "Bench.json") << R"({"objects": [)" + objects + "]}";
    World::instance().Reset();
    ComponentRegistry::Register<ColorRect>("Engine.ColorRect");
    ComponentRegistry::Register<Camera>("Engine.Camera");
    ComponentRegistry::Register<Spinner>();

    RunOptions options;
    options.headless = true;
    options.contentDir = root.string();
    // Lies inside the bench folder, so the final remove_all clears it too.
    options.dataDir = (root / "data").string();
    App app(options);
    app.Start();
    // Three frames run untimed, which keeps their one-off work out of both the time and the
    // allocation count.
    for (int i = 0; i < 3; ++i) app.Frame();
    size_t before = Bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        app.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(frames));
    // The app stops before its content and data folders are deleted.
    app.Shutdown();
    World::instance().Reset();
    fs::remove_all(root);
}
BENCHMARK(BM_AppFrameHeadless1000Drawn)->Unit(benchmark::kMicrosecond);

}  // namespace
