// The rules every event field and bus of the program relies on, tested once at
// the shared listener list.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Listeners.h"

using Korvel::Framework::Listener;
using Korvel::Framework::ListenerList;

namespace {

// Shared by the owners, the free functions and the editing listeners, so calls of different kinds
// appear in one order.
std::vector<std::string> g_calls;

// Offers each kind of method a listener can be bound to: plain, const and virtual. Hit and Other
// also log their argument, so owner a called with 7 gives "a.Hit7".
class Owner {
public:
    explicit Owner(std::string name) : _name(std::move(name)) {}
    virtual ~Owner() = default;
    void Hit(int v) { g_calls.push_back(_name + ".Hit" + std::to_string(v)); }
    void Other(int v) { g_calls.push_back(_name + ".Other" + std::to_string(v)); }
    void Peek(int) const { g_calls.push_back(_name + ".Peek"); }
    virtual void Hook(int) { g_calls.push_back(_name + ".Hook"); }

private:
    std::string _name;
};

class DerivedOwner : public Owner {
public:
    using Owner::Owner;
    // Logs fixed text instead of the owner's name, so the log tells the override from the base
    // version.
    void Hook(int) override { g_calls.push_back("derived.Hook"); }
};

void FreeA(int) { g_calls.push_back("FreeA"); }
void FreeB(int) { g_calls.push_back("FreeB"); }

using L = Listener<int>;

class ListenerListTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // Clears first, so that calls made outside Fire do not mix in, and returns what this one
    // invocation logged. If a listener throws, the log is not handed back, which is why the
    // exception test calls Invoke directly.
    std::vector<std::string> Fire(ListenerList<int>& list, int v = 0) {
        g_calls.clear();
        list.Invoke(v);
        return std::exchange(g_calls, {});
    }
    Owner a{"a"}, b{"b"};
};

TEST_F(ListenerListTest, EqualityIsOwnerAndMethodWhateverTheWrapper) {
    // Both keys hold 0 on purpose: only their addresses differ. Comparing the pointed-to values
    // would make the "other key" case come out equal.
    const int keyX = 0, keyY = 0;
    struct Case {
        const char* name;
        L lhs, rhs;
        bool equal;
    };
    // For callables the owner and key decide, and the callable itself is not compared: two
    // separate lambdas with the same key are equal. An empty listener equals nothing, not even
    // another empty one, so it can never match an entry of a list.
    std::vector<Case> cases = {
        {"fresh wrappers of one owner and method", L::Bind(&a, &Owner::Hit), L::Bind(&a, &Owner::Hit), true},
        {"same method, other owner", L::Bind(&a, &Owner::Hit), L::Bind(&b, &Owner::Hit), false},
        {"same owner, other method", L::Bind(&a, &Owner::Hit), L::Bind(&a, &Owner::Other), false},
        {"const method", L::Bind(static_cast<const Owner*>(&a), &Owner::Peek),
         L::Bind(static_cast<const Owner*>(&a), &Owner::Peek), true},
        {"virtual method", L::Bind(&a, &Owner::Hook), L::Bind(&a, &Owner::Hook), true},
        {"same free function", L::Bind(&FreeA), L::Bind(&FreeA), true},
        {"other free function", L::Bind(&FreeA), L::Bind(&FreeB), false},
        {"callable, same owner and key", L::Make(&a, &keyX, [](int) {}), L::Make(&a, &keyX, [](int) {}), true},
        {"callable, other key", L::Make(&a, &keyX, [](int) {}), L::Make(&a, &keyY, [](int) {}), false},
        {"empty and empty", L(), L(), false},
        {"empty and bound", L(), L::Bind(&a, &Owner::Hit), false},
        {"bound to a null owner is empty", L::Bind(static_cast<Owner*>(nullptr), &Owner::Hit), L(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.lhs == c.rhs, c.equal) << c.name;
        // Comparison must not depend on which side is empty or which wrapper was made first, so
        // each pair is tried both ways.
        EXPECT_EQ(c.rhs == c.lhs, c.equal) << c.name << " (reversed)";
    }
}

TEST_F(ListenerListTest, VirtualMethodCallsTheMostDerivedOverride) {
    DerivedOwner d{"d"};
    ListenerList<int> list;
    // Owner is named outright because the pointer is to the derived class while the method belongs
    // to the base; deduction would find two different owner types.
    list.Add(L::Bind<Owner>(&d, &Owner::Hook));
    EXPECT_EQ(Fire(list), std::vector<std::string>{"derived.Hook"});
    list.Remove(L::Bind<Owner>(&d, &Owner::Hook));
    EXPECT_TRUE(list.empty());
}

// The three entries mix methods and a free function of different owners, so the order seen is that
// of adding and not a grouping by kind or owner. FreeA ignores its argument and logs no number.
TEST_F(ListenerListTest, InvokesInOrderWithTheArguments) {
    ListenerList<int> list;
    list.Add(L::Bind(&a, &Owner::Hit));
    list.Add(L::Bind(&FreeA));
    list.Add(L::Bind(&b, &Owner::Other));
    EXPECT_EQ(Fire(list, 7), (std::vector<std::string>{"a.Hit7", "FreeA", "b.Other7"}));
}

// The list is not a set: equal listeners take a place each, and each Remove takes away one of
// them. Code that subscribes twice therefore has to unsubscribe twice.
TEST_F(ListenerListTest, AddedTwiceIsCalledTwiceAndOneRemoveLeavesOne) {
    ListenerList<int> list;
    list.Add(L::Bind(&a, &Owner::Hit));
    list.Add(L::Bind(&a, &Owner::Hit));
    EXPECT_EQ(Fire(list), (std::vector<std::string>{"a.Hit0", "a.Hit0"}));
    list.Remove(L::Bind(&a, &Owner::Hit));
    EXPECT_EQ(Fire(list), std::vector<std::string>{"a.Hit0"});
}

TEST_F(ListenerListTest, RemoveDropsTheLastEqualEntry) {
    ListenerList<int> list;
    list.Add(L::Bind(&a, &Owner::Hit));
    list.Add(L::Bind(&b, &Owner::Hit));
    list.Add(L::Bind(&a, &Owner::Hit));
    list.Remove(L::Bind(&a, &Owner::Hit));  // a fresh wrapper
    // Dropping the first `a` would leave b before a.
    EXPECT_EQ(Fire(list), (std::vector<std::string>{"a.Hit0", "b.Hit0"}));
}

TEST_F(ListenerListTest, ChangesThatChangeNothing) {
    struct Case {
        const char* name;
        bool startEmpty;
        // The lambdas capture nothing, so they convert to plain function pointers; the list and
        // the owner have to come in as arguments.
        void (*change)(ListenerList<int>&, Owner&);
    };
    const Case cases[] = {
        {"remove a listener that is not there", false, [](ListenerList<int>& l, Owner& o) { l.Remove(L::Bind(&o, &Owner::Other)); }},
        {"remove from an empty list", true, [](ListenerList<int>& l, Owner& o) { l.Remove(L::Bind(&o, &Owner::Hit)); }},
        {"remove an empty listener", false, [](ListenerList<int>& l, Owner&) { l.Remove(L()); }},
        {"add an empty listener", false, [](ListenerList<int>& l, Owner&) { l.Add(L()); }},
        {"add an empty listener to an empty list", true, [](ListenerList<int>& l, Owner&) { l.Add(L()); }},
    };
    for (const Case& c : cases) {
        ListenerList<int> list;
        if (!c.startEmpty) {
            list.Add(L::Bind(&a, &Owner::Hit));
            list.Add(L::Bind(&FreeA));
        }
        // Compared after the change to see that the list still holds the very same sequence, which
        // is stricter than equal contents: an Add or Remove with no effect must not build a new
        // one.
        auto before = list.snapshot();
        c.change(list, a);
        EXPECT_EQ(list.snapshot(), before) << c.name << ": the sequence was replaced";
        EXPECT_EQ(list.count(), c.startEmpty ? 0u : 2u) << c.name;
    }
}

// Listeners that change the list they are called from.
class Editor {
public:
    // The tests fill these by position as list, victim, newcomer, so their order matters.
    ListenerList<int>* list = nullptr;
    L victim;
    L newcomer;
    // Logs before touching the list, so the entry stands ahead of anything the change could cause.
    void RemoveVictim(int) { g_calls.push_back("remove"); list->Remove(victim); }
    void AddNewcomer(int) { g_calls.push_back("add"); list->Add(newcomer); }
    void Throw(int) {
        g_calls.push_back("throw");
        throw std::runtime_error("listener failed");
    }
};

TEST_F(ListenerListTest, InvocationRunsOverTheListAsItStoodWhenItBegan) {
    ListenerList<int> list;
    Editor e{&list, L::Bind(&b, &Owner::Hit), L::Bind(&a, &Owner::Other)};
    list.Add(L::Bind(&e, &Editor::RemoveVictim));
    list.Add(L::Bind(&e, &Editor::AddNewcomer));
    // The victim must come after the two editing listeners. Placed first, it would be called
    // before its removal and the test would prove nothing.
    list.Add(e.victim);
    // Removed during the call but later in the order: still called this time.
    // Added during the call: not yet.
    EXPECT_EQ(Fire(list), (std::vector<std::string>{"remove", "add", "b.Hit0"}));
    // Next time the victim is gone and the newcomer (added once more) runs.
    EXPECT_EQ(Fire(list), (std::vector<std::string>{"remove", "add", "a.Other0"}));
}

TEST_F(ListenerListTest, ExceptionEndsTheInvocationReachesTheCallerAndLeavesTheList) {
    ListenerList<int> list;
    Editor e{&list, {}, {}};
    list.Add(L::Bind(&a, &Owner::Hit));
    list.Add(L::Bind(&e, &Editor::Throw));
    list.Add(L::Bind(&b, &Owner::Hit));
    auto before = list.snapshot();
    g_calls.clear();
    // The exception comes out with its own type. The call to b behind the thrower never happens,
    // and the thrower stays in the list, as the unchanged snapshot and the count of 3 show.
    EXPECT_THROW(list.Invoke(1), std::runtime_error);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Hit1", "throw"}));
    EXPECT_EQ(list.snapshot(), before);
    EXPECT_EQ(list.count(), 3u);
}

TEST_F(ListenerListTest, ConcurrentAddsAndRemovesAreNotLost) {
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 100;
    std::vector<Owner> owners;
    owners.reserve(THREADS * PER_THREAD * 2);
    // Listeners refer to their owner by address, so all 800 owners are in place before the first
    // Bind; growing the vector later could move them.
    for (int i = 0; i < THREADS * PER_THREAD * 2; ++i) owners.emplace_back("o" + std::to_string(i));

    ListenerList<int> list;
    // The second half is there before the threads start; they remove it while
    // they add the first half.
    for (int i = THREADS * PER_THREAD; i < THREADS * PER_THREAD * 2; ++i) list.Add(L::Bind(&owners[i], &Owner::Hit));
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            // Each thread works on its own stretch of owners, so the list is the one thing they
            // contend for. Thread 2 at i = 5 adds owner 205 and removes owner 605.
            for (int i = 0; i < PER_THREAD; ++i) {
                list.Add(L::Bind(&owners[t * PER_THREAD + i], &Owner::Hit));
                list.Remove(L::Bind(&owners[THREADS * PER_THREAD + t * PER_THREAD + i], &Owner::Hit));
            }
        });
    for (auto& th : threads) th.join();

    auto seq = list.snapshot();
    // The list starts with 400 entries, gains 400 and loses 400. A lost add would make it shorter
    // and a lost removal longer.
    ASSERT_EQ(seq->size(), static_cast<size_t>(THREADS * PER_THREAD));
    for (int i = 0; i < THREADS * PER_THREAD; ++i) {
        L wanted = L::Bind(&owners[i], &Owner::Hit);
        // The size alone could hide one lost add behind one lost removal. With 400 entries and
        // each of the first 400 owners found exactly once, there is no room for an owner of the
        // second half.
        EXPECT_EQ(std::count(seq->begin(), seq->end(), wanted), 1) << "owner " << i;
    }
}

}  // namespace
