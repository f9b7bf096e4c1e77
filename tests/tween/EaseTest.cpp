// Easing curves at the points callers see: both ends, the middle, the overshoot.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tween/Ease.h"

using Tween::Ease;

namespace {

struct EaseCase {
    Ease ease;
    // The expected value at t = 0.5. It may lie above 1, as OutBack is already past its end by
    // then.
    float atHalf;
};

class EaseAtKeyPoints : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseAtKeyPoints, ExactEndsAndKnownMiddle) {
    const EaseCase c = GetParam();
    // The ends are compared exactly, not nearly, so that a finished tween rests on its end value
    // without a rounding error.
    EXPECT_EQ(Tween::Evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(Tween::Evaluate(c.ease, 1.0f), 1.0f);
    EXPECT_NEAR(Tween::Evaluate(c.ease, 0.5f), c.atHalf, 1e-4f);
    // Outside [0, 1] the progress is clamped, so a late frame cannot overshoot an end.
    EXPECT_EQ(Tween::Evaluate(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(Tween::Evaluate(c.ease, 1.5f), 1.0f);
}

// The quadratic and cubic values follow from powers of a half: InCubic gives 0.5^3 = 0.125 and
// OutCubic 1 - 0.125 = 0.875. The InOut curves are symmetric about their middle and so pass
// through 0.5.
INSTANTIATE_TEST_SUITE_P(Curves, EaseAtKeyPoints,
                         ::testing::Values(EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::InQuad, 0.25f},
                                           EaseCase{Ease::OutQuad, 0.75f}, EaseCase{Ease::InOutQuad, 0.5f},
                                           EaseCase{Ease::InCubic, 0.125f}, EaseCase{Ease::OutCubic, 0.875f},
                                           EaseCase{Ease::InOutCubic, 0.5f}, EaseCase{Ease::InOutSine, 0.5f},
                                           EaseCase{Ease::OutBack, 1.0876975f}, EaseCase{Ease::InOutBack, 0.5f}));

TEST(Ease, OutBackOvershootsByAboutTenPercentThenSettles) {
    float peak = 0;
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, Tween::Evaluate(Ease::OutBack, i / 1000.0f));
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    EXPECT_LT(Tween::Evaluate(Ease::InBack, 0.3f), 0.0f);
}

// Turning an In curve by half a turn gives its Out curve: in(t) = 1 - out(1 - t). For InQuad at
// 0.3 that is 0.09 = 1 - 0.91.
TEST(Ease, InAndOutAreMirrorImages) {
    for (auto [in, out] : {std::pair{Ease::InQuad, Ease::OutQuad}, std::pair{Ease::InCubic, Ease::OutCubic},
                           std::pair{Ease::InBack, Ease::OutBack}, std::pair{Ease::InSine, Ease::OutSine}})
        for (float t : {0.1f, 0.3f, 0.7f})
            EXPECT_NEAR(Tween::Evaluate(in, t), 1 - Tween::Evaluate(out, 1 - t), 1e-5f) << static_cast<int>(in);
}

}  // namespace
