/*
 * Checks element pooling from the bare ObjectPool up to pools that hold copies living in a scene.
 * PoolFixture numbers the elements and logs the actions run on them, so a test can prove which
 * element came back and in what order. One parameterised suite runs the same cases on the ordinary
 * and the concurrent stack. The stack proxies are then driven directly, the concurrent one by four
 * threads at a time. The last group needs a clean world and a test content folder, which
 * ScenePoolTest sets up before each test and undoes afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/core/ComponentPool.h"
#include "framework/core/ConcurrentPoolStackProxy.h"
#include "framework/core/DefaultPool.h"
#include "framework/core/DictionaryPool.h"
#include "framework/core/ListPool.h"
#include "framework/core/ObjectPool.h"
#include "framework/core/PoolStackProxy.h"
#include "framework/core/PrefabPool.h"

#include "CleanWorldTest.h"

using namespace Korvel::Framework;

namespace {

using Item = std::shared_ptr<int>;

// Numbers its elements 1, 2, 3... and records the actions run on them.
struct PoolFixture {
    // The three actions capture this, so the fixture must stay in place and outlive the pool. The
    // tests get that by declaring the fixture before the pool, since locals are destroyed in
    // reverse order.
    std::unique_ptr<ObjectPool<Item>> Make(bool concurrent = false, uint32_t maxSize = 10000) {
        return std::make_unique<ObjectPool<Item>>(
            [this] { return std::make_shared<int>(++made); }, [this](const Item& i) { got.push_back(*i); },
            [this](const Item& i) { released.push_back(*i); }, concurrent, true, ObjectPool<Item>::k_UnsetCapacityValue,
            maxSize);
    }
    // Incremented before use, so the first element is 1 and the value equals the number of
    // elements made so far.
    int made = 0;
    // These hold the numbers, not the shared pointers, so logging an element does not keep it
    // alive.
    std::vector<int> got, released;
};

using Numbers = std::vector<int>;

struct BadArguments {
    const char* name;
    uint32_t maxSize;
    bool concurrent;
    int defaultCapacity;
    bool withCreate;
    const char* message;  // nullptr: the missing-argument error
    const char* argument;
};

// Rows that break several rules at once pin down the order of the checks: limit, then capacity,
// then create action. "zero limit first" also has a capacity on a concurrent pool and no create
// action, yet the error must name maxSize.
TEST(ObjectPool, ConstructorRejectsUnusableArgumentsInOrder) {
    const BadArguments cases[] = {
        {"zero limit", 0, false, -1, true, "Limit must be greater than 0", "maxSize"},
        {"zero limit first", 0, true, 5, false, "Limit must be greater than 0", "maxSize"},
        {"capacity on concurrent", 10, true, 5, true, "Concurrent pool variant can't have custom default capacity.",
         "defaultCapacity"},
        {"capacity before create", 10, true, 0, false, "Concurrent pool variant can't have custom default capacity.",
         "defaultCapacity"},
        {"no create", 10, false, 3, false, nullptr, "actionCreate"},
        {"no create, concurrent", 10, true, -1, false, nullptr, "actionCreate"},
    };
    for (const BadArguments& c : cases) {
        SCOPED_TRACE(c.name);
        // Left empty when withCreate is false; an empty function is what counts as the missing
        // argument.
        ObjectPool<Item>::CreateAction create;
        if (c.withCreate) create = [] { return std::make_shared<int>(0); };
        try {
            ObjectPool<Item> pool(create, {}, {}, c.concurrent, true, c.defaultCapacity, c.maxSize);
            ADD_FAILURE() << "no error";
        } catch (const PoolMissingArgumentError& e) {
            // A row that expects a message text must not end up here, so the pointer has to be
            // null.
            EXPECT_EQ(c.message, nullptr) << e.what();
            EXPECT_EQ(e.argumentName(), c.argument);
        } catch (const PoolArgumentError& e) {
            // Has to be fatal: the next check compares a std::string with this pointer, which is
            // undefined for null.
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.argumentName(), c.argument);
        }
    }
    // These are the smallest accepted values: a limit of 1 with either stack, and an explicit
    // capacity of 0 on the ordinary one. The action only has to be present, as no element is
    // requested.
    EXPECT_NO_THROW(ObjectPool<Item>([] { return Item(); }, {}, {}, true, true, -1, 1));
    EXPECT_NO_THROW(ObjectPool<Item>([] { return Item(); }, {}, {}, false, true, 0, 1));
}

// Both kinds of inactive stack behave alike on one thread.
class ObjectPoolVariants : public ::testing::TestWithParam<bool> {
protected:
    // GoogleTest builds a new fixture object for each test, so numbering and logs start afresh.
    PoolFixture f;
};

// Element 1 goes back first and 2 second, so 2 lies on top and is returned first. Both Gets at the
// end are served from the stack, which is why CountAll stays at 2.
TEST_P(ObjectPoolVariants, GetMakesWhenEmptyAndReleasedElementsComeBackLastFirst) {
    auto pool = f.Make(GetParam());
    Item a = pool->Get(), b = pool->Get();
    EXPECT_EQ(pool->CountAll(), 2);
    EXPECT_EQ(pool->CountActive(), 2);
    EXPECT_EQ(pool->CountInactive(), 0);

    pool->Release(a);
    EXPECT_EQ(pool->CountInactive(), 1);
    EXPECT_EQ(pool->CountActive(), 1);
    pool->Release(b);
    EXPECT_EQ(pool->Get(), b);
    EXPECT_EQ(pool->Get(), a);
    EXPECT_EQ(pool->CountAll(), 2);
    // The first 1 and 2 come from making the elements, the later 2 and 1 from reuse: the get
    // action runs in both cases.
    EXPECT_EQ(f.got, (Numbers{1, 2, 2, 1}));
    EXPECT_EQ(f.released, (Numbers{1, 2}));
}

// With a limit of 2, elements 1 and 2 fill the stack and 3 is dropped. CountActive is CountAll
// minus CountInactive, 3 - 2 = 1, so the dropped element goes on counting as active.
TEST_P(ObjectPoolVariants, ElementsBeyondTheLimitAreNotKeptButStayCounted) {
    auto pool = f.Make(GetParam(), 2);
    Item a = pool->Get(), b = pool->Get(), c = pool->Get();
    for (const Item& i : {a, b, c}) pool->Release(i);
    EXPECT_EQ(f.released, (Numbers{1, 2, 3}));  // the release action runs on all of them
    EXPECT_EQ(pool->CountInactive(), 2);
    EXPECT_EQ(pool->CountAll(), 3);
    EXPECT_EQ(pool->CountActive(), 1);
    EXPECT_EQ(pool->Get(), b);
}

// Pre-warming sends elements through the release action but not the get action. A count of 5 with
// a limit of 3 still makes and releases five, of which three are kept; a negative count acts like
// zero.
TEST_P(ObjectPoolVariants, PreWarmMakesAndReleasesEachElement) {
    struct Case {
        int count;
        uint32_t maxSize;
        int all, inactive;
    };
    for (const Case& c : {Case{5, 10000, 5, 5}, Case{5, 3, 5, 3}, Case{0, 10, 0, 0}, Case{-4, 10, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", limit " << c.maxSize);
        // A new fixture for each row keeps the release log of one case out of the next.
        PoolFixture local;
        auto pool = local.Make(GetParam(), c.maxSize);
        pool->PreWarm(c.count);
        EXPECT_EQ(pool->CountAll(), c.all);
        EXPECT_EQ(pool->CountInactive(), c.inactive);
        EXPECT_EQ(static_cast<int>(local.released.size()), c.all);
        EXPECT_TRUE(local.got.empty());
    }
}

// The pool does not detect a repeated release. One element made and two stack entries give an
// active count of 1 - 2 = -1, and both later Gets return the same pointer.
TEST_P(ObjectPoolVariants, ElementReleasedTwiceIsHandedOutTwice) {
    auto pool = f.Make(GetParam());
    Item a = pool->Get();
    pool->Release(a);
    pool->Release(a);
    EXPECT_EQ(pool->CountInactive(), 2);
    EXPECT_EQ(pool->CountActive(), -1);
    EXPECT_EQ(pool->Get(), a);
    EXPECT_EQ(pool->Get(), a);
    EXPECT_EQ(pool->CountAll(), 1);
}

// An element that is out during Clear can still be released afterwards. It is no longer in the
// total, so the active count becomes 0 - 1 = -1, but the next Get hands it out as usual.
TEST_P(ObjectPoolVariants, ClearForgetsTheInactiveOnesAndRestartsTheCount) {
    auto pool = f.Make(GetParam());
    Item out = pool->Get();
    pool->PreWarm(3);
    // Pre-warming has logged three releases. Emptying the log lets the check after Clear prove
    // that Clear runs no release action.
    f.released.clear();
    pool->Clear();
    EXPECT_TRUE(f.released.empty());
    EXPECT_EQ(pool->CountAll(), 0);
    EXPECT_EQ(pool->CountInactive(), 0);
    pool->Release(out);
    EXPECT_EQ(pool->CountActive(), -1);
    EXPECT_EQ(pool->Get(), out);
}

// TryGet pops until the test accepts an element, then pushes back the ones it set aside in the
// order they were popped. The get action runs for the match alone, not for the skipped elements.
TEST_P(ObjectPoolVariants, TryGetTakesTheTopmostMatchAndReversesThoseAboveIt) {
    auto pool = f.Make(GetParam());
    pool->PreWarm(4);  // stack, bottom to top: 1 2 3 4
    Numbers asked;
    Item result;
    EXPECT_TRUE(pool->TryGet(
        [&](const Item& i) {
            asked.push_back(*i);
            return *i <= 2;
        },
        result));
    EXPECT_EQ(*result, 2);
    EXPECT_EQ(asked, (Numbers{4, 3, 2}));
    EXPECT_EQ(f.got, (Numbers{2}));
    EXPECT_EQ(pool->CountInactive(), 3);
    Numbers order;
    for (int i = 0; i < 3; ++i) order.push_back(*pool->Get());
    // 4 and 3 were set aside and pushed back as 4, then 3. The stack is then 1 4 3 from bottom to
    // top, so it pops as 3, 4, 1.
    EXPECT_EQ(order, (Numbers{3, 4, 1}));
    EXPECT_EQ(pool->CountAll(), 4);
}

TEST_P(ObjectPoolVariants, TryGetWithoutAMatchMakesNothingAndKeepsEveryElement) {
    auto pool = f.Make(GetParam());
    pool->PreWarm(3);
    // Starts out non-null so that the null check below proves a failed TryGet overwrites the
    // result.
    Item result = std::make_shared<int>(-1);
    EXPECT_FALSE(pool->TryGet([](const Item&) { return false; }, result));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(pool->CountAll(), 3);
    EXPECT_EQ(pool->CountInactive(), 3);
    EXPECT_TRUE(f.got.empty());
    f.got.clear();
    Numbers order;
    for (int i = 0; i < 3; ++i) order.push_back(*pool->Get());
    EXPECT_EQ(order, (Numbers{1, 2, 3}));  // all popped, pushed back in that order
}

// The exception must reach the caller without costing any element, including the one being tested
// when it was thrown.
TEST_P(ObjectPoolVariants, TryGetWhoseTestThrowsPutsTheSkippedElementsBack) {
    auto pool = f.Make(GetParam());
    pool->PreWarm(3);
    Item result;
    EXPECT_THROW(pool->TryGet(
                     [](const Item& i) {
                         if (*i == 2) throw std::runtime_error("bad test");
                         return false;
                     },
                     result),
                 std::runtime_error);
    EXPECT_EQ(pool->CountInactive(), 3);
    EXPECT_EQ(pool->CountAll(), 3);
    Numbers order;
    for (int i = 0; i < 3; ++i) order.push_back(*pool->Get());
    // 3 was refused and 2 threw; pushing back 3, then 2 leaves 1 3 2 from bottom to top.
    EXPECT_EQ(order, (Numbers{2, 3, 1}));  // as if the test had said no to 3 and 2
}

// The parameter goes to Make as its concurrent flag, and the lambda turns it into a readable test
// name suffix.
INSTANTIATE_TEST_SUITE_P(Stacks, ObjectPoolVariants, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Concurrent" : "Ordinary"; });

// This Get overload stores the element in its argument and returns a guard that releases it on
// Dispose or destruction. Each element must go back once per Get, however often the guard is moved
// or disposed.
TEST(ObjectPool, PooledObjectGivesItsElementBackOnce) {
    PoolFixture f;
    auto pool = f.Make();
    Item v;
    {
        ObjectPool<Item>::PooledObject handle = pool->Get(v);
        EXPECT_EQ(*v, 1);
        EXPECT_EQ(pool->CountActive(), 1);
        // Moving passes on the duty to release, so handle has nothing left to give back when it
        // goes out of scope.
        ObjectPool<Item>::PooledObject moved = std::move(handle);
        moved.Dispose();
        EXPECT_EQ(pool->CountInactive(), 1);
        moved.Dispose();
    }  // neither the moved-from nor the disposed guard releases again
    EXPECT_EQ(f.released, (Numbers{1}));
    EXPECT_EQ(pool->CountInactive(), 1);

    Item w;
    { auto scoped = pool->Get(w); }
    // The inner guard released the element at its closing brace. It is the same element as v,
    // since that was the one inactive element, hence the second 1 in the log.
    EXPECT_EQ(w, v);
    EXPECT_EQ(f.released, (Numbers{1, 1}));
}

TEST(ObjectPool, PooledObjectsAreEqualBySameElementAndSamePool) {
    PoolFixture f;
    auto pool = f.Make();
    auto other = f.Make();
    Item shared = std::make_shared<int>(7);
    // These guards are built straight from an element and a pool, without Get. c differs from a
    // only in its pool, while d holds another int that is also 7, so equality must go by identity
    // and not by value.
    PooledObject<Item> a(shared, pool.get()), b(shared, pool.get()), c(shared, other.get());
    PooledObject<Item> d(std::make_shared<int>(7), pool.get());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == d);
    // Equal guards must hash alike, or unordered containers could not find them.
    EXPECT_EQ(std::hash<PooledObject<Item>>{}(a), std::hash<PooledObject<Item>>{}(b));
    for (auto* p : {&a, &b, &c, &d}) p->Dispose();
}

// An exception leaving a destructor would normally end the program, so the guard has to catch what
// the release action throws and report it as an error in the log.
TEST(ObjectPool, ReleaseActionFailingInAPooledObjectsDestructorIsLogged) {
    ObjectPool<Item> pool([] { return std::make_shared<int>(0); }, {},
                          [](const Item&) { throw std::runtime_error("cannot take it back"); });
    std::vector<std::string> errors;
    int sink = Engine::Log::AddSink([&](Engine::LogLevel level, std::string_view text) {
        if (level == Engine::LogLevel::Error) errors.emplace_back(text);
    });
    // Keeps the expected error out of the log file; the sink still receives it.
    Engine::Log::SetFileEnabled(false);
    {
        Item v;
        auto guard = pool.Get(v);
    }
    // Undone before the ASSERT, which returns from the test on failure. The sink refers to the
    // local errors vector and must not stay registered after it is gone.
    Engine::Log::RemoveSink(sink);
    Engine::Log::SetFileEnabled(true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot take it back"), std::string::npos);
}

TEST(DefaultPool, MakesWithTheParameterlessConstructorAndReuses) {
    struct Thing {
        int value = 42;
    };
    DefaultPool<Thing> pool;
    std::shared_ptr<Thing> first = pool.Get();
    EXPECT_EQ(first->value, 42);
    pool.Release(first);
    EXPECT_EQ(pool.Get(), first);
    EXPECT_EQ(pool.CountAll(), 1);
}

// Get and Release are static here, so the pool is shared by every user of the same element type.
// Whatever one user leaves in a collection must be gone before the next one receives it.
TEST(CollectionPools, HandOutEmptyCollectionsAndReuseThem) {
    auto list = ListPool<int>::Get();
    list->assign({1, 2, 3});
    // A plain address is enough to recognise the same vector later, and it does not add an owner.
    const std::vector<int>* address = list.get();
    ListPool<int>::Release(list);
    auto again = ListPool<int>::Get();
    EXPECT_EQ(again.get(), address);
    EXPECT_TRUE(again->empty());
    ListPool<int>::Release(again);

    std::shared_ptr<std::unordered_map<std::string, int>> map;
    {
        // The guard returns the map at the end of this block, while the outer pointer keeps its
        // identity for the comparison below.
        auto guard = DictionaryPool<std::string, int>::Get(map);
        (*map)["left"] = 1;
    }
    std::shared_ptr<std::unordered_map<std::string, int>> next;
    auto guard = DictionaryPool<std::string, int>::Get(next);
    EXPECT_EQ(next, map);
    EXPECT_TRUE(next->empty());

    EXPECT_THROW(ListPool<int>::Release(nullptr), std::invalid_argument);
    // A rejected null must not have entered the shared pool, where it would be handed out by this
    // Get.
    auto afterBadRelease = ListPool<int>::Get();
    EXPECT_NE(afterBadRelease, nullptr);
    ListPool<int>::Release(afterBadRelease);
}

// Several threads push and pop at once: nothing may be lost or handed to two
// threads at the same time. Fixed amounts of work, no waiting on a clock.
TEST(ConcurrentPoolStack, FourThreadsSharingElementsNeitherLoseNorDuplicateAny) {
    // Each thread holds at most 3 values, so no more than 12 of the 16 are out at once.
    constexpr int VALUES = 16, THREADS = 4, ROUNDS = 20000;
    ConcurrentPoolStackProxy<int> stack;
    for (int v = 1; v <= VALUES; ++v) stack.Push(v);
    // holder[v] is 1 while some thread owns value v. Values start at 1, so slot 0 stays unused.
    std::vector<std::atomic<int>> holder(VALUES + 1);
    std::atomic<int> duplicates{0}, badCounts{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            int held[3];
            for (int round = 0; round < ROUNDS; ++round) {
                int n = 0;
                // The number wanted cycles through 1, 2 and 3, shifted by the thread index. n
                // grows after the body has run, so held[n] there is the value just popped; an
                // exchange that returns non-zero means another thread still owns it.
                for (int want = 1 + (round + t) % 3; n < want && stack.TryPop(held[n]); ++n)
                    if (holder[held[n]].exchange(1) != 0) duplicates.fetch_add(1);
                // The threads do this in different rounds of each 64. Count is checked for range
                // only, as it may change at once, and Contains is called just to walk the stack
                // while others alter it.
                if (round % 64 == t) {
                    int count = stack.Count();
                    if (count < 0 || count > VALUES) badCounts.fetch_add(1);
                    stack.Contains(1 + round % VALUES);
                }
                for (int i = 0; i < n; ++i) {
                    // The mark must be cleared before the push. Once pushed, the value can be
                    // popped by another thread immediately, and a mark still set would be counted
                    // as a false duplicate.
                    holder[held[i]].store(0);
                    stack.Push(held[i]);
                }
            }
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(duplicates.load(), 0);
    EXPECT_EQ(badCounts.load(), 0);
    EXPECT_EQ(stack.Count(), VALUES);
    std::vector<int> left;
    // Bounded, so that a stack whose links were corrupted into a cycle fails instead of hanging.
    for (int v; left.size() <= VALUES && stack.TryPop(v);) left.push_back(v);
    std::sort(left.begin(), left.end());
    std::vector<int> all(VALUES);
    for (int v = 1; v <= VALUES; ++v) all[v - 1] = v;
    // Comparing the sorted remainder with 1 to 16 reveals both a lost and a doubled value.
    EXPECT_EQ(left, all);
}

// The first phase only pushes and the second only pops, so growth is tested apart from reuse.
TEST(ConcurrentPoolStack, GrowsWhileFourThreadsPushThenDrainsToExactlyWhatWasPushed) {
    constexpr int THREADS = 4, PER_THREAD = 1500;  // enough to need several storage chunks
    ConcurrentPoolStackProxy<int> stack;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            // Gives each thread its own range: thread 0 pushes 1 to 1500, thread 1 pushes 1501 to
            // 3000, and so on up to 6000 without overlap.
            for (int i = 0; i < PER_THREAD; ++i) stack.Push(t * PER_THREAD + i + 1);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(stack.Count(), THREADS * PER_THREAD);

    // Sized before the threads start, so each one appends to its own vector and needs no lock.
    std::vector<std::vector<int>> popped(THREADS);
    // Drops the joined threads; joining them a second time in the loop below would throw.
    threads.clear();
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int v; popped[t].size() <= THREADS * PER_THREAD && stack.TryPop(v);) popped[t].push_back(v);
        });
    for (auto& th : threads) th.join();

    std::vector<int> all;
    for (auto& part : popped) all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), size_t(THREADS * PER_THREAD));
    // Fatal, so the first gap or duplicate ends the test instead of flooding the output with
    // follow-on failures.
    for (int i = 0; i < THREADS * PER_THREAD; ++i) ASSERT_EQ(all[i], i + 1);
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_TRUE(stack.Contains(0) == false);
}

TEST(PoolStacks, ContainsAndClear) {
    PoolStackProxy<int> ordinary(4);
    ConcurrentPoolStackProxy<int> concurrent;
    for (IPoolStackProxy<int>* stack : std::initializer_list<IPoolStackProxy<int>*>{&ordinary, &concurrent}) {
        for (int v : {5, 6, 7}) stack->Push(v);
        EXPECT_TRUE(stack->Contains(5));
        EXPECT_FALSE(stack->Contains(8));
        stack->Clear();
        EXPECT_EQ(stack->Count(), 0);
        EXPECT_FALSE(stack->Contains(5));
        // Starts at 9 so that the later check for 0 proves a failed TryPop resets its output.
        int result = 9;
        EXPECT_FALSE(stack->TryPop(result));
        EXPECT_EQ(result, 0);
    }
}

// Pools of copies in the scene.
class Probe : public Engine::Component {
    // The name given here is the one expected in the error text when a template lacks this
    // component.
    ENGINE_COMPONENT(PoolTest.Probe)
    int created = 0, enabledCount = 0, disabledCount = 0;

protected:
    // The hooks only count calls, which lets tests tell creation, expected once per copy, from
    // activation, which repeats with reuse.
    void OnCreated() override { ++created; }
    void OnEnabled() override { ++enabledCount; }
    void OnDisabled() override { ++disabledCount; }
};

class ScenePoolTest : public CleanWorldTest {
protected:
    void SetUp() override {
        CleanWorldTest::SetUp();
        Engine::RegisterBuiltInComponents();
        // Registered before the template is loaded, because copies of that template are expected
        // to carry a Probe.
        Engine::ComponentRegistry::Register<Probe>();
        // The content root is shared state, so the old value is saved before it is replaced and
        // put back in TearDown.
        _oldRoot = Engine::Content::root();
        Engine::Content::SetRoot(std::filesystem::path(TEST_CONTENT_DIR) / "pools");
        scene = Engine::Scenes::CreateEmpty("Pools");
        probeTemplate = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Probe");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(probeTemplate, nullptr);
    }
    void TearDown() override {
        CleanWorldTest::TearDown();
        Engine::Content::SetRoot(_oldRoot);
    }

    Engine::Scene scene;
    Engine::ObjectTemplate* probeTemplate = nullptr;

private:
    std::filesystem::path _oldRoot;
};

TEST_F(ScenePoolTest, PreWarmedCopiesWaitDeactivatedAndComeOutLastFirst) {
    ComponentPool<Probe> pool(probeTemplate);
    pool.PreWarm(5);
    // Fatal because the loop below indexes copies up to 4.
    ASSERT_EQ(scene.rootCount(), 5u);
    std::vector<Engine::Handle<Probe>> copies;
    for (Engine::SceneObject* root : scene.GetRootObjects()) {
        EXPECT_FALSE(root->activeSelf());
        copies.emplace_back(root->GetComponent<Probe>());
    }
    // The roots are listed in the order they were made, so taking from the top of the stack means
    // going from index 4 down to 0.
    for (int i = 4; i >= 0; --i) {
        Engine::Handle<Probe> got = pool.Get();
        EXPECT_EQ(got, copies[i]);
        EXPECT_TRUE(got->sceneObject()->activeInHierarchy());
        EXPECT_EQ(got->created, 1);
        // The copy is enabled once when made and again when handed out; the release during
        // pre-warming switched it off in between.
        EXPECT_EQ(got->enabledCount, 2);
    }
    EXPECT_EQ(pool.CountAll(), 5);
    EXPECT_EQ(scene.rootCount(), 5u);

    pool.Release(copies[0]);
    EXPECT_FALSE(copies[0]->sceneObject()->activeSelf());
    EXPECT_EQ(pool.Get(), copies[0]);
}

// Copies take over the inactive state of their source. Their creation hook therefore waits for the
// first activation, which Get brings about rather than PreWarm.
TEST_F(ScenePoolTest, CopiesOfAnInactiveObjectWakeUpOnlyWhenFirstHandedOut) {
    Engine::SceneObject* original = Engine::SceneObject::Create("Player");
    original->AddComponent<Probe>();
    original->SetActive(false);
    ComponentPool<Probe> pool(original);
    pool.PreWarm(1);
    // Root 0 is the original, so the copy is root 1.
    Engine::SceneObject* copy = scene.GetRoot(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->GetComponent<Probe>()->hasCreated());
    Engine::Handle<Probe> got = pool.Get();
    EXPECT_EQ(got->sceneObject(), copy);
    EXPECT_EQ(got->created, 1);
    EXPECT_TRUE(copy->activeInHierarchy());
}

TEST_F(ScenePoolTest, CustomActionsReplaceActivation) {
    std::vector<std::string> calls;
    ComponentPool<Probe> actions(
        probeTemplate, [&](const Engine::Handle<Probe>&) { calls.push_back("get"); },
        [&](const Engine::Handle<Probe>&) { calls.push_back("release"); }, 2);
    Engine::Handle<Probe> a = actions.Get();
    actions.Release(a);
    EXPECT_EQ(calls, (std::vector<std::string>{"get", "release"}));
    // Still active after the release: the custom action has taken the place of the default
    // deactivation.
    EXPECT_TRUE(a->sceneObject()->activeSelf());

    // Given a single action, the pool runs it when an element is made. Reusing b does not call it
    // again, so the shared log ends with 2 + 1 = 3 entries.
    ComponentPool<Probe> created(probeTemplate, [&](const Engine::Handle<Probe>& p) {
        calls.push_back("create");
        p->sceneObject()->SetName("Made");
    });
    Engine::Handle<Probe> b = created.Get();
    created.Release(b);
    EXPECT_EQ(created.Get(), b);
    EXPECT_EQ(calls.back(), "create");
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(b->sceneObject()->name(), "Made");
    EXPECT_TRUE(b->sceneObject()->activeSelf());
}

// A Get that fails must neither raise the count nor leave a partly built copy in the scene.
TEST_F(ScenePoolTest, SourcesThatCannotMakeAnElementFailClearlyAndLeaveNothing) {
    Engine::ObjectTemplate* empty = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Empty");
    ASSERT_NE(empty, nullptr);
    ComponentPool<Probe> withoutProbe(empty);
    try {
        withoutProbe.Get();
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("PoolTest.Probe"), std::string::npos) << e.what();
    }
    EXPECT_EQ(withoutProbe.CountAll(), 0);
    // Checked before the next object is created, which would itself add a root.
    EXPECT_EQ(scene.rootCount(), 0u);

    Engine::SceneObject* original = Engine::SceneObject::Create("Gone");
    PrefabPool gone(original);
    // The pool outlives its source here. Get must notice that the source is gone and throw instead
    // of copying it.
    Engine::DestroyImmediate(original);
    EXPECT_THROW(gone.Get(), std::invalid_argument);
    EXPECT_EQ(scene.rootCount(), 0u);
}

// The same object goes through the whole cycle: active when handed out, inactive once released,
// active again on the second Get, with the total staying at 1.
TEST_F(ScenePoolTest, PrefabPoolActivatesOnGetAndDeactivatesOnRelease) {
    PrefabPool pool(probeTemplate, 4);
    Engine::Handle<Engine::SceneObject> a = pool.Get();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(a->activeSelf());
    pool.Release(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool.Get(), a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(pool.CountAll(), 1);
}

}  // namespace
