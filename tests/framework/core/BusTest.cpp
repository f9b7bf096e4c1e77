// The global typed bus and bus objects. The listener-list rules underneath are
// tested in ListenerListTest; these cases are the buses' own.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/World.h"
#include "framework/core/EventBus.h"
#include "framework/core/IEvent.h"
#include "framework/core/StaticBus.h"

using namespace Engine;
namespace KF = Korvel::Framework;

namespace {

struct EventScore : KF::IEvent {
    int points = 0;
};
struct EventBackLike : KF::IEvent {};  // field-less: posted as nullptr
struct EventUnheard : KF::IEvent {};   // never subscribed
struct EventMood : KF::IEvent {
    std::string mood;
};

std::vector<std::string> g_heard;

class Hearer {
public:
    explicit Hearer(std::string name) : _name(std::move(name)) {}
    void StaticBus_Score(EventScore* e) { g_heard.push_back(_name + ":" + std::to_string(e ? e->points : -1)); }
    void StaticBus_Back(EventBackLike* e) { g_heard.push_back(_name + (e ? ":back" : ":back(null)")); }
    void StaticBus_Mood(EventMood* e) { g_heard.push_back(_name + ":" + e->mood); }
    void Throw(EventScore*) {
        g_heard.push_back(_name + ":throw");
        throw std::runtime_error("handler failed");
    }
    // Unsubscribes `victim` from the score bus during a post.
    void DropVictim(EventScore*) {
        g_heard.push_back(_name + ":drop");
        KF::StaticBus<EventScore>::Unsubscribe(KF::Listener<EventScore*>::Bind(victim, &Hearer::StaticBus_Score));
    }
    Hearer* victim = nullptr;

private:
    std::string _name;
};

using ScoreBus = KF::StaticBus<EventScore>;
KF::Listener<EventScore*> Score(Hearer* l) { return KF::Listener<EventScore*>::Bind(l, &Hearer::StaticBus_Score); }

std::vector<std::string> PostScore(int points) {
    g_heard.clear();
    EventScore e;
    e.points = points;
    ScoreBus::Post(&e);
    return std::exchange(g_heard, {});
}

class BusTest : public ::testing::Test {
protected:
    void SetUp() override { g_heard.clear(); }
    // The static score bus outlives each case; leave it as found.
    void TearDown() override {
        for (Hearer* l : {&a, &b, &c})
            for (int i = 0; i < 4; ++i) {
                ScoreBus::Unsubscribe(Score(l));
                ScoreBus::Unsubscribe(KF::Listener<EventScore*>::Bind(l, &Hearer::Throw));
                ScoreBus::Unsubscribe(KF::Listener<EventScore*>::Bind(l, &Hearer::DropVictim));
            }
    }
    Hearer a{"a"}, b{"b"}, c{"c"};
};

TEST_F(BusTest, PostingWithoutSubscribersDoesNothing) {
    EventUnheard e;
    EXPECT_NO_THROW(KF::StaticBus<EventUnheard>::Post(&e));
    EXPECT_NO_THROW(KF::StaticBus<EventUnheard>::Post(nullptr));
    // A bus whose subscribers have all left is as quiet.
    ScoreBus::Subscribe(Score(&a));
    ScoreBus::Unsubscribe(Score(&a));
    EXPECT_TRUE(PostScore(1).empty());
}

TEST_F(BusTest, FieldLessEventsArePostedEmpty) {
    KF::StaticBus<EventBackLike>::Subscribe(KF::Listener<EventBackLike*>::Bind(&a, &Hearer::StaticBus_Back));
    KF::StaticBus<EventBackLike>::Post(nullptr);
    KF::StaticBus<EventBackLike>::Unsubscribe(KF::Listener<EventBackLike*>::Bind(&a, &Hearer::StaticBus_Back));
    KF::StaticBus<EventBackLike>::Post(nullptr);
    EXPECT_EQ(g_heard, std::vector<std::string>{"a:back(null)"});
}

TEST_F(BusTest, SubscribedTwiceIsCalledTwiceAndOneUnsubscribeWithAFreshWrapperLeavesOne) {
    ScoreBus::Subscribe(Score(&a));
    ScoreBus::Subscribe(Score(&b));
    ScoreBus::Subscribe(Score(&a));
    EXPECT_EQ(PostScore(5), (std::vector<std::string>{"a:5", "b:5", "a:5"}));
    ScoreBus::Unsubscribe(Score(&a));
    EXPECT_EQ(PostScore(6), (std::vector<std::string>{"a:6", "b:6"}));
    ScoreBus::Unsubscribe(Score(&a));
    EXPECT_EQ(PostScore(7), std::vector<std::string>{"b:7"});
}

TEST_F(BusTest, AListenerUnsubscribedDuringAPostIsStillCalledLaterInThatPostOnly) {
    a.victim = &b;
    ScoreBus::Subscribe(KF::Listener<EventScore*>::Bind(&a, &Hearer::DropVictim));
    ScoreBus::Subscribe(Score(&b));
    EXPECT_EQ(PostScore(1), (std::vector<std::string>{"a:drop", "b:1"}));
    EXPECT_EQ(PostScore(2), std::vector<std::string>{"a:drop"});
}

TEST_F(BusTest, ThrowingListenerEndsThePostForThatPostOnly) {
    ScoreBus::Subscribe(Score(&a));
    ScoreBus::Subscribe(KF::Listener<EventScore*>::Bind(&b, &Hearer::Throw));
    ScoreBus::Subscribe(Score(&c));
    g_heard.clear();
    EventScore e;
    e.points = 3;
    EXPECT_THROW(ScoreBus::Post(&e), std::runtime_error);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:3", "b:throw"}));
    // The subscriptions stand: remove the thrower and all the rest hear the next post.
    ScoreBus::Unsubscribe(KF::Listener<EventScore*>::Bind(&b, &Hearer::Throw));
    EXPECT_EQ(PostScore(4), (std::vector<std::string>{"a:4", "c:4"}));
}

// The program's pattern: subscribe in the creation hook, unsubscribe with fresh
// wrappers in the destruction hook, so a destroyed component is never called.
class ScoreKeeper : public Component {
public:
    int total = 0;
    void StaticBus_Score(EventScore* e) { total += e->points; }

protected:
    void OnCreated() override { ScoreBus::Subscribe(KF::Listener<EventScore*>::Bind(this, &ScoreKeeper::StaticBus_Score)); }
    void OnDestroying() override {
        ScoreBus::Unsubscribe(KF::Listener<EventScore*>::Bind(this, &ScoreKeeper::StaticBus_Score));
    }
};

TEST_F(BusTest, ComponentsLeaveTheBusWhenDestroyed) {
    World::instance().Reset();
    SceneObject* o = SceneObject::Create("Keeper");
    ScoreKeeper* k = o->AddComponent<ScoreKeeper>();
    PostScore(2);
    EXPECT_EQ(k->total, 2);
    DestroyImmediate(o);
    PostScore(3);  // would reach freed memory if the subscription stayed
    World::instance().Reset();
}

// ---- bus objects ----------------------------------------------------------------

TEST_F(BusTest, EachBusReachesOnlyItsOwnListeners) {
    KF::EventBus one, two, silent;
    one.Subscribe<EventScore>(Score(&a));
    two.Subscribe<EventScore>(Score(&b));
    two.Subscribe<EventMood>(KF::Listener<EventMood*>::Bind(&c, &Hearer::StaticBus_Mood));

    EventScore score;
    score.points = 8;
    EventMood mood;
    mood.mood = "calm";
    one.Post(&score);
    EXPECT_EQ(std::exchange(g_heard, {}), std::vector<std::string>{"a:8"});
    two.Post(&score);
    two.Post(&mood);
    EXPECT_EQ(std::exchange(g_heard, {}), (std::vector<std::string>{"b:8", "c:calm"}));
    one.Post(&mood);      // no listener of this type on this bus
    silent.Post(&score);  // never subscribed at all
    silent.Unsubscribe<EventScore>(Score(&a));
    EXPECT_TRUE(g_heard.empty());
    // The static bus of the type is a different thing again.
    EXPECT_TRUE(PostScore(1).empty());
}

TEST_F(BusTest, InterfacesReachTheSameBus) {
    KF::EventBus bus;
    const KF::IReadOnlyEventBus& subscribers = bus;
    const KF::IEventBus& posters = bus;
    subscribers.Subscribe<EventScore>(Score(&a));
    EventScore e;
    posters.Post(&e);
    subscribers.Unsubscribe<EventScore>(Score(&a));  // a fresh wrapper
    posters.Post(&e);
    EXPECT_EQ(g_heard, std::vector<std::string>{"a:0"});
}

TEST_F(BusTest, ANewBusDoesNotInheritTheListenersOfADestroyedOne) {
    std::optional<KF::EventBus> bus;
    bus.emplace();
    bus->Subscribe<EventScore>(Score(&a));
    bus.reset();
    bus.emplace();  // in the same storage
    EventScore e;
    bus->Post(&e);
    EXPECT_TRUE(g_heard.empty());
}

}  // namespace
