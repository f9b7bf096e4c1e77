// The performer: clips one per beat in order, pending starts that must not
// outlive the sound, a kind the mode lacks, hover tints, the dip and the
// empty-out animation.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "StageFixture.h"

namespace {

using namespace StageTesting;

class CharacterTest : public StageFixture {};

TEST_F(CharacterTest, PlaysItsClipsInOrderOnePerBeatAndANewSoundStartsAtTheFirst) {
    Start(Mode::Normal);
    Performer& p = performers[0];
    Equip(0, CharacterType::Black);
    EXPECT_EQ(p.body->skinName(), "black");
    EXPECT_EQ(p.animation(), "idle");
    EXPECT_EQ(p.audio->volume(), 0) << "nothing plays before the start";
    EXPECT_FALSE(p.audio->loop());
    const int order[] = {0, 1, 2, 0, 1};
    for (int beat = 0; beat < 5; ++beat) {
        SCOPED_TRACE(beat);
        // The first sound on an empty stage starts the beat itself, so beat 0 needs no wait. The
        // later beats run through the three clips and wrap, giving 0, 1, 2, 0, 1.
        if (beat > 0) FramesToBeat();
        Frames(1);
        EXPECT_EQ(p.audio->clip(), Clip(CharacterType::Black, order[beat]));
        EXPECT_EQ(p.audio->volume(), 1);
        // Sound and animation are checked apart: the clip is set one frame after the beat, the
        // dance is due only HeardLag() frames later.
        Frames(HeardLag());
        EXPECT_EQ(p.animation(), "dance") << "once the clip is heard";
        EXPECT_FALSE(p.body->track(0)->loop());
    }

    // Another performer keeps the beat, so the new sound waits for it.
    Equip(1, CharacterType::Green);
    Frames(10);
    Equip(0, CharacterType::Black);
    EXPECT_TRUE(p.character->isWaitingBeat());
    EXPECT_EQ(p.animation(), "idle");
    EXPECT_EQ(p.audio->volume(), 0);
    FramesToBeat();
    Frames(1);
    // The index already points at the clip for the next beat, so it reads 1 while clip 0 is the
    // one in the audio source.
    EXPECT_EQ(p.character->indexClip(), 1);
    EXPECT_EQ(p.audio->clip(), Clip(CharacterType::Black, 0));
}

// A start still pending when the performer loses its sound must not play it
// (nor, after a new sound, play the new one before its first beat).
struct LossCase {
    const char* name;
    std::function<void(StageFixture&, Performer&)> lose;
    // True when the performer's object itself is gone, so that nothing may be read through its
    // pointers afterwards.
    bool destroyed;
    // Found by gtest through argument lookup, so that failures show the case's name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }
};

// TEST_P needs a fixture with a parameter; the interface adds one to CharacterTest without
// changing the plain tests that use it.
class CharacterPendingStartTest : public CharacterTest, public ::testing::WithParamInterface<LossCase> {
protected:
    void Lose(Performer& p) { GetParam().lose(*this, p); }
};

TEST_P(CharacterPendingStartTest, IsDroppedWithTheSound) {
    Start(Mode::Normal);
    Equip(1, CharacterType::Green);
    // Green already keeps the beat, so Yellow has to wait for the next one, and its clip then
    // starts only after its delay. Six frames into that delay the index is still 0, which proves
    // that the start is pending when the sound is lost.
    Equip(0, CharacterType::Yellow);
    FramesToBeat();
    Performer& p = performers[0];
    Frames(6);  // 0.1 s into the 0.3 s delay
    ASSERT_EQ(p.character->indexClip(), 0);
    Lose(p);
    // Half a second, well past the 0.2 s left of the delay, so a start that was not dropped would
    // show by now.
    Frames(30);
    EXPECT_EQ(performers[1].character->indexClip(), 2) << "the other performer plays on";
    if (GetParam().destroyed) return;
    EXPECT_EQ(p.character->indexClip(), 0);
    EXPECT_NE(p.animation(), "dance");
    EXPECT_FALSE(p.audio->isPlaying());
    EXPECT_EQ(p.audio->volume(), 0);
}

void Unequip(StageFixture&, Performer& p) { p.character->OnUnequip(); }
void EndPlay(StageFixture&, Performer&) { StaticBus<EventBack>::Post(nullptr); }
void NewSound(StageFixture&, Performer& p) {
    // The event is a local, so its address is good only during the Post call.
    EventEquipCharacter event(p.character, CharacterType::Black);
    StaticBus<EventEquipCharacter>::Post(&event);
}
void DestroyIt(StageFixture&, Performer& p) { Engine::Destroy(p.character->sceneObject()); }

// The case names become part of the test names, so gtest needs them unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Losses, CharacterPendingStartTest,
                         ::testing::Values(LossCase{"emptied", Unequip, false}, LossCase{"endOfPlay", EndPlay, false},
                                           LossCase{"newSound", NewSound, false},
                                           LossCase{"destroyed", DestroyIt, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, AKindTheModeLacksLeavesThePerformerEmptyAndTheBeatAlone) {
    Start(Mode::Normal);
    Equip(0, CharacterType::Red);  // a Horror sound
    EXPECT_FALSE(performers[0].character->isEquip());
    EXPECT_EQ(performers[0].character->config(), nullptr);
    EXPECT_FALSE(performers[0].panelRoot->activeSelf());
    EXPECT_FALSE(gm->isPlayBeat()) << "an empty performer starts no beat";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Red"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("Normal"), std::string::npos) << warnings[0];

    Equip(1, CharacterType::Black);
    Frames(20);
    Equip(0, CharacterType::Red);
    // A restart would have set the count back to 0; twenty frames after Black began it, it must
    // still be running.
    EXPECT_NE(gm->countTimeBeat(), 0) << "nor restarts the one that runs";
    for (int beat = 0; beat < 2; ++beat) FramesToBeat();
    Frames(1);
    EXPECT_EQ(performers[0].character->indexClip(), 0);
    // One clip at the equip and one on each of the two beats make 3. With three clips the index
    // thus runs past the last one and is wrapped only when a clip is picked.
    EXPECT_EQ(performers[1].character->indexClip(), 3);
}

TEST_F(CharacterTest, HoverHighlightsOnePerformerAtATimeByTheColourRule) {
    Start(Mode::Normal);
    Equip(2, CharacterType::Black);
    performers[2].character->OnMute(true);
    struct Step {
        int hovered;
        Engine::Color expected[3];
    } steps[] = {
        {0, {COLOR_SELECT, COLOR_DEFAULT, COLOR_MUTE}},
        {1, {COLOR_DEFAULT, COLOR_SELECT, COLOR_MUTE}},
        {2, {COLOR_DEFAULT, COLOR_DEFAULT, COLOR_MUTE}},  // a muted sound decides, hovered or not
    };
    // Nothing is reset between the steps, so hovering performer 1 must itself take the highlight
    // from performer 0. In the last step performer 2 counts as selected although its colour stays
    // that of a muted sound.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hovered);
        performers[s.hovered].character->OnHover(true);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(performers[i].body->color, s.expected[i]) << i;
            EXPECT_EQ(performers[i].character->isSelected(), i == s.hovered) << i;
        }
    }
    gm->CharacterNoHover();
    EXPECT_EQ(performers[0].body->color, COLOR_DEFAULT);
    EXPECT_FALSE(performers[2].character->isSelected());
}

TEST_F(CharacterTest, DipAndEmptyOutReturnTheBodyHome) {
    Start(Mode::Normal);
    Performer& p = performers[0];
    Engine::Transform* self = p.character->transform();
    Equip(0, CharacterType::Black);
    // Six frames take the performer to the bottom of the dip and seven more bring it back to 0.
    Frames(6);
    EXPECT_NEAR(self->position().y, -Character::DIP_DEPTH, 1e-4f);
    Frames(7);
    EXPECT_NEAR(self->position().y, 0, 1e-4f);

    // Two drops in quick succession: the second dip starts from where the
    // first began, so the performer does not creep down.
    Equip(0, CharacterType::Green);
    // Three frames in, the first dip is still on its way down when the second begins.
    Frames(3);
    Equip(0, CharacterType::Black);
    Frames(30);
    EXPECT_NEAR(self->position().y, 0, 1e-4f);

    // The empty-out moves the body within the performer, whose own position has to stay at 0, so
    // the two transforms are checked separately.
    Engine::Transform* body = p.body->transform();
    p.character->OnUnequip();
    Frames(13);
    // The wide tolerance allows for a frame that falls near the far end of the move rather than
    // exactly on it.
    EXPECT_NEAR(body->localPosition().y, Character::EMPTY_OUT_Y, 30);
    Frames(13);
    EXPECT_EQ(body->localPosition().y, 40) << "back at the height of the first frame";
    EXPECT_NEAR(self->position().y, 0, 1e-4f);
}

}  // namespace
