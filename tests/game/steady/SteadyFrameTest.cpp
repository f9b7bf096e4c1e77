// Steady play allocates nothing: the gameplay stage with seven performers
// dancing, drawn headless on the software renderer the way the game draws it,
// makes no heap allocation in a frame once a few beats have been drawn,
// whether the frames divide the beat evenly or drift against it (the dance
// then never draws the same sizes twice).

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/Backend.h"
#include "engine/DebugDraw.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "game_stage.h"

namespace Engine {
void DrawWorld(DrawContext& context);
}

namespace {

using GameBench::Stage;

void DrawFrame(Engine::Backend& backend) {
    Engine::DrawContext& context = backend.BeginDraw(Engine::Color::Black());
    Engine::DrawWorld(context);
    Engine::DrawCanvases(context);
    Engine::DebugDraw::Render(context);
    Engine::DrawOverlayPasses(context);
    backend.Present();
}

TEST(SteadyFrameTest, TheCounterSeesHeapAllocations) {
    const size_t before = Bench::AllocationCount();
    auto* kept = new std::vector<int>(100);
    const size_t after = Bench::AllocationCount();
    delete kept;
    EXPECT_GE(after - before, 2u);  // the vector and its elements
}

struct Case {
    const char* name;
    int w, h;
    float frameSeconds;
    float jitter;  // frames last frameSeconds times 1 ± up to this
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SteadyStageTest : public ::testing::TestWithParam<Case> {};

TEST_P(SteadyStageTest, SevenDancingPerformersAllocateNothingPerFrame) {
    const Case& c = GetParam();
    Stage stage(Stage::Source::PreferGameScene, Stage::Player::Returning);
    ASSERT_TRUE(stage.ok()) << stage.error();
    std::unique_ptr<Engine::Backend> backend = Engine::Backend::CreateHeadless(c.w, c.h);
    Engine::Screen::SetSize(c.w, c.h);
    Engine::TimeControl::UseVirtualClock(true, c.frameSeconds);
    Engine::TimeControl::SetVirtualFrameJitter(c.jitter, 7);
    ASSERT_TRUE(stage.RunBeats(2));
    ASSERT_EQ(stage.playingPerformers(), Stage::PERFORMERS) << stage.description();

    // Three beats drawn: what is made once (uploads, the composed layer, the
    // copies the dance draws from) is made here, and counted, so the counter
    // is known to see the drawing's allocations.
    const size_t warmUpStart = Bench::AllocationCount();
    const int beatFrames = static_cast<int>(1.0f / c.frameSeconds) + 1;
    for (int i = 0; i < 3 * beatFrames; ++i) {
        stage.Frame();
        DrawFrame(*backend);
    }
    EXPECT_GT(Bench::AllocationCount() - warmUpStart, 0u);

    // Two more beats: none.
    std::vector<int> allocatingFrames;
    allocatingFrames.reserve(static_cast<size_t>(2 * beatFrames));
    for (int i = 0; i < 2 * beatFrames; ++i) {
        const size_t before = Bench::AllocationCount();
        stage.Frame();
        DrawFrame(*backend);
        if (Bench::AllocationCount() != before) allocatingFrames.push_back(i);
    }
    std::string frames;
    for (int i : allocatingFrames) frames += " " + std::to_string(i);
    EXPECT_TRUE(allocatingFrames.empty()) << allocatingFrames.size() << " frames allocated:" << frames << " ("
                                          << stage.description() << ")";
}

INSTANTIATE_TEST_SUITE_P(Stage, SteadyStageTest,
                         ::testing::Values(Case{"p720_60fps", 1280, 720, 1.0f / 60, 0},
                                           Case{"p1080_60fps", 1920, 1080, 1.0f / 60, 0},
                                           // Uneven frames, as a real clock gives them.
                                           Case{"p720_uneven", 1280, 720, 1.0f / 60, 0.4f}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
