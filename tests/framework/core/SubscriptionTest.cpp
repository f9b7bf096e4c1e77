// Subscriptions: the listener goes when its holder does, whichever of list and
// holder dies first, and whatever the list is (plain list, global bus, bus
// object, UI event).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/UiEvent.h"
#include "framework/core/EventBus.h"
#include "framework/core/IEvent.h"
#include "framework/core/Listeners.h"
#include "framework/core/StaticBus.h"

namespace KF = Korvel::Framework;
using Engine::Subscription;

namespace {

std::vector<std::string> g_calls;

struct EventTick : KF::IEvent {};

class Owner {
public:
    explicit Owner(std::string name) : _name(std::move(name)) {}
    void Hit(int) { g_calls.push_back(_name); }
    void Tick(EventTick*) { g_calls.push_back(_name); }
    void Click() { g_calls.push_back(_name); }

private:
    std::string _name;
};

std::vector<std::string> Take() { return std::exchange(g_calls, {}); }

class SubscriptionTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Owner a{"a"}, b{"b"};
};

// One way into each kind of list: subscribe `owner`, fire the list.
struct Kind {
    const char* name;
    std::function<Subscription(Owner&)> listen;
    std::function<void()> fire;
};

KF::ListenerList<int> s_plain;
KF::EventBus s_busObject;
Engine::UiEvent s_uiEvent;

std::vector<Kind> Kinds() {
    return {
        {"list", [](Owner& o) { return s_plain.Listen(&o, &Owner::Hit); }, [] { s_plain.Invoke(1); }},
        {"static bus", [](Owner& o) { return KF::StaticBus<EventTick>::Listen(&o, &Owner::Tick); },
         [] { KF::StaticBus<EventTick>::Post(nullptr); }},
        {"bus object", [](Owner& o) { return s_busObject.Listen<EventTick>(&o, &Owner::Tick); },
         [] { s_busObject.Post<EventTick>(nullptr); }},
        {"ui event", [](Owner& o) { return s_uiEvent.Listen(Engine::Listener<>::Bind(&o, &Owner::Click)); },
         [] { s_uiEvent.Invoke(); }},
    };
}

TEST_F(SubscriptionTest, EveryKindOfListDropsTheListenerWhenTheSubscriptionGoes) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        {
            Subscription held = kind.listen(a);
            EXPECT_TRUE(held);
            kind.fire();
            EXPECT_EQ(Take(), std::vector<std::string>{"a"});
        }
        kind.fire();
        EXPECT_TRUE(Take().empty());
    }
}

TEST_F(SubscriptionTest, MovingHandsTheEntryOverAndAssigningDropsTheOldOne) {
    KF::ListenerList<int> list;
    Subscription first = list.Listen(&a, &Owner::Hit);
    Subscription moved = std::move(first);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): moved-from reads empty
    EXPECT_TRUE(moved);
    first = Subscription();  // assigning empty over moved-from ends nothing
    list.Invoke(0);
    EXPECT_EQ(Take(), std::vector<std::string>{"a"});

    // A held subscription replaced by another: the old listener leaves.
    moved = list.Listen(&b, &Owner::Hit);
    list.Invoke(0);
    EXPECT_EQ(Take(), std::vector<std::string>{"b"});

    // Kept in a growing vector (moves on reallocation), each still ends once.
    std::vector<Subscription> many;
    for (int i = 0; i < 9; ++i) many.push_back(list.Listen(&a, &Owner::Hit));
    EXPECT_EQ(list.count(), 10u);
    many.clear();
    moved.Reset();
    EXPECT_TRUE(list.empty());
}

TEST_F(SubscriptionTest, AListGoneFirstLeavesAnEmptySubscriptionThatEndsSafely) {
    Subscription outlives;
    {
        auto list = std::make_unique<KF::ListenerList<int>>();
        outlives = list->Listen(&a, &Owner::Hit);
        EXPECT_TRUE(outlives);
    }
    EXPECT_FALSE(outlives);
    outlives.Reset();  // and its destructor: nothing to touch (sanitizers watch)
}

TEST_F(SubscriptionTest, EndsItsOwnEntryAndNoEqualOne) {
    KF::ListenerList<int> list;
    list.Add(Engine::Listener<int>::Bind(&a, &Owner::Hit));
    {
        Subscription second = list.Listen(&a, &Owner::Hit);
        list.Invoke(0);
        EXPECT_EQ(Take(), (std::vector<std::string>{"a", "a"}));
    }
    // The hand-added entry stays.
    list.Invoke(0);
    EXPECT_EQ(Take(), std::vector<std::string>{"a"});

    // Removed by a fresh wrapper the old way: the subscription then reads empty
    // and ending it takes nothing else along.
    Subscription held = list.Listen(&b, &Owner::Hit);
    list.Remove(Engine::Listener<int>::Bind(&b, &Owner::Hit));
    EXPECT_FALSE(held);
    held.Reset();
    EXPECT_EQ(list.count(), 1u);

    EXPECT_FALSE(list.Listen(Engine::Listener<int>()));  // an empty listener joins nothing
    EXPECT_EQ(list.count(), 1u);
}

// A listener that ends subscriptions during a post: the post runs over the
// list as it stood, so a later one ended now is still called this time, and
// no more afterwards; ending one's own subscription from inside is safe.
TEST_F(SubscriptionTest, EndingDuringAPostFollowsTheListRule) {
    KF::ListenerList<int> list;
    Subscription later;
    Subscription self;
    struct Ender {
        Subscription* later;
        Subscription* self;
        void Hit(int) {
            g_calls.push_back("ender");
            later->Reset();
            self->Reset();
        }
    } ender{&later, &self};
    self = list.Listen(&ender, &Ender::Hit);
    later = list.Listen(&b, &Owner::Hit);

    list.Invoke(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ender", "b"}));
    list.Invoke(0);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(list.empty());
}

}  // namespace
