// The settings and pause screens, their switches, the shell's sound player
// and the toast, in a small canvas built here, on the virtual clock.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "framework/core/MonoCallback.h"
#include "framework/core/StaticBus.h"
#include "framework/core/UIPopupHelper.h"
#include "framework/core/UIPopupRootSetter.h"
#include "game/shell/DataSettings.h"
#include "game/shell/EventSettings.h"
#include "game/shell/GameHelper.h"
#include "game/shell/Pause.h"
#include "game/shell/ScreenPopIn.h"
#include "game/shell/Settings.h"
#include "game/shell/SettingsToggles.h"
#include "game/shell/ShellTypes.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIButtonSettings.h"
#include "game/shell/UINotificationText.h"
#include "platform/Haptics.h"
#include "tween/Tween.h"

namespace {

namespace fs = std::filesystem;
using Game::DataSettings;
using Korvel::Framework::StaticBus;

// Length of one virtual frame in seconds; FramesFor turns durations into frames with it, so the
// clock set in SetUp must use the same value.
constexpr float FRAME = 1 / 60.f;

// Gives each test a fresh world with a 1280 by 720 canvas and a stretched popup layer, its own
// settings folder and cleared statics. Tests instantiate a template with Make, reach its parts by
// path with Find, and move time on with Frames.
class ShellScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/shell-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _dir = pattern;
        // The folder has to be redirected before the stored settings are reloaded, or they would
        // be read from the previous place and a test could start with someone's saved volumes.
        Engine::DataFolder::SetOverride(_dir);
        Engine::StoredSettings::ReloadForTests();
        Engine::Log::SetFileEnabled(false);
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        // With the virtual clock each step lasts exactly FRAME, so the timing checks don't depend
        // on how fast the machine runs.
        Engine::TimeControl::UseVirtualClock(true, FRAME);
        Engine::Time::SetTimeScale(1);
        Tween::Reset();
        Engine::Screen::SetSize(1280, 720);
        ResetStatics();
        // The component types are registered before any test loads a template, since templates are
        // built from them.
        Engine::RegisterBuiltInComponents();
        Engine::RegisterUiComponents();
        Korvel::Framework::RegisterPopupRootTypes();
        Game::RegisterShellTypes();
        _oldRoot = Engine::Content::root();
        Engine::Content::SetRoot(fs::path(TEST_CONTENT_DIR) / "shell");

        canvas = Engine::SceneObject::Create("Canvas");
        Engine::RectTransform::Ensure(canvas);
        canvas->AddComponent<Engine::Canvas>();
        popups = Engine::SceneObject::Create("Popups", canvas);
        Stretch(popups);
        // This component makes the object the popup layer, which is where the toast tests look for
        // the toast.
        popups->AddComponent<Korvel::Framework::UIPopupRootSetter>();
    }

    // The world is emptied before the statics are reset and the folder is deleted last, after the
    // override that pointed at it is gone. Time scale goes back to 1 because some tests stop game
    // time.
    void TearDown() override {
        Tween::Reset();
        Engine::World::instance().Reset();
        ResetStatics();
        Engine::Time::SetTimeScale(1);
        Engine::Content::SetRoot(_oldRoot);
        Engine::DataFolder::SetOverride("");
        Engine::Log::SetFileEnabled(true);
        fs::remove_all(_dir);
    }

    // These classes keep state outside the world, so resetting the world doesn't clear it. It runs
    // both before and after a test, so neither an earlier test nor this one can leak into the
    // next.
    static void ResetStatics() {
        Korvel::Framework::MonoCallback::ResetForTests();
        DataSettings::ResetForTests();
        Game::SoundManager::ResetForTests();
        Game::UINotificationText::ResetForTests();
        Game::GameHelper::ResetForTests();
        Platform::Haptics::ResetForTests();
    }

    // Anchors on opposite corners with a zero size delta make the rectangle exactly as large as
    // its parent.
    static Engine::RectTransform* Stretch(Engine::SceneObject* o) {
        Engine::RectTransform* rt = Engine::RectTransform::Ensure(o);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        return rt;
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The input frame opens before the world steps, so the step sees the input that
            // belongs to it.
            Engine::InputFeed::BeginFrame();
            Engine::World::instance().Step();
        }
    }
    // Rounds to the nearest frame, so a quotient that falls just short of a whole number doesn't
    // lose one: 0.2 s gives 12 frames and 0.1 s gives 6. Tests add one frame where an animation
    // must surely have ended.
    static int FramesFor(float seconds) { return static_cast<int>(seconds / FRAME + 0.5f); }

    static Engine::Button* MakeButton(const std::string& name, Engine::SceneObject* parent) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name, parent);
        Engine::RectTransform::Ensure(o)->SetSizeDelta({100, 50});
        o->AddComponent<Engine::Image>();
        return o->AddComponent<Engine::Button>();
    }

    // A copy of the test template `name` under the popup layer.
    Engine::SceneObject* Make(const std::string& name) {
        auto* t = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/" + name);
        EXPECT_NE(t, nullptr) << name;
        Engine::SceneObject* copy = Engine::Instantiate(t, popups);
        // Layout is worked out at once, so a test can read positions and sizes before the first
        // frame has run.
        Engine::Canvas::UpdateLayouts();
        return copy;
    }
    // Returns the component on the object at a path below root. A wrong path is recorded as a
    // failure and gives null, so callers that go on to use the result check it first where a clear
    // message matters.
    template <class T>
    static T* Find(Engine::SceneObject* root, const std::string& path) {
        Engine::SceneObject* o = root->FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }

    Engine::SceneObject* canvas = nullptr;
    Engine::SceneObject* popups = nullptr;

private:
    fs::path _dir;
    fs::path _oldRoot;
};

}  // namespace

// Each switch: the stored setting shows (a volume of 0.3 is on), a click
// writes 0 or false, a click while it slides is ignored, the next one after
// the slide writes 1 or true; each click reaches what the switch drives.
TEST_F(ShellScreensTest, SwitchesShowTheStoredSettingAndWriteOneOrZero) {
    // Stored before the switches are made, because they take their first state from the settings.
    DataSettings::musicVolume().SetValue(0.3f);
    DataSettings::soundVolume().SetValue(0.3f);
    Engine::SceneObject* switches = Make("Switches");
    Game::SoundManager* player = Game::SoundManager::instance();
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* name;
        std::function<float()> stored;
        // Read straight from the sound sources and the haptics, so the test notices a click that
        // changes the setting but not what it controls.
        std::function<float()> driven;  // what the click sets besides the setting
    };
    const Case cases[] = {
        {"Music", [] { return DataSettings::musicVolume().value(); },
         [player] { return player->bgMusicSource()->volume(); }},
        {"Sound", [] { return DataSettings::soundVolume().value(); },
         [player] { return player->sfxSource()->volume(); }},
        {"Vibration", [] { return DataSettings::vibration().value() ? 1.0f : 0.0f; },
         [] { return Platform::Haptics::instance().hapticsActive() ? 1.0f : 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* toggle = Find<Game::SettingsToggle>(switches, c.name);
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->isOn());
        // A new switch slides into place first and takes no click until that has ended; isClick
        // tells when it is ready.
        Frames(FramesFor(Game::SettingsToggle::TIME_ANIM) + 1);
        ASSERT_TRUE(toggle->isClick());

        toggle->button()->Click();
        EXPECT_EQ(c.stored(), 0.0f);
        EXPECT_EQ(c.driven(), 0.0f);
        EXPECT_FALSE(toggle->isOn());
        // Six frames are half of the 0.2 s slide, so the next click falls in the middle of it and
        // must leave the setting at 0.
        Frames(FramesFor(0.1f));
        toggle->button()->Click();  // still sliding
        EXPECT_EQ(c.stored(), 0.0f);
        Frames(FramesFor(0.1f) + 1);
        toggle->button()->Click();
        // Switching back on writes full volume; the 0.3 stored at the start isn't remembered.
        EXPECT_EQ(c.stored(), 1.0f);
        EXPECT_EQ(c.driven(), 1.0f);
    }
    // The ignored click passes the unchanged setting on once more.
    EXPECT_EQ(Platform::Haptics::instance().history(), (std::vector<bool>{false, false, true}));
}

TEST_F(ShellScreensTest, ASwitchSlidesItsPictureAcrossAndCrossFades) {
    Engine::SceneObject* switches = Make("Switches");
    auto* toggle = Find<Game::SettingsToggle>(switches, "Plain");  // the base: starts off
    ASSERT_NE(toggle, nullptr);
    auto* on = Find<Engine::Image>(switches, "Plain/On");
    auto* off = Find<Engine::Image>(switches, "Plain/Off");
    auto x = [](Engine::Image* i) { return dynamic_cast<Engine::RectTransform*>(i->transform())->anchoredPosition().x; };
    EXPECT_FALSE(toggle->isOn());
    // The picture for the current state starts on the far side, invisible, and travels to its
    // resting place: the off picture from 20 to -20, the on picture from -20 to 20.
    EXPECT_FLOAT_EQ(x(off), 20);
    EXPECT_FLOAT_EQ(off->color.a, 0);
    Frames(FramesFor(0.1f));
    // The fade is already complete halfway through the slide, so the two pictures have swapped
    // while the shown one is still moving.
    EXPECT_FLOAT_EQ(off->color.a, 1);
    EXPECT_FLOAT_EQ(on->color.a, 0);
    // The slide covers 40 units in 12 frames, about 3.3 a frame, so after six it is at 0. The
    // tolerance of 1.5 is less than half a frame's movement and would catch a slide that is one
    // frame out.
    EXPECT_NEAR(x(off), 0, 1.5f) << "halfway through a linear slide";
    Frames(FramesFor(0.1f) + 1);
    EXPECT_FLOAT_EQ(x(off), -20);

    toggle->button()->Click();
    EXPECT_TRUE(toggle->isOn());
    // Read straight after the click: the on picture has been put at its starting side before any
    // frame has run.
    EXPECT_FLOAT_EQ(x(on), -20);
    Frames(FramesFor(0.2f) + 1);
    EXPECT_FLOAT_EQ(x(on), 20);
    EXPECT_FLOAT_EQ(on->color.a, 1);
    EXPECT_FLOAT_EQ(off->color.a, 0);
}

TEST_F(ShellScreensTest, StageMusicPlaysAtHalfAndComesBackAtFullAfterTheSwitch) {
    const std::vector<float> samples(4800, 0.1f);
    // The clip is a tenth of a second of mono sound. The test owns it and hands the player a plain
    // pointer, so it has to live as long as the player may use it.
    std::unique_ptr<Engine::AudioClip> clip = Engine::AudioClip::FromSamples("loop", samples, 1, 48000);
    Game::SoundManager* player = Game::SoundManager::instance();
    player->PlayBackgroundMusic(clip.get(), true);
    // Stage music plays at half the setting: 1 times 0.5. The switch then writes the setting
    // itself to the source, which is why the volume comes back as 1 and not 0.5.
    EXPECT_FLOAT_EQ(player->bgMusicSource()->volume(), 0.5f);
    EXPECT_TRUE(player->bgMusicSource()->loop());

    auto* music = Find<Game::SettingsToggle>(Make("Switches"), "Music");
    // Waits out the slide the new switch begins with; a click before that would be ignored.
    Frames(FramesFor(0.2f) + 1);
    music->button()->Click();
    EXPECT_FLOAT_EQ(player->bgMusicSource()->volume(), 0);
    Frames(FramesFor(0.2f) + 1);
    music->button()->Click();
    EXPECT_FLOAT_EQ(player->bgMusicSource()->volume(), 1);

    // The home music (not the stage's) follows the switch as it is; with the
    // switch off even the stage music stays silent.
    player->PlayBackgroundMusic(clip.get(), false);
    EXPECT_FLOAT_EQ(player->bgMusicSource()->volume(), 1);
    // Changed without a click, so nothing tells the player. The next PlayBackgroundMusic has to
    // read the setting itself, and half of 0 is 0.
    DataSettings::musicVolume().SetValue(0);
    player->PlayBackgroundMusic(clip.get(), true);
    EXPECT_FLOAT_EQ(player->bgMusicSource()->volume(), 0);

    // Effects at the sound switch's volume; a missing clip does nothing.
    DataSettings::soundVolume().SetValue(0);
    player->PlaySFX(clip.get());
    EXPECT_FLOAT_EQ(player->sfxSource()->volume(), 0);
    // The setting is now 1 while the source still stands at 0. If a null clip got as far as
    // setting the volume, the source would read 1, so the 0 below shows the call returned early.
    DataSettings::soundVolume().SetValue(1);
    player->PlaySFX(nullptr);
    EXPECT_FLOAT_EQ(player->sfxSource()->volume(), 0);
}

TEST_F(ShellScreensTest, SettingsPopsInWithTheVersionLineAndCloseHidesIt) {
    Engine::SceneObject* settings = Make("Settings");
    Engine::SceneObject* root = settings->FindChild("Screen");
    // One frame lets the screen start up and hide its root; the event that shows it comes after
    // that.
    Frames(1);
    EXPECT_FALSE(root->activeSelf()) << "hidden until asked for";

    StaticBus<EventSettings>::Post(nullptr);
    EXPECT_TRUE(root->activeSelf());
    // The root is active at once but has scale 0, so the pop-in starts from nothing.
    EXPECT_FLOAT_EQ(root->transform()->localScale().x, 0);
    EXPECT_EQ(Find<Engine::RichText>(settings, "Screen/Version")->text(), "Version " + Engine::Application::version());
    float largest = 0;
    // Stepped one frame at a time to catch the largest scale on the way. Looking at the end alone
    // would show 1 and miss the overshoot.
    for (int i = 0; i < FramesFor(Game::POP_IN_SECONDS) + 1; ++i) {
        Frames(1);
        largest = std::max(largest, root->transform()->localScale().x);
    }
    EXPECT_GT(largest, 1.02f) << "the out-back ease overshoots";
    EXPECT_FLOAT_EQ(root->transform()->localScale().x, 1);
    EXPECT_FLOAT_EQ(root->transform()->localScale().y, 1);

    Find<Engine::Button>(settings, "Screen/Close")->Click();
    EXPECT_FALSE(root->activeSelf());
}

// The pause screen from the stage's opener: game time stops while it shows
// (its pop-in still runs); resume and close give time back and remove it;
// home also clicks the stage's back button.
TEST_F(ShellScreensTest, PauseStopsGameTimeUntilResumeCloseOrHome) {
    for (const char* button : {"Resume", "Close", "Home"}) {
        SCOPED_TRACE(button);
        // A new set of openers for each button, destroyed at the end of the pass, so no screen or
        // listener carries over to the next one.
        Engine::SceneObject* openers = Make("Openers");
        int backs = 0;
        // The listener is bound from a plain function pointer, which can't capture the local
        // counter, so it reaches it through this static pointer, set anew in each pass.
        static int* s_backs;
        s_backs = &backs;
        Find<Engine::Button>(openers, "Stage/Back")->onClick.Add(Engine::Listener<>::Bind(+[] { ++*s_backs; }));
        auto* opener = Find<Game::UIButtonSettings>(openers, "Stage/PauseButton");
        opener->button()->Click();
        Frames(1);
        Engine::SceneObject* screen = opener->screen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Engine::Time::timeScale(), 0);
        // Time scale is 0 here, so reaching full size proves the pop-in runs on unscaled time.
        Frames(FramesFor(Game::POP_IN_SECONDS) + 1);
        EXPECT_FLOAT_EQ(screen->FindChild("Screen")->transform()->localScale().x, 1);

        Find<Engine::Button>(screen, std::string("Screen/") + button)->Click();
        // Game time returns within the click itself, while the screen is gone only after the
        // following frame.
        EXPECT_EQ(Engine::Time::timeScale(), 1);
        // Home clicks the stage's back button once; the other two must not touch it.
        EXPECT_EQ(backs, std::string(button) == "Home" ? 1 : 0);
        Frames(1);
        EXPECT_EQ(opener->screen(), nullptr);
        Engine::Destroy(openers);
        Frames(1);
    }
}

// Both screens open on the one event: only the screen of the part of the
// game in view may answer it, and a pause screen removed with its part of
// the game gives the time scale back.
TEST_F(ShellScreensTest, AnOpenerDropsItsScreenWhenItsPartOfTheGameHides) {
    Engine::SceneObject* openers = Make("Openers");
    auto* settingsOpener = Find<Game::UIButtonSettings>(openers, "Home/SettingsButton");
    auto* pauseOpener = Find<Game::UIButtonSettings>(openers, "Stage/PauseButton");
    settingsOpener->button()->Click();
    Frames(2);
    Engine::SceneObject* settingsRoot = settingsOpener->screen()->FindChild("Screen");
    EXPECT_TRUE(settingsRoot->activeSelf());
    // Close hides the screen's root but the opener still holds the screen; hiding the Home part
    // below is what drops it.
    Find<Engine::Button>(settingsOpener->screen(), "Screen/Close")->Click();

    openers->FindChild("Home")->SetActive(false);
    Frames(1);
    EXPECT_EQ(settingsOpener->screen(), nullptr);
    pauseOpener->button()->Click();
    Frames(2);
    // The pause screen answered the event that both kinds of screen open on, with the settings
    // screen already gone.
    EXPECT_EQ(Engine::Time::timeScale(), 0);
    // Hidden with the pause screen still open and none of its buttons pressed, so time has to be
    // given back by the removal itself.
    openers->FindChild("Stage")->SetActive(false);
    Frames(1);
    EXPECT_EQ(pauseOpener->screen(), nullptr);
    EXPECT_EQ(Engine::Time::timeScale(), 1);

    // Reopened: the settings screen is made anew and shows again.
    openers->FindChild("Home")->SetActive(true);
    settingsOpener->button()->Click();
    Frames(2);
    ASSERT_NE(settingsOpener->screen(), nullptr);
    EXPECT_TRUE(settingsOpener->screen()->FindChild("Screen")->activeSelf());
}

// One toast object, on top of the popup layer, in real time: pops in, stays,
// fades out and hides after 1.8 s even with game time stopped. A second
// message 0.2 s later takes over the same toast and starts it again.
TEST_F(ShellScreensTest, ToastsShareOneObjectAndRunTheirSequenceInRealTime) {
    // Takes the first place in the layer, so that the toast's index tells whether it is drawn on
    // top: 1 is above this object, 0 is below.
    Engine::SceneObject* other = Engine::SceneObject::Create("Other", popups);
    (void)other;
    Engine::Time::SetTimeScale(0);
    Game::UINotificationText::Push(Game::GameHelper::NO_ADS_MESSAGE);
    ASSERT_EQ(popups->childCount(), 2u);
    Engine::SceneObject* toast = popups->GetChild(1);
    auto* text = toast->GetComponent<Game::UINotificationText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->txtMain()->text(), Game::GameHelper::NO_ADS_MESSAGE);
    auto* group = toast->GetComponent<Engine::CanvasGroup>();

    // Twelve frames into the first toast, early enough that its sequence is still running when the
    // second message arrives.
    Frames(FramesFor(0.2f));
    popups->GetChild(1)->SetSiblingIndex(0);  // something else went on top meanwhile
    Game::UINotificationText::Push("second");
    EXPECT_EQ(popups->childCount(), 2u);
    EXPECT_EQ(popups->GetChild(1), toast) << "the same toast, drawn on top again";
    EXPECT_EQ(text->txtMain()->text(), "second");
    Frames(1);
    EXPECT_LT(group->alpha, 0.1f) << "the animation started again";

    // The content's resting height is three quarters of the toast's own height, so it is worked
    // out from the layout and not written as a fixed number.
    const float h = dynamic_cast<Engine::RectTransform*>(toast->transform())->rect().h;
    auto* content = dynamic_cast<Engine::RectTransform*>(toast->GetChild(0)->transform());
    // With the frame above, 25 frames have passed since the second message, just over 0.4 s, and
    // the pop-in is complete.
    Frames(FramesFor(0.4f));
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(content->localScale().x, 1);
    EXPECT_NEAR(content->anchoredPosition().y, h * 0.75f, 0.01f);
    // 1.4 s is 84 frames, less 2 makes 82, so this is frame 107 of the restarted toast. The end at
    // 1.8 s is frame 108: still showing here, hidden after the three frames below.
    Frames(FramesFor(0.5f + 0.9f) - 2);
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_GT(group->alpha, 0);
    Frames(3);
    EXPECT_FALSE(toast->activeSelf()) << "hidden 1.8 s after it started";
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

// Neither call has a result to compare; the test passes by getting to its end. The first push has
// no layer to go to, and the second has no template to load either.
TEST_F(ShellScreensTest, AToastWithoutTemplateOrLayerOnlyLogs) {
    Engine::Destroy(popups);
    // Runs a frame so the destroyed layer is really gone before the first push.
    Frames(1);
    Game::UINotificationText::Push("nowhere to show");
    Engine::Content::SetRoot(fs::path(TEST_CONTENT_DIR) / "none");
    Game::UINotificationText::Push("no template");
    SUCCEED();
}
