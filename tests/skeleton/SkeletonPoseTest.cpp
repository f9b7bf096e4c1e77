// Pose evaluation without drawing: bone world maps down a hierarchy, keyframe
// sampling at and between keys, tracks that loop, hold and complete, and skins
// resolving slot attachments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skeleton/Animation.h"
#include "skeleton/Pose.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonInstance.h"

using namespace Skeleton;
using Engine::Vec2;

namespace {

// The parent is an index into the same bones vector, with -1 for a root. Rotation is in degrees,
// and the defaults of 0 and (1, 1) leave a bone that only moves, so a case spells out just what it
// tests.
BoneData Bone(std::string name, int parent, Vec2 position, float rotation = 0, Vec2 scale = {1, 1}) {
    return {std::move(name), parent, position, rotation, scale};
}

// ---- world maps ----------------------------------------------------------------------

struct ChainCase {
    const char* name;
    // Parent indices refer to positions in this vector. It must not be empty, because the test
    // reads the world map of the last entry.
    std::vector<BoneData> bones;
    Vec2 point;     // in the last bone's space
    Vec2 expected;  // in skeleton space
};

class BoneChainTest : public ::testing::TestWithParam<ChainCase> {};

// No animation is applied, so the world maps come from the authored local poses alone.
// SetToAuthored has to run first, since UpdateWorld builds its maps from the local poses that call
// fills in.
TEST_P(BoneChainTest, LastBoneMapsItsPointIntoSkeletonSpace) {
    const ChainCase& c = GetParam();
    SkeletonData data;
    data.bones = c.bones;
    Pose pose;
    pose.SetToAuthored(data);
    pose.UpdateWorld(data);
    const Vec2 p = pose.world.back().Apply(c.point);
    EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
}

// Each bone scales, then turns, then moves a point before handing it to its parent. In
// ThreeLevelsCompose the leaf's origin is (1, 0) in mid, which turns it to (0, 1) and moves it to
// (1, 1); root turns that to (-1, 1) and moves it to (0, 1). In the last case, going through bone
// "a" by mistake would give (4, 6) instead of (-1, 1), so the parent index has to be followed, not
// the list order.
INSTANTIATE_TEST_SUITE_P(
    Bones, BoneChainTest,
    ::testing::Values(
        ChainCase{"RootMoves", {Bone("root", -1, {2, 3})}, {1, 0}, {3, 3}},
        ChainCase{"ParentTurnCarriesChild", {Bone("root", -1, {0, 0}, 90), Bone("arm", 0, {1, 0})}, {1, 0}, {0, 2}},
        ChainCase{"ParentScaleAppliesAfterChildTurn",
                  {Bone("root", -1, {0, 0}, 0, {2, 2}), Bone("arm", 0, {1, 0}, 90)}, {1, 0}, {2, 2}},
        // A turned child under an unevenly scaled parent is sheared: its y axis doubles, its x axis does not.
        ChainCase{"UnevenParentScaleShearsTurnedChild",
                  {Bone("root", -1, {0, 0}, 0, {2, 1}), Bone("arm", 0, {0, 0}, 90)}, {0, 1}, {-2, 0}},
        ChainCase{"UnevenParentScaleShearsTurnedChildOtherAxis",
                  {Bone("root", -1, {0, 0}, 0, {2, 1}), Bone("arm", 0, {0, 0}, 90)}, {1, 0}, {0, 1}},
        ChainCase{"ThreeLevelsCompose",
                  {Bone("root", -1, {1, 0}, 90), Bone("mid", 0, {1, 0}, 90), Bone("leaf", 1, {1, 0})}, {0, 0}, {0, 1}},
        ChainCase{"MirroredParent", {Bone("root", -1, {0, 0}, 0, {-1, 1}), Bone("arm", 0, {1, 0})}, {0, 0}, {-1, 0}},
        ChainCase{"ParentIsNotThePreviousBone",
                  {Bone("root", -1, {0, 0}), Bone("a", 0, {5, 5}), Bone("b", 0, {0, 1}, 180)}, {1, 0}, {-1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sampling --------------------------------------------------------------------------

// A bone authored at (1, 0), 10 degrees, scale (2, 2), and an animation of 2 s
// whose rotation steps from its second key, and whose translation starts late.
struct Rig {
    SkeletonData data;
    Rig() {
        data.bones = {Bone("root", -1, {1, 0}, 10, {2, 2})};
        Animation a;
        a.name = "wave";
        a.duration = 2;
        BoneTimelines t;
        t.bone = 0;
        // A key's curve governs the stretch from that key to the next one. At 0.25 s the linear
        // first stretch gives 22.5, plus the authored 10 makes 32.5. From 1 s the value stays at
        // 90 until the key at 1.5 s replaces it with 45, with no blend between them.
        t.rotation = {{0, 0, Curve::Linear}, {1, 90, Curve::Stepped}, {1.5f, 45, Curve::Linear}};
        // Before 0.5 s the first key's value applies, here a zero offset. At 1.25 s the track is
        // three quarters of the way to (2, 4), so (1.5, 3) is added to the authored (1, 0), giving
        // (2.5, 3).
        t.translation = {{0.5f, {0, 0}, Curve::Linear}, {1.5f, {2, 4}, Curve::Linear}};
        // Scale keys multiply the authored scale, unlike rotation and translation, which add to
        // it. At 2 s the x scale is 2 * 3 = 6, where adding would give 5.
        t.scale = {{0, {1, 1}, Curve::Linear}, {2, {3, 1}, Curve::Linear}};
        a.bones.push_back(t);
        data.animations.push_back(a);
    }
};

struct SampleCase {
    float time;
    // The whole local pose, in the order position, rotation, scale, with the authored values
    // already included.
    BonePose expected;
};

class SampleTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleTest, PoseAtTimeIsAuthoredPlusKeys) {
    const SampleCase& c = GetParam();
    Rig rig;
    Pose pose;
    pose.SetToAuthored(rig.data);
    // Only local poses are compared here, so UpdateWorld is not needed.
    pose.Apply(rig.data, rig.data.animations[0], c.time);
    const BonePose& p = pose.local[0];
    EXPECT_FLOAT_EQ(p.rotation, c.expected.rotation) << "at " << c.time;
    EXPECT_FLOAT_EQ(p.position.x, c.expected.position.x) << "at " << c.time;
    EXPECT_FLOAT_EQ(p.position.y, c.expected.position.y) << "at " << c.time;
    EXPECT_FLOAT_EQ(p.scale.x, c.expected.scale.x) << "at " << c.time;
    EXPECT_FLOAT_EQ(p.scale.y, c.expected.scale.y) << "at " << c.time;
    // Applying again changes nothing: keys add to the authored pose, not to the last result.
    pose.Apply(rig.data, rig.data.animations[0], c.time);
    EXPECT_EQ(pose.local[0], p);
}

INSTANTIATE_TEST_SUITE_P(Keys, SampleTest,
                         ::testing::Values(SampleCase{0, {{1, 0}, 10, {2, 2}}},
                                           SampleCase{0.25f, {{1, 0}, 32.5f, {2.5f, 2}}},  // before the first translation key
                                           SampleCase{0.5f, {{1, 0}, 55, {3, 2}}},
                                           SampleCase{1, {{2, 2}, 100, {4, 2}}},
                                           SampleCase{1.25f, {{2.5f, 3}, 100, {4.5f, 2}}},  // stepped: holds 90
                                           SampleCase{1.5f, {{3, 4}, 55, {5, 2}}},
                                           SampleCase{2, {{3, 4}, 55, {6, 2}}},
                                           SampleCase{7, {{3, 4}, 55, {6, 2}}}));  // past the last keys

// Looping takes the remainder: 4.75 s of 2 s is 0.75, and exactly 2 s is already back at 0.
// Without looping the same 2 s stays at 2, which keeps the last pose reachable. A zero duration
// gives 0 instead of dividing by it, and a negative elapsed time gives 0 and does not wrap to the
// end.
TEST(AnimationTimeTest, WrapsWhenLoopingAndHoldsOtherwise) {
    struct Case {
        float elapsed, duration;
        bool loop;
        float expected;
    };
    const Case cases[] = {{0.5f, 2, true, 0.5f}, {2, 2, true, 0}, {2.5f, 2, true, 0.5f}, {4.75f, 2, true, 0.75f},
                          {0.5f, 2, false, 0.5f}, {2, 2, false, 2}, {9, 2, false, 2}, {3, 0, true, 0},
                          {-1, 2, true, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AnimationTime(c.elapsed, c.duration, c.loop), c.expected)
            << c.elapsed << " s of " << c.duration << (c.loop ? " looping" : " once");
}

// ---- tracks ----------------------------------------------------------------------------

TEST(TrackTest, LoopingAnimationWrapsAndNeverCompletes) {
    Rig rig;
    SkeletonInstance skeleton(rig.data);
    const TrackEntry* entry = skeleton.SetAnimation(0, "wave", true);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->duration(), 2);
    EXPECT_TRUE(entry->loop());
    // Five steps make 2.5 s. The entry's time keeps counting past the duration, while
    // animationTime is that count wrapped to 0.5, which is what the pose is sampled at: 45 from
    // the keys plus 10 authored.
    for (int i = 0; i < 5; ++i) skeleton.Update(0.5f);
    EXPECT_FLOAT_EQ(entry->time(), 2.5f);
    EXPECT_FLOAT_EQ(entry->animationTime(), 0.5f);
    EXPECT_FLOAT_EQ(skeleton.pose().local[0].rotation, 55);  // the pose at 0.5 s
    EXPECT_FALSE(entry->isComplete());
    EXPECT_EQ(entry->completedLoops(), 1);
}

TEST(TrackTest, OnceHoldsTheLastPoseAndReportsCompletion) {
    Rig rig;
    SkeletonInstance skeleton(rig.data);
    const TrackEntry* entry = skeleton.SetAnimation(0, "wave", false);
    ASSERT_NE(entry, nullptr);
    skeleton.Update(1.5f);
    EXPECT_FALSE(entry->isComplete());
    // The steps add up to exactly the 2 s duration, and reaching it is enough to complete; time
    // need not pass it.
    skeleton.Update(0.5f);
    EXPECT_TRUE(entry->isComplete());
    skeleton.Update(3);
    EXPECT_TRUE(entry->isComplete());
    EXPECT_FLOAT_EQ(entry->animationTime(), 2);
    EXPECT_FLOAT_EQ(skeleton.pose().local[0].scale.x, 6);  // the last keys
    EXPECT_FLOAT_EQ(skeleton.pose().local[0].position.y, 4);
    // The world map follows the local pose.
    EXPECT_FLOAT_EQ(skeleton.pose().world[0].x, 3);
    // The only bone is a root, so the origin of its world map equals its local position.
    EXPECT_FLOAT_EQ(skeleton.pose().world[0].y, 4);
}

TEST(TrackTest, SettingAgainRestartsAndUnknownNamesChangeNothing) {
    Rig rig;
    SkeletonInstance skeleton(rig.data);
    const TrackEntry* entry = skeleton.SetAnimation(0, "wave", false);
    skeleton.Update(1);
    EXPECT_EQ(skeleton.SetAnimation(0, "missing", true), nullptr);
    // TRACK_COUNT is one past the last valid track. This and the other refused calls return null
    // and leave track 0 running, as its unchanged entry and time show.
    EXPECT_EQ(skeleton.SetAnimation(SkeletonInstance::TRACK_COUNT, "wave", true), nullptr);
    EXPECT_EQ(skeleton.SetAnimation(-1, "wave", true), nullptr);
    EXPECT_EQ(skeleton.track(0), entry);
    EXPECT_FLOAT_EQ(entry->time(), 1);

    // Restarting a track reuses its entry, so a pointer obtained earlier sees the new run from
    // time 0.
    EXPECT_EQ(skeleton.SetAnimation(0, "wave", true), entry);
    EXPECT_FLOAT_EQ(entry->time(), 0);
    EXPECT_FLOAT_EQ(skeleton.pose().local[0].rotation, 10);  // posed at once, at the start
    skeleton.ClearTrack(0);
    EXPECT_EQ(skeleton.track(0), nullptr);
    skeleton.Update(1);
    // With no track left, the pose returns to the authored values and does not freeze at the last
    // sampled ones.
    EXPECT_EQ(skeleton.pose().local[0], (BonePose{{1, 0}, 10, {2, 2}}));
}

TEST(TrackTest, LaterTrackOverridesOnlyTheChannelsItKeys) {
    Rig rig;
    Animation turn;
    turn.name = "turn";
    turn.duration = 1;
    // The lists are translation, rotation and scale, so this animation keys rotation alone. Its
    // single key holds -10 at every time.
    turn.bones.push_back({0, {}, {{0, -10, Curve::Linear}}, {}});
    rig.data.animations.push_back(turn);
    SkeletonInstance skeleton(rig.data);
    skeleton.SetAnimation(0, "wave", false);
    skeleton.SetAnimation(1, "turn", true);
    skeleton.Update(1);
    // Track 1 starts from the authored 10 and gives 10 - 10 = 0. Had it added to track 0's result
    // of 100, this would be 90.
    EXPECT_FLOAT_EQ(skeleton.pose().local[0].rotation, 0);       // track 1
    EXPECT_FLOAT_EQ(skeleton.pose().local[0].position.x, 2);     // track 0
    skeleton.ClearTrack(1);
    // Clearing a track poses the skeleton again at once, without waiting for an Update, so track
    // 0's 90 + 10 shows through.
    EXPECT_FLOAT_EQ(skeleton.pose().local[0].rotation, 100);
}

// ---- skins -----------------------------------------------------------------------------

TEST(SkinTest, SkinThenDefaultSkinThenSlotDecideTheAttachment) {
    SkeletonData data;
    data.bones = {Bone("root", -1, {0, 0})};
    for (const char* name : {"plain", "cap", "red", "blue"}) {
        AttachmentData a;
        a.name = name;
        data.attachments.push_back(a);
    }
    // A slot names its bone and then its own attachment by index, with -1 for none. Body and badge
    // fall back to "plain", while hat has nothing of its own to show.
    data.slots = {{"body", 0, 0, {}}, {"hat", 0, -1, {}}, {"badge", 0, 0, {}}};
    // default: hat shows a cap; red: body red, hat hidden; blue: body blue only.
    data.skins = {{"default", {SkinData::UNSET, 1, SkinData::UNSET}},
                  {"red", {2, SkinData::HIDDEN, SkinData::UNSET}},
                  {"blue", {3, SkinData::UNSET, SkinData::UNSET}}};

    // Lists what each slot shows, in slot order, with "-" for an empty slot.
    auto shown = [](const SkeletonInstance& s) {
        std::vector<std::string> names;
        for (size_t i = 0; i < s.data().slots.size(); ++i) {
            const AttachmentData* a = s.slotAttachment(i);
            names.push_back(a ? a->name : "-");
        }
        return names;
    };
    SkeletonInstance skeleton(data);
    EXPECT_EQ(skeleton.skinName(), "default");
    EXPECT_EQ(shown(skeleton), (std::vector<std::string>{"plain", "cap", "plain"}));
    EXPECT_TRUE(skeleton.SetSkin("red"));
    // HIDDEN ends the lookup, so the default skin's cap does not come back. UNSET passes it on:
    // badge is unset in both skins and ends at the slot's own "plain".
    EXPECT_EQ(shown(skeleton), (std::vector<std::string>{"red", "-", "plain"}));
    EXPECT_TRUE(skeleton.SetSkin("blue"));
    EXPECT_EQ(shown(skeleton), (std::vector<std::string>{"blue", "cap", "plain"}));
    EXPECT_FALSE(skeleton.SetSkin("green"));
    EXPECT_EQ(skeleton.skinName(), "blue");
    EXPECT_EQ(shown(skeleton), (std::vector<std::string>{"blue", "cap", "plain"}));

    SkeletonInstance startedRed(data, "red");
    EXPECT_EQ(shown(startedRed), (std::vector<std::string>{"red", "-", "plain"}));
    // An unknown starting skin is not an error for the constructor; the instance falls back to the
    // default skin.
    SkeletonInstance unknownStart(data, "green");
    EXPECT_EQ(unknownStart.skinName(), "default");
}

// Each case breaks one rule in otherwise valid data. Parents must come before their children,
// indices must exist, a skin needs an entry per slot, and key times must strictly increase: the
// last case fails on two keys both at 1 s.
TEST(SkeletonDataTest, CheckRefusesBrokenRulesInsteadOfReadingOutOfRange) {
    struct Case {
        const char* name;
        void (*breakIt)(SkeletonData&);
    };
    const Case cases[] = {
        {"parent after child", [](SkeletonData& d) { d.bones[0].parent = 1; }},
        {"slot on a missing bone", [](SkeletonData& d) { d.slots[0].bone = 7; }},
        {"slot with a missing attachment", [](SkeletonData& d) { d.slots[0].attachment = 3; }},
        {"skin shorter than the slots", [](SkeletonData& d) { d.skins[0].slotAttachments.clear(); }},
        {"animation on a missing bone", [](SkeletonData& d) { d.animations[0].bones[0].bone = 2; }},
        {"keys out of order",
         [](SkeletonData& d) { d.animations[0].bones[0].rotation = {{1, 0, Curve::Linear}, {1, 5, Curve::Linear}}; }},
    };
    for (const Case& c : cases) {
        // Rebuilt for every case so that one case's damage cannot make the next one throw.
        SkeletonData data;
        data.bones = {Bone("root", -1, {0, 0}), Bone("arm", 0, {1, 0})};
        data.attachments.push_back({});
        data.slots = {{"body", 0, 0, {}}};
        data.skins = {{"default", {SkinData::UNSET}}};
        data.animations = {{"a", 1, {{1, {}, {}, {}}}}};
        // Shows the data is accepted before the break, so the throw that follows can only come
        // from the broken rule.
        EXPECT_NO_THROW(data.Check()) << c.name;
        c.breakIt(data);
        EXPECT_THROW(data.Check(), std::invalid_argument) << c.name;
        // The constructor refuses the same data, so a caller that skips Check still gets no
        // instance from it.
        EXPECT_THROW(SkeletonInstance{data}, std::invalid_argument) << c.name;
    }
}

}  // namespace
