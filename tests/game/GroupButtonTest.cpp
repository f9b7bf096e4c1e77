// The performer's panel: how mute and solo combine, the icons, showing and
// hiding under the shared container, and close.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "StageFixture.h"

namespace {

using namespace StageTesting;

class GroupButtonTest : public StageFixture {
protected:
    // Three performers hold a sound and have played it; the fourth is empty.
    void Stage() {
        Start(Mode::Normal);
        Equip(0, CharacterType::Black);
        Equip(1, CharacterType::Yellow);
        Equip(2, CharacterType::Green);
        // A performer's volume is 0 until its first start, so the beat has to pass here before a
        // test can expect the three to be heard at volume 1.
        FramesToBeat();
        Frames(20);  // past every delay
    }
};

// Actions: S = sound (mute) button, H = headphone (solo), C = close, E = a new
// sound given, each followed by the performer's index. Expected, per performer:
// 'A' audible, 'M' muted, '-' empty; solo flags as 'S' or '-'.
struct MixCase {
    const char* name;
    const char* actions;
    // One character per performer, read by index, so this string and `solo` each need PERFORMERS
    // characters.
    const char* sound;
    const char* solo;
    // GoogleTest finds this by argument lookup and prints the action string when a case fails, in
    // place of the raw bytes of the struct.
    friend void PrintTo(const MixCase& c, std::ostream* os) { *os << c.actions; }
};

class GroupButtonMixTest : public GroupButtonTest, public ::testing::WithParamInterface<MixCase> {
protected:
    // Takes the string two characters at a time: "S1H0H0" clicks mute on performer 1, then solo on
    // performer 0 twice. Testing a[0] before a[1] keeps the loop from reading past the terminator,
    // and a lone last character is ignored. An unknown letter fails the test and leaves Run, but
    // the calling test body carries on.
    void Run(const char* actions) {
        for (const char* a = actions; a[0] && a[1]; a += 2) {
            Performer& p = performers[a[1] - '0'];
            switch (a[0]) {
                case 'S': p.soundBtn->Click(); break;
                case 'H': p.headphoneBtn->Click(); break;
                case 'C': p.closeBtn->Click(); break;
                case 'E': Equip(a[1] - '0', CharacterType::Black); break;
                default: FAIL() << "unknown action " << a[0];
            }
        }
    }
    // Checks each performer against its letter in the two strings. `started` is false while a
    // newly given sound may still be waiting for its first start; the volume of an audible
    // performer is then left unchecked, as in "H0E0", where performer 0 counts as 'A' but has just
    // been given a new sound.
    void Expect(const char* sound, const char* solo, bool started) {
        for (int i = 0; i < PERFORMERS; ++i) {
            SCOPED_TRACE(i);
            const Performer& p = performers[i];
            const bool equipped = sound[i] != '-', muted = sound[i] == 'M';
            EXPECT_EQ(p.character->isEquip(), equipped);
            EXPECT_EQ(p.character->isMute(), muted);
            EXPECT_EQ(p.body->color, !equipped ? COLOR_DEFAULT : muted ? COLOR_MUTE : COLOR_SELECT);
            // A performer that joined has volume 0 until its first start.
            if (started || !equipped || muted) {
                EXPECT_EQ(p.audio->volume(), equipped && !muted ? 1 : 0);
            }
            EXPECT_EQ(p.panel->isHeadphone(), solo[i] == 'S');
            EXPECT_EQ(p.panelRoot->activeSelf(), equipped);
            // An empty performer's panel is hidden, so its icon colours are not compared.
            if (!equipped) continue;
            EXPECT_EQ(p.soundIcon->color, muted ? HIGHLIGHT_SOUND : Engine::Color::White());
            EXPECT_EQ(p.headphoneIcon->color, solo[i] == 'S' ? HIGHLIGHT_HEADPHONE : Engine::Color::White());
        }
    }
};

TEST_P(GroupButtonMixTest, FollowsThePanelTable) {
    const MixCase c = GetParam();
    Stage();
    Run(c.actions);
    Frames(1);  // icons refresh every frame
    Expect(c.sound, c.solo, false);
    // The next clip starts at the volume the flags give.
    FramesToBeat();
    Frames(20);
    Expect(c.sound, c.solo, true);
}

// The rows fix how the two flags meet. In "S1H0H0" the solo mutes 1 and 2, and lifting it makes
// all three audible, so the earlier mute of 1 is not restored. In "H0S0" muting the soloed
// performer ends the solo but leaves 1 and 2 muted, giving "MMM-". In "H0S2" performer 2 is heard
// again while 0 keeps its solo. The lambda makes each row's name part of the test name, so names
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, GroupButtonMixTest,
    ::testing::Values(MixCase{"muteTwiceIsAudible", "S1S1", "AAA-", "----"},
                      MixCase{"mute", "S1", "AMA-", "----"},
                      MixCase{"soloOn", "H0", "AMM-", "S---"},
                      MixCase{"soloOffUnmutesEveryone", "S1H0H0", "AAA-", "----"},
                      MixCase{"soloMoves", "H0H1", "MAM-", "-S--"},
                      MixCase{"muteTheSoloed", "H0S0", "MMM-", "----"},
                      MixCase{"unmuteBesideTheSolo", "H0S2", "AMA-", "S---"},
                      MixCase{"joinWhileSoloed", "H0E3", "AMMM", "S---"},
                      MixCase{"newSoundForTheSoloed", "H0E0", "AMM-", "S---"},
                      MixCase{"closeTheSoloed", "H0C0", "-AA-", "----"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupButtonTest, EmptyingTheSoloedPerformerUnmutesEveryOther) {
    Stage();
    performers[1].headphoneBtn->Click();
    // Makes sure the solo really muted a neighbour; without that the unmute checks below would
    // pass for nothing.
    ASSERT_TRUE(performers[0].character->isMute());
    performers[1].character->OnUnequip();  // as the tray's reset does
    EXPECT_FALSE(performers[1].panel->isHeadphone());
    // Performer 3 holds no sound, so it is left out. No frame runs before these checks: flags and
    // volumes must change within OnUnequip itself.
    for (int i : {0, 2}) {
        EXPECT_FALSE(performers[i].character->isMute()) << i;
        EXPECT_EQ(performers[i].audio->volume(), 1) << i;
    }
    EXPECT_FALSE(gm->IsHeadPhone());
    EXPECT_EQ(gm->IsCharacterHeadPhone(), nullptr);
}

// Listens to the select event for as long as it lives. The bus handler points at this object, so
// the destructor takes it off again before the object is gone.
class SelectRecorder {
public:
    SelectRecorder() { StaticBus<EventCheckSelectUI>::Subscribe(Handler()); }
    ~SelectRecorder() { StaticBus<EventCheckSelectUI>::Unsubscribe(Handler()); }
    // Copies the two values out, so the checks made after the click do not depend on the event
    // object.
    void Heard(EventCheckSelectUI* e) { seen.push_back({e->characterConfig(), e->isEquip()}); }
    struct Seen {
        const CharacterConfig* config;
        bool isEquip;
    };
    std::vector<Seen> seen;

private:
    // Built from the same object and method both times, so that Unsubscribe names the handler
    // Subscribe was given.
    StaticBus<EventCheckSelectUI>::Handler Handler() {
        return StaticBus<EventCheckSelectUI>::Handler::Bind(this, &SelectRecorder::Heard);
    }
};

TEST_F(GroupButtonTest, ShowsUnderTheContainerWhileItsPerformerHoldsASoundAndCloseEmptiesIt) {
    Performer& p = performers[1];
    Engine::Transform* panel = p.panel->transform();
    Frames(1);
    EXPECT_EQ(p.panel->character().get(), p.character) << "found on its first frame, inside its performer";
    // Taken before Start moves the panel to another parent, to show that its world position
    // survives the move.
    const Engine::Vec3 placed = panel->position();
    Start(Mode::Normal);
    EXPECT_EQ(panel->parent(), container->transform()) << "moved at the start of play";
    EXPECT_EQ(panel->position(), placed) << "keeping its place on the screen";
    EXPECT_FALSE(p.panelRoot->activeSelf());
    EXPECT_FALSE(p.panel->character());

    Equip(1, CharacterType::Yellow);
    EXPECT_TRUE(p.panelRoot->activeSelf());
    EXPECT_EQ(p.panel->character().get(), p.character);
    // Muted first, so that the isMute check after closing shows that close clears the mute too.
    p.soundBtn->Click();

    // Made after Equip, so whatever it records comes from the close click.
    SelectRecorder recorder;
    p.closeBtn->Click();
    // Fatal on a wrong count, because seen[0] is read next.
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].config, Sound(CharacterType::Yellow));
    EXPECT_FALSE(recorder.seen[0].isEquip);
    EXPECT_FALSE(p.character->isEquip());
    EXPECT_FALSE(p.character->isMute());
    EXPECT_FALSE(p.panelRoot->activeSelf());
    EXPECT_FALSE(p.panel->character());
    Frames(1);
    EXPECT_EQ(p.headphoneIcon->color, Engine::Color::White());
}

}  // namespace
