// Pointer input on the canvas: the raycaster's answer (topmost first), and
// the event system turning pointer and touch input into down, up, click,
// enter, exit and drag for handler components, with disabled components,
// canvas groups and scroll views in the way.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectClip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

using namespace Engine;

namespace {

// Builds small canvases out of images and buttons, feeds them made-up pointer and touch input one
// frame at a time, and compares what the handlers heard with an exact expected sequence. The
// fixture's helpers place boxes by screen point and wrap each move, press or release in a frame of
// its own, and the event system then calls the handlers. Recorders append to this one shared list
// and buttons bump counters, so both order and number of events are checked. Tests with several
// phases clear the list between them, since leftovers would break the exact comparison.
std::vector<std::string> g_log;

// Writes "<tag>:<event>" for every pointer event it gets.
class Recorder : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler {
public:
    Recorder() : Component(false) {}
    std::string tag;
    void OnPointerDown(const PointerEventData&) override { g_log.push_back(tag + ":down"); }
    void OnPointerUp(const PointerEventData&) override { g_log.push_back(tag + ":up"); }
    void OnPointerClick(const PointerEventData&) override { g_log.push_back(tag + ":click"); }
    void OnPointerEnter(const PointerEventData&) override { g_log.push_back(tag + ":enter"); }
    void OnPointerExit(const PointerEventData&) override { g_log.push_back(tag + ":exit"); }
};

// Fails in its down handler on purpose, to be placed beside a recorder on the same object.
class Thrower : public Component, public PointerDownHandler {
public:
    Thrower() : Component(false) {}
    void OnPointerDown(const PointerEventData&) override { throw std::runtime_error("boom"); }
};

using Log_ = std::vector<std::string>;

class UiInputTest : public ::testing::Test {
protected:
    static constexpr int W = 800, H = 600;

    // The world, the input feed, the pointer states and the event list are all global, so each is
    // reset here; otherwise a hover or press left by one test would add events to the next.
    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
        InputFeed::Reset();
        EventSystem::ResetPointers();
        g_log.clear();
        // The screen size comes before the canvas, because MakeCanvas runs a layout that depends
        // on it.
        Screen::SetSize(W, H);
        _canvas = MakeCanvas("Canvas", 0);
    }
    void TearDown() override {
        World::instance().Reset();
        InputFeed::Reset();
        EventSystem::ResetPointers();
        Log::SetFileEnabled(true);
    }

    // A root canvas whose units are screen pixels.
    static SceneObject* MakeCanvas(const char* name, int order) {
        SceneObject* o = SceneObject::Create(name);
        RectTransform::Ensure(o);
        auto* canvas = o->AddComponent<Canvas>();
        // With the reference equal to the screen size the scale is 1, so a size of 100 units
        // covers 100 pixels.
        canvas->referenceSize = {W, H};
        canvas->sortingOrder = order;
        Canvas::UpdateLayouts();
        return o;
    }

    // A rectangle centred on a screen point.
    static RectTransform* Box(const char* name, SceneObject* parent, Vec2 centre, Vec2 size) {
        RectTransform* rt = RectTransform::Ensure(SceneObject::Create(name, parent));
        rt->SetSizeDelta(size);
        // The position is set in world space, so the centre is a screen point even for a nested
        // box: a child of a panel is given screen coordinates, not an offset from its parent.
        rt->SetPosition(Canvas::ScreenToWorld({centre.x, centre.y}));
        Canvas::UpdateLayouts();
        return rt;
    }
    static Image* ImageBox(const char* name, SceneObject* parent, Vec2 centre, Vec2 size) {
        return Box(name, parent, centre, size)->sceneObject()->AddComponent<Image>();
    }
    static Recorder* Record(SceneObject* o, const char* tag) {
        auto* r = o->AddComponent<Recorder>();
        r->tag = tag;
        return r;
    }
    // The button is 100 x 100, so one centred on 200, 200 spans 150 to 250 both ways. Its listener
    // writes through the raw counter pointer, so the counter has to outlive the button.
    static Button* ButtonBox(const char* name, SceneObject* parent, Vec2 centre, int* clicks) {
        Image* image = ImageBox(name, parent, centre, {100, 100});
        auto* b = image->sceneObject()->AddComponent<Button>();
        b->onClick.Add(Listener<>::Make(clicks, clicks, [clicks] { ++*clicks; }));
        return b;
    }

    // Input must be fed between BeginFrame and ProcessFrame to belong to this frame. Called
    // without a feed, it lets a frame pass with no new input.
    static void Frame(const std::function<void()>& feed = {}) {
        InputFeed::BeginFrame();
        if (feed) feed();
        EventSystem::ProcessFrame();
    }
    static void MoveTo(Vec2 p) { Frame([&] { InputFeed::MovePointer({p.x, p.y}); }); }
    // Move and press share a frame, so a press on a fresh target gives enter and then down without
    // a MoveTo first.
    static void Press(Vec2 p) {
        Frame([&] {
            InputFeed::MovePointer({p.x, p.y});
            InputFeed::PressPointer(0);
        });
    }
    // The pointer moves before it lets go, so the release counts at this point and not where the
    // press was.
    static void Release(Vec2 p) {
        Frame([&] {
            InputFeed::MovePointer({p.x, p.y});
            InputFeed::ReleasePointer(0);
        });
    }
    static void Click(Vec2 p) {
        Press(p);
        Release(p);
    }
    // Keeps the order of the hits, so comparing the names also checks which one is on top.
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> names;
        for (const RaycastHit& h : hits) names.push_back(h.sceneObject->name());
        return names;
    }

    SceneObject* _canvas = nullptr;
};

TEST_F(UiInputTest, RaycastReturnsWhatLiesUnderThePointTopmostFirst) {
    // Back fills the whole screen, so it turns up at every tested point except the one at x -10.
    Image* back = ImageBox("Back", _canvas, {400, 300}, {800, 600});
    Image* panel = ImageBox("Panel", back->sceneObject(), {400, 300}, {300, 300});
    // Icon spans 375 to 425 and Panel 150 to 450 vertically, so the point 400, 200 is on Panel but
    // above Icon.
    ImageBox("Icon", panel->sceneObject(), {400, 300}, {50, 50});
    ImageBox("Cover", _canvas, {100, 300}, {200, 600});
    ImageBox("Ghost", _canvas, {700, 100}, {100, 100})->raycastTarget = false;
    ImageBox("Off", _canvas, {700, 100}, {100, 100})->SetEnabled(false);
    Image* pass = ImageBox("Pass", _canvas, {700, 500}, {100, 100});
    // The flag covers the whole subtree: PassChild is an ordinary target, yet it is missing from
    // the hits at 700, 500 as well.
    pass->sceneObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    ImageBox("PassChild", pass->sceneObject(), {700, 500}, {100, 100});
    Image* viewport = ImageBox("Viewport", _canvas, {400, 550}, {200, 50});
    viewport->sceneObject()->AddComponent<RectClip>();
    // Clipped spans x 200 to 600 while its clipping parent spans 300 to 500. At 250 it is inside
    // its own rectangle but cut away; at 450 it is hit.
    ImageBox("Clipped", viewport->sceneObject(), {400, 550}, {400, 50});
    // Sorting order ranks whole canvases: Top on order 1 comes before everything on the main
    // canvas, and Below on order -1 comes after it, although both were created later.
    ImageBox("Top", MakeCanvas("Overlay", 1), {50, 50}, {60, 60});
    ImageBox("Below", MakeCanvas("Under", -1), {50, 50}, {60, 60});
    SceneObject* hidden = ImageBox("Hidden", _canvas, {600, 300}, {50, 50})->sceneObject();
    hidden->SetActive(false);

    struct Case {
        Vec2 point;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {{400, 300}, {"Icon", "Panel", "Back"}},
        {{400, 200}, {"Panel", "Back"}},
        {{100, 300}, {"Cover", "Back"}},
        {{50, 50}, {"Top", "Cover", "Back", "Below"}},
        {{700, 100}, {"Back"}},   // not a target, disabled
        {{700, 500}, {"Back"}},   // a group that lets raycasts through
        {{600, 300}, {"Back"}},   // an inactive object
        {{250, 550}, {"Back"}},   // outside the clip
        {{450, 550}, {"Clipped", "Viewport", "Back"}},
        {{-10, 300}, {}},
    };
    // One list serves all cases, so a raycast has to replace the old contents; hits left from an
    // earlier point would fail the comparison.
    std::vector<RaycastHit> hits;
    for (const Case& c : cases) {
        Raycaster::RaycastAll({c.point.x, c.point.y}, hits);
        EXPECT_EQ(Names(hits), c.hits) << "at " << c.point.x << ", " << c.point.y;
    }
    // A raycaster on a canvas answers for that canvas alone.
    _canvas->AddComponent<Raycaster>()->Raycast({50, 50}, hits);
    // Top and Below lie under this point too, but belong to the other two canvases.
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"Cover", "Back"}));
}

TEST_F(UiInputTest, ButtonClicksWhenAPressThatBeganOnItEndsOnIt) {
    struct Case {
        const char* name;
        Vec2 press, release;
        int clicks;
    };
    const Vec2 on{200, 200}, off{600, 400};
    const Case cases[] = {
        {"pressed and released on it", on, on, 1},
        {"slid off before the release", on, off, 0},
        {"pressed elsewhere, released on it", off, on, 0},
    };
    for (const Case& c : cases) {
        int clicks = 0;
        Button* b = ButtonBox("Button", _canvas, on, &clicks);
        Press(c.press);
        Release(c.release);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // Destroyed at once, because the next case puts a new button in the same place and this
        // button's listener points to a counter that ends with the loop pass.
        DestroyImmediate(b->sceneObject());
        // Runs a frame with the pointer on empty canvas, so the next case does not start with it
        // resting where the new button appears.
        MoveTo(off);
    }
    // Down and up within one frame still clicks.
    int clicks = 0;
    ButtonBox("Quick", _canvas, on, &clicks);
    // The pointer is already up again when the frame is processed, so the press must be taken from
    // the recorded input and not from the final button state.
    Frame([&] {
        InputFeed::MovePointer({on.x, on.y});
        InputFeed::PressPointer(0);
        InputFeed::ReleasePointer(0);
    });
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, EventsBubbleToTheFirstHandlerAndSkipDisabledComponents) {
    // Card spans 200 to 400 and Face 250 to 350, so at 300, 300 the topmost hit is Face and events
    // start their way up from there.
    Image* card = ImageBox("Card", _canvas, {300, 300}, {200, 200});
    Record(card->sceneObject(), "card");
    Image* face = ImageBox("Face", card->sceneObject(), {300, 300}, {100, 100});
    Recorder* faceRecorder = Record(face->sceneObject(), "face");
    int clicks = 0;
    Button* button = face->sceneObject()->AddComponent<Button>();
    button->onClick.Add(Listener<>::Make(&clicks, &clicks, [&] { ++clicks; }));

    // Switched off, the face's recorder and button hear nothing; the press
    // goes on up to the card.
    faceRecorder->SetEnabled(false);
    button->SetEnabled(false);
    MoveTo({300, 300});
    Click({300, 300});
    MoveTo({700, 500});
    EXPECT_EQ(g_log, (Log_{"card:enter", "card:down", "card:up", "card:click", "card:exit"}));
    EXPECT_EQ(clicks, 0);

    // Switched on, the face takes the press: the card only sees enter and exit.
    g_log.clear();
    faceRecorder->SetEnabled(true);
    button->SetEnabled(true);
    MoveTo({300, 300});
    Click({300, 300});
    MoveTo({700, 500});
    // Enter and exit reach both objects on the way up, inner one first, while down, up and click
    // stop at the face. Its recorder and its button share the object, and both hear the click.
    EXPECT_EQ(g_log, (Log_{"face:enter", "card:enter", "face:down", "face:up", "face:click", "face:exit", "card:exit"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, HoverEntersAndExitsUpToTheSharedAncestor) {
    // A spans x 200 to 600, with B at 250 to 350 and C at 450 to 550, so 400, 250 is on A between
    // its two children.
    Image* a = ImageBox("A", _canvas, {400, 300}, {400, 200});
    Record(a->sceneObject(), "a");
    Record(ImageBox("B", a->sceneObject(), {300, 300}, {100, 100})->sceneObject(), "b");
    Record(ImageBox("C", a->sceneObject(), {500, 300}, {100, 100})->sceneObject(), "c");
    MoveTo({300, 300});
    EXPECT_EQ(g_log, (Log_{"b:enter", "a:enter"}));
    g_log.clear();
    MoveTo({500, 300});
    // The pointer never left A, the parent of both, so A logs neither an exit nor a second enter.
    EXPECT_EQ(g_log, (Log_{"b:exit", "c:enter"}));
    g_log.clear();
    MoveTo({400, 250});
    EXPECT_EQ(g_log, (Log_{"c:exit"}));
    g_log.clear();
    MoveTo({10, 10});
    EXPECT_EQ(g_log, (Log_{"a:exit"}));
}

TEST_F(UiInputTest, CanvasGroupThatIsNotInteractableBlocksItsSubtree) {
    Record(ImageBox("Behind", _canvas, {400, 300}, {300, 300})->sceneObject(), "behind");
    // Same rectangle as Behind but a later sibling, so it covers it completely.
    Image* panel = ImageBox("Panel", _canvas, {400, 300}, {300, 300});
    auto* group = panel->sceneObject()->AddComponent<CanvasGroup>();
    int clicks = 0;
    Button* button = ButtonBox("Button", panel->sceneObject(), {400, 300}, &clicks);
    Record(button->sceneObject(), "inside");

    group->interactable = false;
    MoveTo({400, 300});
    Click({400, 300});
    // Clicking from code is refused too, not just clicking with the pointer.
    button->Click();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isClickable());
    // The panel still stops the pointer: nothing behind it hears anything.
    EXPECT_TRUE(g_log.empty()) << testing::PrintToString(g_log);

    group->interactable = true;
    // Moves away first so that coming back is a fresh enter. There is no exit in the log, because
    // the recorder never got an enter while the group was off.
    MoveTo({10, 10});
    MoveTo({400, 300});
    Click({400, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(g_log, (Log_{"inside:enter", "inside:down", "inside:up", "inside:click"}));

    // A press under way when the group turns off still ends, without a click.
    g_log.clear();
    Press({400, 300});
    group->interactable = false;
    Release({400, 300});
    // The up goes to the object that took the down even though its group is now off; just the
    // click is withheld. The hover is not ended either, so no exit appears yet.
    EXPECT_EQ(g_log, (Log_{"inside:down", "inside:up"}));
    EXPECT_EQ(clicks, 1);

    // Letting raycasts through, the group's subtree is not there for the pointer.
    g_log.clear();
    group->interactable = true;
    group->blocksRaycasts = false;
    Click({400, 300});
    // The hit changes from the button to what lies behind the panel, and this is what finally
    // brings the button's exit.
    EXPECT_EQ(g_log, (Log_{"inside:exit", "behind:enter", "behind:down", "behind:up", "behind:click"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, DraggingAScrollViewScrollsInsteadOfClicking) {
    Image* viewportImage = ImageBox("Tray", _canvas, {400, 300}, {400, 100});
    SceneObject* viewport = viewportImage->sceneObject();
    auto* scroll = viewport->AddComponent<ScrollView>();
    RectTransform* content = RectTransform::Ensure(SceneObject::Create("Content", viewport));
    // Anchor and pivot both sit at the left middle, so the anchored x is the scroll offset itself:
    // 0 at the start and negative once the content has moved left.
    content->SetAnchors({0, .5f}, {0, .5f});
    content->SetPivot({0, .5f});
    content->SetAnchoredPosition({0, 0});
    auto* grid = content->sceneObject()->AddComponent<GridLayout>();
    grid->cell = {80, 80};
    grid->gap = {10, 0};
    grid->order = GridLayout::Order::ColumnsFirst;
    // One item per line in column order makes a single row that grows to the right.
    grid->perLine = 1;
    grid->fitContent = true;
    scroll->content = content;
    int clicks = 0;
    // Place and size given here do not matter, since the grid arranges the items in its 80 x 80
    // cells. All ten share one counter, so a click on any of them would show.
    for (int i = 0; i < 10; ++i) ButtonBox("Item", content->sceneObject(), {0, 0}, &clicks);
    Canvas::UpdateLayouts();
    EXPECT_FLOAT_EQ(content->rect().w, 10 * 80 + 9 * 10);
    // The first item's centre: 40 in from the viewport's left edge at x 200.
    const Vec2 first{240, 300};

    // Pulled right at the start: the content stays put, and no click.
    Press(first);
    // Each step is a frame of its own, as in a real drag, and the pointer ends 60 pixels right of
    // the press.
    for (int x = 250; x <= 300; x += 10) MoveTo({static_cast<float>(x), 300});
    Release({300, 300});
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);

    // Pulled left by 60 pixels, it follows (past the 10-pixel threshold).
    Press(first);
    for (int x = 230; x >= 180; x -= 10) MoveTo({static_cast<float>(x), 300});
    Release({180, 300});
    EXPECT_EQ(clicks, 0);
    // The offset is the full distance from the press, 180 - 240 = -60; the threshold is not taken
    // off it.
    EXPECT_NEAR(content->anchoredPosition().x, -60, 0.01f);

    // Far left: it stops with its right end at the viewport's right edge.
    Press({400, 300});
    for (int x = 350; x >= -1000; x -= 50) MoveTo({static_cast<float>(x), 300});
    Release({-1000, 300});
    // The pull of 1400 pixels is far more than there is to scroll: the 890 wide content in the 400
    // wide viewport stops at -490.
    EXPECT_NEAR(content->anchoredPosition().x, 400 - 890, 0.01f);

    // A press that stays within the threshold is still a click.
    Press({580, 300});
    MoveTo({585, 300});
    Release({585, 300});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, TouchesAreTrackedFingerByFinger) {
    int clicksA = 0, clicksB = 0;
    Record(ButtonBox("A", _canvas, {200, 300}, &clicksA)->sceneObject(), "a");
    ButtonBox("B", _canvas, {600, 300}, &clicksB);
    MoveTo({10, 10});  // the primary pointer out of the way
    Frame([] {
        InputFeed::TouchDown(1, {200, 300});
        InputFeed::TouchDown(2, {600, 300});
    });
    // Just A has a recorder, so finger 2 pressing B leaves no line here; B is checked through its
    // counter.
    EXPECT_EQ(g_log, (Log_{"a:enter", "a:down"}));
    EXPECT_TRUE(EventSystem::IsPointerOverUi(1));
    EXPECT_TRUE(EventSystem::IsPointerOverUi(2));
    Frame([] {
        // In one frame finger 1 lifts on A while finger 2 slides off B, which ends at x 650. Were
        // the two mixed up, A would lose its click or B would gain one.
        InputFeed::TouchUp(1, {200, 300});
        InputFeed::TouchMove(2, {700, 500});
    });
    Frame([] { InputFeed::TouchUp(2, {700, 500}); });
    Frame();
    EXPECT_EQ(g_log, (Log_{"a:enter", "a:down", "a:up", "a:click", "a:exit"}));
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    // Finger 1 was last seen on A, but once lifted it is over nothing.
    EXPECT_FALSE(EventSystem::IsPointerOverUi(1));
}

TEST_F(UiInputTest, IsPointerOverUiAsksTheRaycast) {
    ImageBox("Solid", _canvas, {200, 200}, {100, 100});
    ImageBox("Ghost", _canvas, {600, 200}, {100, 100})->raycastTarget = false;
    struct Case {
        Vec2 pointer;
        bool over;
    };
    // The primary pointer has id 0. Its second point lies on Ghost, an image that is no raycast
    // target and so does not count as UI.
    for (const Case& c : {Case{{200, 200}, true}, Case{{600, 200}, false}, Case{{400, 500}, false}}) {
        MoveTo(c.pointer);
        EXPECT_EQ(EventSystem::IsPointerOverUi(0), c.over) << c.pointer.x << ", " << c.pointer.y;
    }
    EXPECT_FALSE(EventSystem::IsPointerOverUi(3)) << "a finger that is not down";
}

TEST_F(UiInputTest, HandlerThatThrowsIsLoggedAndTheOthersStillHear) {
    std::vector<std::string> errors;
    const int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    Image* image = ImageBox("Target", _canvas, {400, 300}, {100, 100});
    // Thrower and recorder share the object, so both are due the same down event.
    image->sceneObject()->AddComponent<Thrower>();
    Record(image->sceneObject(), "target");
    Press({400, 300});
    // The sink writes to a local vector, so it is removed before the checks, where a failed ASSERT
    // would leave the test early.
    Log::RemoveSink(sink);
    EXPECT_EQ(g_log, (Log_{"target:enter", "target:down"}));
    // Stops the test here if nothing was logged, since the next lines read the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos) << errors[0];
    // The message names the object by its path from the canvas, not just by its own name.
    EXPECT_NE(errors[0].find("Canvas/Target"), std::string::npos) << errors[0];
}

}  // namespace
