/*
 * Tests the seeded random generator, whose state is shared by all its static calls: InitState sets
 * it, and the draws that follow advance it. Each test therefore seeds first, which makes even the
 * statistical checks repeat exactly. Integer ranges leave out their maximum, while float ranges
 * and value() may return it.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

using Engine::Random;

namespace {

// Mixes the three kinds of draw, so a difference in how any of them advances the state shows in
// the later values. A double holds every int and float exactly, so comparing the lists loses
// nothing.
std::vector<double> Draws(uint32_t seed) {
    Random::InitState(seed);
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(Random::Range(-1000, 1000));
        out.push_back(Random::Range(-5.0f, 5.0f));
        out.push_back(Random::value());
    }
    return out;
}

}  // namespace

TEST(RandomTest, ASeedReplaysTheSameSequence) {
    EXPECT_EQ(Draws(42), Draws(42));
    EXPECT_NE(Draws(42), Draws(43));
    Random::InitState(7);
    EXPECT_EQ(Random::seed(), 7u);
}

// Saved replays and seeded levels rely on these exact numbers on every build;
// if they change, so does every recorded seed's outcome.
TEST(RandomTest, SequenceForASeedIsPinned) {
    Random::InitState(0);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(Random::Range(0, 1000));
    Random::InitState(123456789);
    float f = Random::Range(10.0f, 20.0f);

    // Seeding again after the float draw must wipe out all earlier state, or the second list would
    // differ from the first.
    Random::InitState(0);
    std::vector<int> again;
    for (int i = 0; i < 6; ++i) again.push_back(Random::Range(0, 1000));
    EXPECT_EQ(ints, again);
    EXPECT_EQ(ints, (std::vector<int> {805, 861, 834, 325, 962, 774}));
    EXPECT_EQ(f, 12.6985435f);
}

TEST(RandomTest, IntRangeExcludesMaxAndReachesEveryValue) {
    struct Case {
        int min, max;
    };
    for (Case c : {Case {0, 1}, Case {-3, 3}, Case {10, 17}, Case {INT_MAX - 2, INT_MAX}, Case {INT_MIN, INT_MIN + 3}}) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
        Random::InitState(99);
        std::map<int, int> seen;
        // With at most 7 possible values, 2000 draws leave practically no chance of missing one,
        // so the count of distinct values must equal max - min, such as 6 for [-3, 3).
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++seen[v];
        }
        EXPECT_EQ(static_cast<int64_t>(seen.size()), static_cast<int64_t>(c.max) - c.min);
    }
}

TEST(RandomTest, IntRangeCoversTheWholeIntSpan) {
    Random::InitState(5);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The width of this range, 2^32 - 1, does not fit in an int. Values beyond 2^30 on both
        // sides show that the draws spread over the span.
        int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < -(1 << 30);
        positive |= v > (1 << 30);
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, EmptyOrReversedRangeGivesMin) {
    Random::InitState(1);
    EXPECT_EQ(Random::Range(5, 5), 5);
    // The first argument comes back even when it is the larger one.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, FloatRangeStaysInsideAndIsEven) {
    Random::InitState(2024);
    const int draws = 40000;
    int buckets[10] = {};
    double sum = 0;
    for (int i = 0; i < draws; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        // A draw of exactly 1.0 gives index 10, which min folds into the last bucket.
        ++buckets[std::min(9, static_cast<int>(v * 10))];

        float w = Random::Range(-3.0f, -1.0f);
        ASSERT_GE(w, -3.0f);
        ASSERT_LE(w, -1.0f);
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
    // Each bucket expects 4000 draws, give or take 800.
    for (int count : buckets) EXPECT_NEAR(count, draws / 10, draws / 50);
}

TEST(RandomTest, FloatRangeSpanningAllFloatsStaysFinite) {
    Random::InitState(3);
    const float big = std::numeric_limits<float>::max();
    for (int i = 0; i < 1000; ++i) {
        // max - min overflows to infinity in float arithmetic, so the result must not be built
        // from that difference as a float.
        float v = Random::Range(-big, big);
        ASSERT_TRUE(std::isfinite(v));
    }
}

// Found by searching seeds: their first float draw is the lowest and the
// highest of the 2^24 + 1 steps, which must land exactly on min and max.
TEST(RandomTest, FloatRangeReachesBothEndsExactly) {
    constexpr uint32_t FIRST_DRAW_IS_LOWEST = 7310476;
    constexpr uint32_t FIRST_DRAW_IS_HIGHEST = 4510158;

    Random::InitState(FIRST_DRAW_IS_LOWEST);
    EXPECT_EQ(Random::value(), 0.0f);
    // value() used up the first draw, so the seed is set again to give Range the same one.
    Random::InitState(FIRST_DRAW_IS_LOWEST);
    EXPECT_EQ(Random::Range(-0.3f, 0.7f), -0.3f);

    Random::InitState(FIRST_DRAW_IS_HIGHEST);
    EXPECT_EQ(Random::value(), 1.0f);
    Random::InitState(FIRST_DRAW_IS_HIGHEST);
    EXPECT_EQ(Random::Range(-0.3f, 0.7f), 0.7f);
}
