// The popup stack, its transitions on real time, the back key, and the confirm
// popup's answer.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "PopupTestWorld.h"
#include "engine/Content.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "framework/ui/UIButtonOpenPopup.h"
#include "framework/ui/UIPopupBehaviour.h"
#include "framework/ui/UIPopupConfirm.h"
#include "framework/ui/UIPopupTransition.h"

using namespace Korvel::Framework;
using Engine::SceneObject;
using PopupTestWorld::BackKey;
using PopupTestWorld::Frames;
using PopupTestWorld::Seconds;

namespace {

// Selects the transition parts a test popup gets. The default is the scale part alone, and the
// ratio matters only together with the background.
struct Parts {
    bool scale = true;
    bool background = false;
    float backgroundRatio = 0.5f;
};

class PopupTest : public ::testing::Test {
protected:
    // The canvas comes first because every popup built here is its child. The types are registered
    // before any test creates a component.
    void SetUp() override {
        canvas = PopupTestWorld::Begin();
        Engine::RegisterUiComponents();
        RegisterPopupTypes();
    }
    void TearDown() override { PopupTestWorld::End(); }

    // Built inactive and then switched on, as authored content is, so that
    // the transition parts are in place when the popup's creation hook runs.
    template <class P = UIPopupBehaviour>
    P* MakePopup(float open, float close, Parts parts = {}) {
        SceneObject* o = SceneObject::Create("Popup", canvas);
        o->SetActive(false);
        Engine::RectTransform::Ensure(o);
        o->AddComponent<Engine::CanvasGroup>();
        // The share is set right here, while the object is inactive, since the opening is put
        // together during activation and reads it then.
        if (parts.background) o->AddComponent<UIPopupTransitionBackground>()->_durationRatio = parts.backgroundRatio;
        if (parts.scale) o->AddComponent<UIPopupTransitionScale>();
        auto* p = o->AddComponent<P>();
        // Must come before the activation below, which already starts the opening. With an opening
        // of 0 the popup is even fully shown by the time SetActive returns.
        p->SetDurations(open, close);
        o->SetActive(true);
        return p;
    }
    // A popup takes input only when it is enabled and its canvas group is interactable, so both
    // have to hold.
    static bool Takes(UIPopupBehaviour* p) { return p->enabled() && p->canvasGroup()->interactable; }
    // Destruction may be requested in one frame and carried out later, so a popup that is pending
    // counts as gone as well as one whose handle is empty.
    static bool Gone(const Engine::Handle<UIPopupBehaviour>& p) { return !p || p->sceneObject()->isDestroyPending(); }

    SceneObject* canvas = nullptr;
};

TEST_F(PopupTest, SecondPopupCoversTheFirstAndTheBackKeyClosesOnlyTheTop) {
    // Real time: the game being paused changes nothing.
    Engine::Time::SetTimeScale(0);
    UIPopupBehaviour* a = MakePopup(0.2f, 0.2f);
    int aShown = 0;
    // Added after creation, which is early enough here because the opening lasts 0.2 s. The count
    // stays at 1 to the end and so also catches a second showing.
    a->onShow().AddListener(Engine::Listener<>::Make(this, "a", [&] { ++aShown; }));
    Seconds(0.3f);
    ASSERT_EQ(aShown, 1);
    EXPECT_TRUE(Takes(a));

    Engine::Handle<UIPopupBehaviour> b = MakePopup(0.2f, 0.2f);
    // Covering the first popup takes its input away as soon as the second is created, so two
    // popups never accept input together.
    EXPECT_FALSE(Takes(a));  // at once, not after B's opening
    EXPECT_TRUE(Takes(b.get()));
    EXPECT_EQ(UIPopupBehaviour::popupCount(), 2);
    Seconds(0.3f);

    BackKey();
    EXPECT_FALSE(Takes(b.get()));
    // While B plays its closing neither popup takes input. A gets it back only once B has left the
    // stack.
    EXPECT_FALSE(Takes(a));
    Seconds(0.1f);
    EXPECT_EQ(UIPopupBehaviour::popupCount(), 2);  // B still closing
    // 0.25 s since the back key, past the 0.2 s closing, so B is destroyed and its entry removed.
    Seconds(0.15f);
    EXPECT_FALSE(b);
    EXPECT_EQ(UIPopupBehaviour::popupCount(), 1);
    EXPECT_TRUE(Takes(a));
    // A is uncovered by handing input back, not by opening it again: no sequence runs, the scale
    // stays at 1 and onShow is not raised a second time.
    EXPECT_FALSE(a->sequence().isPlaying());  // no replay of its opening
    EXPECT_EQ(a->transform()->localScale().x, 1.0f);
    EXPECT_EQ(aShown, 1);
}

TEST_F(PopupTest, OpeningAndClosingTakeTheirDurations) {
    struct Case {
        // Both times are passed to SetDurations in seconds, and the two fields below hold what
        // should be measured for them.
        float open, close;
        float opensAfter;  // seconds until onShow (0: within the creation call)
        float goneAfter;   // seconds from Close until destroyed (0: within the call)
    };
    const Case cases[] = {
        {0.2f, 0.4f, 0.2f, 0.4f},  // the scale part plays back at half speed
        {0.2f, 0.2f, 0.2f, 0.2f},
        {0, 0, 0, 0},
        {0, 0.3f, 0, 0.3f},  // a plain wait
        {0.3f, 0, 0.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << " close " << c.close);
        int shown = 0;
        std::optional<float> shownAt;
        float t = 0;
        // A handle rather than a pointer, because the popup is destroyed within each round and the
        // loops below must be able to notice that.
        Engine::Handle<UIPopupBehaviour> p = MakePopup(c.open, c.close);
        // Creation already ran: a popup without opening is shown by now.
        if (p->sequence().isComplete()) shownAt = 0;
        p->onShow().AddListener(Engine::Listener<>::Make(this, "shown", [&] { ++shown; shownAt = t; }));
        // Steps single frames and keeps the time, which the listener copies when onShow comes. The
        // limit of 1 s ends the loop when the popup never shows, and the assertion then reports
        // it.
        while (!shownAt && t < 1) {
            Frames(1);
            t += PopupTestWorld::FRAME;
        }
        ASSERT_TRUE(shownAt);
        EXPECT_NEAR(*shownAt, c.opensAfter, 0.015f);

        p->Close();
        t = 0;
        // Gone already holds after Close when the closing is 0, so t stays 0 in that case.
        // Otherwise the frames count up to the configured length.
        while (!Gone(p) && t < 1) {
            Frames(1);
            t += PopupTestWorld::FRAME;
        }
        EXPECT_NEAR(t, c.goneAfter, 0.015f);
        // One frame more lets a destruction that was only pending take place, so that the handle
        // is empty and the stack is clear for the next round.
        Frames(1);
        EXPECT_FALSE(p);
        EXPECT_EQ(UIPopupBehaviour::popupCount(), 0);
    }
}

TEST_F(PopupTest, DimmedBackgroundFadesOverItsShareOfTheOpeningAndLastOfTheClosing) {
    // A ratio of 0.5 gives the fade 0.1 s of each 0.2 s transition: the first half of the opening
    // and the last half of the closing.
    UIPopupBehaviour* p = MakePopup(0.2f, 0.2f, {.scale = true, .background = true, .backgroundRatio = 0.5f});
    auto* part = p->sceneObject()->GetComponent<UIPopupTransitionBackground>();
    // Held by handle because the last check is that the background disappears with its popup.
    Engine::Handle<SceneObject> bg = part->background();
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->name(), "BG");
    // A sibling and not a child of the popup, so the scale part does not shrink the dimming along
    // with the popup.
    EXPECT_EQ(bg->parent(), p->sceneObject()->parent());
    EXPECT_EQ(bg->GetSiblingIndex() + 1, p->sceneObject()->GetSiblingIndex());  // right behind it
    auto alpha = [&] { return bg->GetComponent<Engine::Image>()->color.a; };

    Seconds(0.05f);
    // Halfway through the 0.1 s fade: half of the full alpha of 0.6. The next 0.05 s bring it to
    // the full value, while the popup itself goes on opening.
    EXPECT_NEAR(alpha(), 0.3f, 0.02f);
    Seconds(0.05f);
    EXPECT_NEAR(alpha(), 0.6f, 0.001f);
    Seconds(0.15f);

    p->Close();
    // 0.05 s into the closing the fade has not begun, as it waits for the second half. At 0.15 s
    // it is halfway, which gives 0.3 again, and after 0.25 s everything is over.
    Seconds(0.05f);
    EXPECT_NEAR(alpha(), 0.6f, 0.001f);  // the scale part goes back first
    Seconds(0.1f);
    EXPECT_NEAR(alpha(), 0.3f, 0.02f);
    Seconds(0.1f);
    EXPECT_FALSE(bg);  // lives exactly as long as its popup
}

TEST_F(PopupTest, AllowCloseFalseKeepsItOpenAgainstBackKeyAndBackgroundClick) {
    Engine::Handle<UIPopupBehaviour> p = MakePopup(0.1f, 0.1f, {.background = true});
    p->SetAllowClose(false);
    // Long enough for the 0.1 s opening, so the refusals below come from the disallowed close and
    // not from an opening that is still running.
    Seconds(0.2f);
    BackKey();
    p->sceneObject()->GetComponent<UIPopupTransitionBackground>()->background()->GetComponent<Engine::Button>()->Click();
    p->Close();
    // Twice the closing time, so a closing started by any of the three requests would have
    // destroyed the popup by now.
    Seconds(0.2f);
    ASSERT_TRUE(p);
    EXPECT_TRUE(Takes(p.get()));

    // Passes over the allow flag, which is still false here.
    p->ForceClose();
    Seconds(0.2f);
    EXPECT_FALSE(p);
}

TEST_F(PopupTest, BackgroundClickClosesWhenAllowed) {
    Engine::Handle<UIPopupBehaviour> p = MakePopup(0.1f, 0.1f, {.background = true});
    Seconds(0.2f);
    p->sceneObject()->GetComponent<UIPopupTransitionBackground>()->background()->GetComponent<Engine::Button>()->Click();
    Seconds(0.2f);
    EXPECT_FALSE(p);
}

TEST_F(PopupTest, CloseRequestsDuringTheOpeningAreIgnored) {
    Engine::Handle<UIPopupBehaviour> p = MakePopup(0.2f, 0.2f);
    int closing = 0;
    // Counts the start of a closing, so the test also notices one that begins and does not finish.
    p->onClose().AddListener(Engine::Listener<>::Make(this, "close", [&] { ++closing; }));
    Seconds(0.1f);
    p->Close();
    BackKey();
    // The requests are dropped and not kept for later: the remaining 0.1 s of opening and a full
    // 0.2 s closing would fit well into this time.
    Seconds(0.5f);
    EXPECT_TRUE(p);
    EXPECT_EQ(closing, 0);
}

TEST_F(PopupTest, PopupDestroyedUnderAnotherRemovesItsOwnEntry) {
    Engine::Handle<UIPopupBehaviour> a = MakePopup(0.1f, 0.1f);
    Engine::Handle<UIPopupBehaviour> b = MakePopup(0.1f, 0.1f);
    Seconds(0.2f);
    // Removes the lower popup without any closing. It has to take out its own entry by identity,
    // since dropping the top one would lose B and leave a dead popup in the stack.
    Engine::DestroyImmediate(a->sceneObject());
    EXPECT_EQ(UIPopupBehaviour::popupCount(), 1);
    EXPECT_EQ(UIPopupBehaviour::top(), b.get());
    EXPECT_TRUE(Takes(b.get()));

    // And the stack still works: B closes by the back key and nothing is left.
    BackKey();
    Seconds(0.2f);
    EXPECT_FALSE(b);
    EXPECT_EQ(UIPopupBehaviour::popupCount(), 0);
}

class ConfirmPopupTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // The content has to be set up before the template can be loaded from it. A failed
        // assertion here makes the framework skip the test body, so the tests can use the template
        // without checking it.
        Engine::Content::Initialise(TEST_CONTENT_DIR);
        Engine::RegisterUiComponents();
        RegisterPopupTypes();
        confirm = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Confirm");
        ASSERT_NE(confirm, nullptr);
    }
    Engine::Button* ButtonOf(UIPopupConfirm* p, const char* name) {
        // Nothing is checked on the way, so the name must be that of an existing child with a
        // button.
        return p->sceneObject()->FindChild(name)->GetComponent<Engine::Button>();
    }
    const Engine::ObjectTemplate* confirm = nullptr;
};

TEST_F(ConfirmPopupTest, CallbackRunsOnceAfterTheClosingWithWhetherYesWasPressed) {
    // Each way ends the popup by a different route. YesDuringOpening separates the answer from the
    // closing: Yes is pressed early, and the back key closes the popup later.
    enum class Way { BackKey, No, Yes, YesDuringOpening, Background };
    struct Case {
        const char* name;
        Way way;
        bool expected;
    };
    const Case cases[] = {
        {"back key", Way::BackKey, false},
        {"no", Way::No, false},
        {"yes", Way::Yes, true},
        {"yes while opening, then back key", Way::YesDuringOpening, true},
        {"background", Way::Background, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case and captured by reference in the callback, so the popup must have
        // finished before the round ends; the checks at the bottom make sure of it.
        std::vector<bool> answers;
        UIPopupConfirm* p = UIPopupHelper::CreateConfirm(confirm, "Quit?", "Really?", [&](bool yes) { answers.push_back(yes); });
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->sceneObject()->FindChild("Header")->GetComponent<Engine::RichText>()->text(), "Quit?");
        Engine::Handle<UIPopupBehaviour> handle = p;
        if (c.way == Way::YesDuringOpening) {
            Seconds(0.05f);
            ButtonOf(p, "Yes")->Click();
            // The press during the opening is remembered although it cannot close the popup yet,
            // which is why this case expects true after a back key.
            EXPECT_TRUE(p->confirmed());
        }
        // Lets the opening finish, since close requests made before that are ignored.
        Seconds(0.3f);
        ASSERT_TRUE(handle);  // still open: an early Yes does not close it
        switch (c.way) {
        case Way::BackKey:
        case Way::YesDuringOpening: BackKey(); break;
        case Way::No: ButtonOf(p, "No")->Click(); break;
        case Way::Yes: ButtonOf(p, "Yes")->Click(); break;
        case Way::Background:
            p->sceneObject()->GetComponent<UIPopupTransitionBackground>()->background()->GetComponent<Engine::Button>()->Click();
            break;
        }
        Seconds(0.1f);
        EXPECT_TRUE(answers.empty());  // not before the closing has played
        Seconds(0.2f);
        EXPECT_FALSE(handle);
        // Comparing the whole vector checks the answer and the count together: a missing or
        // repeated call fails just like a wrong value.
        EXPECT_EQ(answers, std::vector<bool>{c.expected});
    }
}

TEST_F(ConfirmPopupTest, NoClosesEvenWhenCloseIsNotAllowed) {
    UIPopupConfirm* p = UIPopupHelper::Create<UIPopupConfirm>(confirm);
    Engine::Handle<UIPopupBehaviour> handle = p;
    p->SetAllowClose(false);
    Seconds(0.3f);
    // Refused because closing is not allowed. It shows that the flag is in effect before No gets
    // past it.
    BackKey();
    Seconds(0.3f);
    ASSERT_TRUE(handle);
    ButtonOf(p, "No")->Click();
    Seconds(0.3f);
    EXPECT_FALSE(handle);
}

TEST_F(ConfirmPopupTest, CreateFallsBackToTheFirstCanvasAndAnnouncesThePopup) {
    // Without a root Create has to look for a canvas itself, and it keeps the one it found, as
    // popupRoot shows afterwards.
    UIPopupHelper::SetPopupRoot(nullptr);
    // A second child of the canvas, so that being last among the siblings means the popup was
    // really placed above something.
    SceneObject* other = SceneObject::Create("Other", canvas);
    Engine::RectTransform::Ensure(other);
    std::vector<UIPopupBehaviour*> announced;
    auto listener = Engine::Listener<UIPopupBehaviour*>::Make(this, "created", [&](UIPopupBehaviour* p) { announced.push_back(p); });
    UIPopupHelper::eventPopupCreated().Add(listener);

    UIPopupBehaviour* p = UIPopupHelper::Create(confirm);
    // The event is static and the listener writes to a local vector, so it must be removed before
    // the test returns.
    UIPopupHelper::eventPopupCreated().Remove(listener);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(UIPopupHelper::popupRoot(), canvas->transform());
    EXPECT_EQ(p->sceneObject()->parent(), canvas);
    EXPECT_EQ(p->sceneObject()->GetSiblingIndex(), canvas->childCount() - 1);  // above the others
    EXPECT_EQ(announced, std::vector<UIPopupBehaviour*>{p});
    // The template carries a confirm popup, so asking for another popup type gives null instead of
    // a wrongly typed pointer.
    EXPECT_EQ(UIPopupHelper::Create<UIPopupMessage>(confirm), nullptr);  // not that kind
}

TEST_F(ConfirmPopupTest, OpenButtonAndBackKeyEventOpenOnlyWhileNoPopupIsOpen) {
    SceneObject* screen = SceneObject::Create("Screen", canvas);
    auto* opener = screen->AddComponent<UIButtonOpenPopup>();
    // The opener is used without a button: it is reached through its SpawnPopup method, called by
    // name below.
    opener->SetPopup(confirm);
    std::vector<UIPopupBehaviour*> spawned;
    opener->eventSpawnPopup.Add(
        Engine::Listener<UIPopupBehaviour*>::Make(this, "spawned", [&](UIPopupBehaviour* p) { spawned.push_back(p); }));
    // The screen's back key opens the popup through a call by name, as content wires it.
    auto* back = screen->AddComponent<UIBackKeyEvent>();
    // Pairs a target object with a method name. The target is the screen object, and the call
    // finds the method on the opener component attached to it.
    back->onBack().authoredCalls().push_back({Engine::Handle<Engine::Object>(screen), "SpawnPopup"});

    // No popup is open, so the key reaches the screen and opens the first one. The listener
    // records it within the same call.
    BackKey();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(UIPopupBehaviour::popupCount(), 1);
    // Waits out the opening, during which the next back key would be ignored instead of closing
    // the popup.
    Seconds(0.3f);
    BackKey();  // the popup takes it: closes, and nothing new opens
    EXPECT_EQ(spawned.size(), 1u);
    Seconds(0.3f);
    EXPECT_EQ(UIPopupBehaviour::popupCount(), 0);
    // With the stack empty again the key goes back to the screen, so the opener works more than
    // once.
    BackKey();
    EXPECT_EQ(spawned.size(), 2u);
}

}  // namespace
