// The conductor: the beat clock and step bar, modes and their looks, the stage
// decoration, end of play, the beat-length fallback and subscription order.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "StageFixture.h"
#include "engine/Component.h"
#include "engine/Time.h"
#include "tween/Tween.h"

namespace {

using namespace StageTesting;

class StageConductorTest : public StageFixture {
protected:
    // Rounds instead of truncating, so that a fill a hair under 3/8 still reads as step 3.
    int Eighths() const { return static_cast<int>(std::lround(fill->fillAmount * 8)); }
    // Name of the animation on track 0, or an empty string when nothing has been set there, which
    // is what the speakers show in Horror.
    static std::string Track(Skeleton::SkeletonUiView* view) {
        const Skeleton::TrackEntry* entry = view->track(0);
        return entry ? entry->name() : std::string();
    }
    float LightAngle() const { return lightCircle->transform()->localEulerAngles().z; }
};

// The bar's value in eighths, frame by frame, as runs of equal values.
using Runs = std::vector<std::pair<int, int>>;

// One beat length with the runs it should give. The frames of laterBeat add up to a whole beat: 60
// at 1 s, 48 at 0.8 s. Those of firstBeat add up to one less, because the frame on which the next
// beat begins belongs to the next list.
struct StepBarCase {
    float beat;
    Runs firstBeat;  // from the frame after the first sound is given
    Runs laterBeat;  // from the frame a beat begins to the last frame before the next
    // GoogleTest finds this by argument lookup and prints the beat in failure messages instead of
    // the raw bytes of the struct.
    friend void PrintTo(const StepBarCase& c, std::ostream* os) { *os << c.beat << " s"; }
};

class StageStepBarTest : public StageConductorTest, public ::testing::WithParamInterface<StepBarCase> {};

// The bar shows the beat as the player hears it, 1,024 samples (1.28 frames)
// after the clock: nothing on the frame after the drop, step 1 from the frame
// that hears the first sample. Each step is an eighth of a beat of heard time:
// 7.5 frames at 1 s (7 and 8 in turn), 6 at 0.8 s, so no step is dropped and
// the bar never falls to 0 between beats. The clock's beat comes round while
// the bar still shows the last step of the beat before.
TEST_P(StageStepBarTest, FillsOneEighthAtATimeAndRestartsWithTheBeat) {
    const StepBarCase c = GetParam();
    UseBeats(c.beat);
    Start(Mode::Normal);
    // Ten frames of play without a sound show that the bar waits for a sound and does not simply
    // follow the clock.
    Frames(10);
    EXPECT_EQ(fill->fillAmount, 0) << "no sound, no steps";
    Equip(0, CharacterType::Black);
    EXPECT_EQ(fill->fillAmount, 0);

    // Lengthens the last run while the value stays the same, otherwise opens a new one: the values
    // 0, 1, 1 become {0, 1}, {1, 2}.
    auto add = [](Runs& runs, int eighths) {
        if (runs.empty() || runs.back().first != eighths) runs.push_back({eighths, 0});
        ++runs.back().second;
    };
    Runs first;
    // Steps before it samples, so the first value is that of the frame after the drop. The frame
    // on which the beat comes ends the loop unsampled and becomes the first sample of the loop
    // below.
    for (Frames(1); !BeatNow(); Frames(1)) {
        add(first, Eighths());
        // Nine runs are expected. Twenty mean that the bar goes round without a beat being seen,
        // and the assertion then ends the loop.
        ASSERT_LT(first.size(), 20u);
    }
    EXPECT_EQ(first, c.firstBeat);
    for (int beat = 0; beat < 3; ++beat) {
        SCOPED_TRACE(beat);
        Runs later;
        // The body must run before the test: on entry BeatNow() still holds for the beat that has
        // just begun, and a plain while loop would stop without a sample.
        do {
            add(later, Eighths());
            Frames(1);
        } while (!BeatNow());
        EXPECT_EQ(later, c.laterBeat);
    }
}

// In laterBeat the run {8, 2} comes first: for two frames the player still hears the end of the
// beat before, so step 8 lasts 6 + 2 = 8 frames at 1 s and 4 + 2 = 6 at 0.8 s. The cases are named
// in whole milliseconds, as a test name can't hold a decimal point.
INSTANTIATE_TEST_SUITE_P(
    Beats, StageStepBarTest,
    ::testing::Values(
        StepBarCase{1.0f,
                    {{0, 1}, {1, 7}, {2, 8}, {3, 7}, {4, 8}, {5, 7}, {6, 8}, {7, 7}, {8, 6}},
                    {{8, 2}, {1, 7}, {2, 8}, {3, 7}, {4, 8}, {5, 7}, {6, 8}, {7, 7}, {8, 6}}},
        StepBarCase{0.8f,
                    {{0, 1}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}, {8, 4}},
                    {{8, 2}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}, {8, 4}}}),
    [](const auto& info) { return std::to_string(std::lround(info.param.beat * 1000)) + "ms"; });

TEST_F(StageConductorTest, RemovingTheLastSoundEmptiesTheBarWhileTheClockRuns) {
    Start(Mode::Normal);
    Equip(0, CharacterType::Black);
    Frames(20);
    performers[0].character->OnUnequip();
    // One frame short of the lag, so the check below sees the last frame on which the removed
    // sound can still be heard.
    Frames(HeardLag() - 1);
    EXPECT_GT(fill->fillAmount, 0) << "the sound is still on its way to the player";
    Frames(1);
    EXPECT_EQ(fill->fillAmount, 0);
    // Taken once the bar is empty. The clock must have moved past this value 30 frames later,
    // although nothing is audible any more.
    const float counted = gm->countTimeBeat();
    Frames(30);
    EXPECT_EQ(fill->fillAmount, 0);
    EXPECT_GT(gm->countTimeBeat(), counted);
    Equip(1, CharacterType::Yellow);
    EXPECT_EQ(gm->countTimeBeat(), 0) << "the next sound restarts the clock";
    // The restart is heard with the same lag as a first sound, so the bar is at step 1 again after
    // HeardLag() frames.
    Frames(HeardLag());
    EXPECT_EQ(Eighths(), 1);
}

// Real time drives the clock: a paused game (time scale 0) keeps its beat.
class StageFirstSoundTest : public StageConductorTest, public ::testing::WithParamInterface<float> {};

TEST_P(StageFirstSoundTest, StartsAtOnceAndLaterSoundsWaitForTheNextBeat) {
    // Set before play starts, so the whole run, the first sound included, goes by at this scale.
    Engine::Time::SetTimeScale(GetParam());
    Start(Mode::Normal);
    Frames(17);  // the clock has never run: nothing to restart from
    EXPECT_FALSE(gm->isPlayBeat());
    Equip(0, CharacterType::Black);
    EXPECT_TRUE(gm->isPlayBeat());
    EXPECT_FALSE(performers[0].character->isWaitingBeat());
    Frames(1);
    EXPECT_EQ(performers[0].character->indexClip(), 1) << "the first sound starts on the next update";
    Frames(HeardLag() - 1);
    EXPECT_EQ(Eighths(), 1) << "once the player hears it";

    // Makes up the frames already spent on the lag: 1 + (HeardLag() - 1) + this count is 21 frames
    // since the first sound, whatever the lag is.
    Frames(20 - (HeardLag() - 1));
    Equip(1, CharacterType::Green);
    EXPECT_TRUE(performers[1].character->isWaitingBeat());
    EXPECT_NE(gm->countTimeBeat(), 0) << "a second sound does not restart the beat";
    // With 21 of the 60 frames gone, 39 are left to the beat. On the beat frame the wait ends, but
    // the clip itself starts one frame later, so indexClip is still 0 here.
    const int waited = FramesToBeat();
    EXPECT_EQ(performers[1].character->indexClip(), 0);
    EXPECT_FALSE(performers[1].character->isWaitingBeat());
    Frames(1);
    EXPECT_EQ(performers[1].character->indexClip(), 1);
    EXPECT_EQ(performers[0].character->indexClip(), 2);
    EXPECT_EQ(waited + 21, 60) << "one beat (60 frames at 1 s) after the first sound";

    // Beats keep coming for both.
    for (int beat = 0; beat < 3; ++beat) FramesToBeat();
    // Three more beats, and one frame for the clips to start: the first performer goes from 2 to
    // 5, the second from 1 to 4.
    Frames(1);
    EXPECT_EQ(performers[0].character->indexClip(), 5);
    EXPECT_EQ(performers[1].character->indexClip(), 4);
}

// At scale 0 scaled time stands still, so the second case passes only if the beat is counted in
// real time.
INSTANTIATE_TEST_SUITE_P(TimeScales, StageFirstSoundTest, ::testing::Values(1.0f, 0.0f));

TEST_F(StageConductorTest, ReplacingTheOnlySoundCountsAsAFirstSound) {
    Start(Mode::Normal);
    Equip(0, CharacterType::Black);
    Frames(25);
    // The new sound comes 25 frames into the beat. No other performer is playing, so nothing has
    // to be kept in step and the clock starts again from 0.
    Equip(0, CharacterType::Green);
    EXPECT_EQ(gm->countTimeBeat(), 0);
    EXPECT_FALSE(performers[0].character->isWaitingBeat());
    Frames(1);
    EXPECT_EQ(performers[0].audio->clip(), Clip(CharacterType::Green, 0));
    Frames(HeardLag() - 1);
    EXPECT_EQ(Eighths(), 1);
}

// What a mode should show at the start of play. horrorLooks picks the background set and the empty
// skin, and tells whether lights and speakers are hidden.
struct ModeCase {
    Mode mode;
    const char* logged;
    float beat;
    bool horrorLooks;
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.logged; }
};

class StageModeTest : public StageConductorTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StageModeTest, StartSetsBeatBackgroundsDecorationAndLogsThePlay) {
    const ModeCase c = GetParam();
    Start(c.mode);
    EXPECT_EQ(gm->mode(), c.mode);
    EXPECT_EQ(gm->state(), State::Gameplay);
    EXPECT_FLOAT_EQ(gm->timeBeat(), c.beat);
    // Fatal, because the lines below index into the log. It also shows that one start of play is
    // logged once.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].name, "log_evt");
    const Korvel::KeyValues& v = logs[0].values;
    // Keys and values alternate in one flat list, so two pairs take four entries.
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(v[0].ToText(), "mode");
    EXPECT_EQ(v[1].ToText(), c.logged);
    EXPECT_EQ(v[2].ToText(), "eventName");
    EXPECT_EQ(v[3].ToText(), "play");

    const auto& set = c.horrorLooks ? horrorSet : normalSet;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bg[i]->sprite.get(), set[i].get()) << "layer " << i;
    // The element type is spelled out because lights and speakers are pointers to different
    // classes and share only the component base.
    for (Engine::Component* shown : std::initializer_list<Engine::Component*>{lightCircle, lightFlicker, speakers[0], speakers[1]})
        EXPECT_EQ(shown->sceneObject()->activeSelf(), !c.horrorLooks) << shown->sceneObject()->name();
    for (const Performer& p : performers)
        EXPECT_EQ(p.body->skinName(), c.horrorLooks ? SKIN_EMPTY_HORROR : SKIN_EMPTY_NORMAL);

    // The beat runs alike in every mode; decoration reacts only outside Horror.
    const CharacterType kind = manager->GetCharacterConfigs(c.mode)->front().characterType;
    // The sound is the first in the mode's own list, so the same steps work for each mode.
    Equip(0, kind);
    const int frames = FramesToBeat();
    // A beat can end only on a whole frame, so the count may miss the exact length by a frame or
    // so.
    EXPECT_NEAR(frames * FRAME, c.beat, 1.5f * FRAME);
    // The light turns from the first frame that hears the sound.
    EXPECT_NEAR(LightAngle(), c.horrorLooks ? 0 : frames - HeardLag() + 1, 1e-2f);
    EXPECT_EQ(Track(speakers[0]), c.horrorLooks ? "" : "speaker-action");
}

// Vesko shares the beat length and the looks of Normal; only the logged name differs.
INSTANTIATE_TEST_SUITE_P(Modes, StageModeTest,
                         ::testing::Values(ModeCase{Mode::Normal, "Normal", DEFAULT_BEAT_NORMAL, false},
                                           ModeCase{Mode::Horror, "Horror", DEFAULT_BEAT_HORROR, true},
                                           ModeCase{Mode::Vesko, "Vesko", DEFAULT_BEAT_NORMAL, false}),
                         [](const auto& info) { return std::string(info.param.logged); });

TEST_F(StageConductorTest, DecorationFollowsWhetherAnythingIsAudible) {
    Start(Mode::Normal);
    Frames(3);
    EXPECT_EQ(Track(speakers[0]), "speaker-idle");
    EXPECT_EQ(Track(speakers[1]), "speaker-idle");
    EXPECT_EQ(LightAngle(), 0);
    EXPECT_EQ(lightFlicker->color.a, 0);

    Equip(2, CharacterType::Black);
    Frames(HeardLag() - 1);
    EXPECT_EQ(Track(speakers[0]), "speaker-idle") << "not before the player hears the sound";
    Frames(1);
    EXPECT_EQ(Track(speakers[0]), "speaker-action");
    EXPECT_EQ(Track(speakers[1]), "speaker-action");
    // The flicker loop is made on the first audible frame and climbs linearly
    // to 1 over 1.5 s, then back down.
    Frames(45);
    // 45 frames are 0.75 s, half of the 1.5 s climb. The next 45 reach the top, and 45 more lead
    // back to the middle.
    EXPECT_NEAR(lightFlicker->color.a, 0.5f, 0.02f);
    Frames(45);
    EXPECT_NEAR(lightFlicker->color.a, 1.0f, 0.02f);
    Frames(45);
    EXPECT_NEAR(lightFlicker->color.a, 0.5f, 0.02f);
    EXPECT_NEAR(LightAngle(), 136, 1e-2f) << "a degree per frame";
    // The animation was set 135 frames ago, and 135 / 60 is 2.25 s. Setting it again on each
    // audible frame would hold the time near 0.
    EXPECT_LT(speakers[0]->track(0)->time(), 2.3f) << "set once, then left to play";
    EXPECT_GT(speakers[0]->track(0)->time(), 2.2f);

    // A muted stage is a silent one.
    performers[2].soundBtn->Click();
    // Muting reaches the player with the same lag as a new sound, so the stage is silent only
    // after these frames.
    Frames(HeardLag());
    EXPECT_EQ(Track(speakers[0]), "speaker-idle");
    const float angle = LightAngle();
    // The last alpha seen. The fade may stand still but not rise, so a flicker loop that kept
    // running would fail on its way up.
    float alpha = lightFlicker->color.a;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        ASSERT_LE(lightFlicker->color.a, alpha) << "frame " << i;
        alpha = lightFlicker->color.a;
        ASSERT_LT(speakers[0]->track(0)->time(), 1.5f * FRAME) << "idle is set again on every silent frame";
    }
    EXPECT_LT(alpha, 0.05f);
    EXPECT_EQ(LightAngle(), angle);
    // Once dark it stays dark without a new fade on every silent frame.
    Frames(120);
    EXPECT_EQ(lightFlicker->color.a, 0);
    // If each silent frame started a fade of its own, the number of live tweens would not hold
    // still over the next 30 frames.
    const size_t tweens = Tween::liveCount();
    Frames(30);
    EXPECT_EQ(Tween::liveCount(), tweens);

    performers[2].soundBtn->Click();
    Frames(HeardLag() + 45);
    EXPECT_GT(lightFlicker->color.a, 0.45f) << "the loop starts again";
}

TEST_F(StageConductorTest, BackEmptiesTheStageAndTheNextModeFollowsItsOwnLooks) {
    Start(Mode::Normal);
    Equip(0, CharacterType::Black);
    Equip(1, CharacterType::Yellow);
    Frames(30);
    gm->SetItemSelected(Sound(CharacterType::Green));
    Back();
    EXPECT_EQ(gm->state(), State::Home);
    EXPECT_EQ(gm->itemSelected(), Sound(CharacterType::Green)) << "drag selections are left as they are";
    for (const Performer& p : performers) {
        EXPECT_FALSE(p.character->isEquip());
        EXPECT_EQ(p.character->config(), nullptr);
        EXPECT_EQ(p.audio->volume(), 0);
        EXPECT_EQ(p.body->color, COLOR_DEFAULT);
        EXPECT_FALSE(p.panelRoot->activeSelf());
    }
    // Taken after Back, to tell two things apart: the clock stands still on the home screen, and
    // the next play goes on from this value.
    const float frozen = gm->countTimeBeat();
    Frames(30);
    EXPECT_EQ(gm->countTimeBeat(), frozen) << "the clock only runs in play";

    Start(Mode::Horror);
    EXPECT_FLOAT_EQ(gm->timeBeat(), DEFAULT_BEAT_HORROR);
    EXPECT_EQ(fill->fillAmount, 0);
    EXPECT_EQ(bg[0]->sprite.get(), horrorSet[0].get());
    EXPECT_FALSE(speakers[0]->sceneObject()->activeSelf());
    for (const Performer& p : performers) EXPECT_EQ(p.body->skinName(), SKIN_EMPTY_HORROR);
    Frames(1);
    EXPECT_EQ(fill->fillAmount, 0);
    EXPECT_NE(gm->countTimeBeat(), frozen) << "the old clock goes on until a sound is given";
}

TEST_F(StageConductorTest, BackLeavesNoStepBarBehindTheHomeScreen) {
    Start(Mode::Normal);
    Equip(0, CharacterType::Black);
    Frames(30);
    // Without a filled bar beforehand, the zero after Back would prove nothing.
    ASSERT_GT(fill->fillAmount, 0);
    Back();
    EXPECT_EQ(fill->fillAmount, 0);
    Frames(2);
    EXPECT_EQ(fill->fillAmount, 0);
}

TEST_F(StageConductorTest, CreationAsksForSixtyFramesAndOnePointerAndASecondConductorStaysDeaf) {
    EXPECT_EQ(Engine::Time::targetFrameRate(), GameManager::TARGET_FRAME_RATE);
    EXPECT_FALSE(Engine::Input::multiTouchEnabled());
    // The fixture's conductor is registered already. If the second one listened too, the start of
    // play would be logged twice.
    Engine::SceneObject::Create("Duplicate")->AddComponent<GameManager>();
    Start(Mode::Normal);
    EXPECT_EQ(logs.size(), 1u) << "only the registered conductor logs the play";
    EXPECT_EQ(GameManager::instance(), gm);
}

// An empty normal stands for an asset that isn't there at all, a number for one that holds a
// useless value. says is the part of the error message that names the cause.
struct FallbackCase {
    const char* name;
    std::optional<float> normal;
    const char* says;
    friend void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }
};

class StageBeatFallbackTest : public StageConductorTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(StageBeatFallbackTest, BeatsEveryTwoSecondsAndSaysWhy) {
    const FallbackCase c = GetParam();
    UseBeats(c.normal);
    Start(Mode::Normal);
    // Exact equality is meant: the fallback constant is taken as it is, not worked out.
    EXPECT_EQ(gm->timeBeat(), GameManager::FALLBACK_TIME_BEAT);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    Equip(0, CharacterType::Black);
    EXPECT_NEAR(FramesToBeat() * FRAME, GameManager::FALLBACK_TIME_BEAT, 1.5f * FRAME);
}

INSTANTIATE_TEST_SUITE_P(Assets, StageBeatFallbackTest,
                         ::testing::Values(FallbackCase{"missing", std::nullopt, "Game.FactoryConfig"},
                                           FallbackCase{"zero", 0.0f, "_timeBeatNormal"},
                                           FallbackCase{"negative", -1.0f, "_timeBeatNormal"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A conductor and a performer with no authored references at all: every step
// that needs one is skipped.
TEST_F(StageConductorTest, BareStageSkipsWhatIsNotThere) {
    // Throws away the scene the fixture has built. The conductor and the sound list are registered
    // statically, so both are reset before new ones are made.
    Engine::World::instance().Reset();
    GameManager::ResetForTests();
    CharacterManager::ResetForTests();
    MakeSounds();
    auto* bare = Engine::SceneObject::Create("GameManager")->AddComponent<GameManager>();
    auto* lone = Engine::SceneObject::Create("Performer")->AddComponent<Character>();
    bare->SetCharacters({lone});
    // One frame lets the new components start before the first event is posted.
    Frames(1);
    EventStartGame start(Mode::Normal);
    StaticBus<EventStartGame>::Post(&start);
    EventEquipCharacter equip(lone, CharacterType::Black);
    StaticBus<EventEquipCharacter>::Post(&equip);
    EXPECT_TRUE(lone->isEquip());
    // 130 frames are more than 2 s, so even a beat of the fallback length would have come round
    // and tried to start a clip.
    Frames(130);
    EXPECT_EQ(lone->indexClip(), 0) << "no audio source: no clip starts";
    lone->OnMute(true);
    lone->OnHover(true);
    lone->OnUnequip();
    // Back carries no data, so it is posted without an event object.
    StaticBus<EventBack>::Post(nullptr);
    Frames(30);
    EXPECT_EQ(bare->state(), State::Home);
}

}  // namespace
