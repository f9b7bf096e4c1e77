// Content lists whose entries name their own type, and UI events whose calls
// are authored in content: reading, copying and the errors a typo gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/ContentError.h"
#include "engine/ContentRecord.h"
#include "engine/FieldVisitor.h"
#include "engine/ObjectTemplate.h"
#include "engine/Operations.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiEvent.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Base of the entries in Drawing's list. It has no record name and is never registered, so an
// entry has to name a derived type, and Circle and Square are the two that fit.
class Shape : public ContentRecord {
public:
    float size = 1;
    void BindFields(FieldVisitor& v) override { v.Field("size", size); }
};
class Circle final : public Shape {
    ENGINE_CONTENT_RECORD(AuthoredTest.Circle)
};
class Square final : public Shape {
    ENGINE_CONTENT_RECORD(AuthoredTest.Square)
    bool filled = false;
    // The base call keeps "size" bound for a square; without it, a square entry that set a size
    // would be refused as having an unknown field. Circle does not bind "filled", which the
    // FieldOfAnotherType case relies on.
    void BindFields(FieldVisitor& v) override {
        Shape::BindFields(v);
        v.Field("filled", filled);
    }
};
// Registered, but no Shape.
class Note final : public ContentRecord {
    ENGINE_CONTENT_RECORD(AuthoredTest.Note)
};

// Owns its shapes through base-class pointers, so copying a drawing has to make new entries of
// each one's real type. Copying the pointers is impossible with unique_ptr, and copying as plain
// Shape would lose "filled".
class Drawing : public Component {
    ENGINE_COMPONENT(AuthoredTest.Drawing)
    std::vector<std::unique_ptr<Shape>> shapes;
    UiEvent onDone;
    void BindFields(FieldVisitor& v) override {
        v.Field("shapes", shapes);
        v.Field("onDone", onDone);
    }
};

class Counter : public Component {
    ENGINE_COMPONENT(AuthoredTest.Counter)
    int bumps = 0;
    // Made callable from content by the registration in SetUp, under the text "Bump". The count
    // shows how many calls arrived.
    void Bump() { ++bumps; }
};

// The name serves as both scene name and file name, so it must be unique within the list.
struct SceneCase {
    const char* name;
    std::string text;
    std::vector<std::string> expected;  // parts of the error; empty: loads
};

// Wraps the fields in a scene with two root objects, and the tests pick them by index: 0 is the
// counted object, 1 the drawing. The object's id "counted" and its component's id "counter" give
// authored calls two ways to name the same target.
std::string Drawn(const std::string& fields) {
    return R"({"objects": [{"name": "Counted", "id": "counted", "components": [{"type": "AuthoredTest.Counter", "id": "counter"}]},
      {"name": "Drawn", "components": [{"type": "AuthoredTest.Drawing", "fields": )" + fields + "}]}]}";
}

const std::vector<SceneCase>& Cases() {
    // Static, so every call returns the same vector and the address comparison in SetUp can
    // recognise the first case.
    static const std::vector<SceneCase> cases = {
        {"Good",
         Drawn(R"({"shapes": [{"type": "AuthoredTest.Circle", "size": 2}, {"type": "AuthoredTest.Square", "filled": true}],
                   "onDone": [{"target": {"ref": "counter"}, "call": "Bump"}, {"target": {"ref": "counted"}, "call": "Bump"}]})"),
         {}},
        {"NoType", Drawn(R"({"shapes": [{"size": 2}]})"), {"fields.shapes[0]", "needs a \"type\"", "AuthoredTest.Circle"}},
        {"UnknownType", Drawn(R"({"shapes": [{"type": "AuthoredTest.Triangle"}]})"),
         {"fields.shapes[0]", "unknown type 'AuthoredTest.Triangle'", "AuthoredTest.Square"}},
        {"WrongBase", Drawn(R"({"shapes": [{"type": "AuthoredTest.Note"}]})"),
         {"fields.shapes[0]", "'AuthoredTest.Note' does not belong in this list"}},
        {"FieldOfAnotherType", Drawn(R"({"shapes": [{"type": "AuthoredTest.Circle", "filled": true}]})"),
         {"fields.shapes[0].filled", "unknown field"}},
        {"UnknownCall", Drawn(R"({"onDone": [{"target": {"ref": "counter"}, "call": "Bunp"}]})"),
         {"fields.onDone[0]", "'Bunp' is not an operation of the target"}},
    };
    return cases;
}

class AuthoredContentTest : public ::testing::Test {
protected:
    // Types and operations are registered before a test loads a scene that names them. Note is
    // registered too, so that WrongBase fails for not being a Shape and not for being unknown.
    void SetUp() override {
        World::instance().Reset();
        ComponentRegistry::Register<Drawing>();
        ComponentRegistry::Register<Counter>();
        ContentRecords::Register<Circle>();
        ContentRecords::Register<Square>();
        ContentRecords::Register<Note>();
        Operations::Register<Counter>("Bump", &Counter::Bump);
        // The process id keeps test programs that run at the same time apart, and the removal
        // clears what an earlier run with the same id may have left.
        _root = fs::path(::testing::TempDir()) / ("authored-content-" + std::to_string(::getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root / "scenes");
        std::string build = "{\"scenes\": [";
        for (const SceneCase& c : Cases()) {
            // Puts a comma before each name but the first, giving "Good", "NoType" and so on.
            build += std::string(&c == &Cases().front() ? "" : ", ") + "\"" + c.name + "\"";
            // The stream is a temporary, so the file is flushed and closed at the end of the
            // statement, before Content reads the folder.
            std::ofstream(_root / "scenes" / (std::string(c.name) + ".json")) << c.text;
        }
        std::ofstream(_root / "build.json") << build << "]}";
        Content::Initialise(_root);
        RegisterUiComponents();
    }
    void TearDown() override {
        World::instance().Reset();
        fs::remove_all(_root);
    }
    fs::path _root;
};

TEST_F(AuthoredContentTest, EntriesAreMadeByTheirOwnTypeAndSurviveACopy) {
    Scenes::LoadNow("Good");
    SceneObject* drawn = Scenes::active().GetRootObjects().at(1);
    // The copy is made before the first pass, and both objects then go through the same checks, so
    // a copy that lost a type or a value fails like a bad load.
    for (SceneObject* object : {drawn, Instantiate(drawn)}) {
        auto* d = object->GetComponent<Drawing>();
        ASSERT_EQ(d->shapes.size(), 2u);
        auto* circle = dynamic_cast<Circle*>(d->shapes[0].get());
        auto* square = dynamic_cast<Square*>(d->shapes[1].get());
        // A cast gives null if the entry was made as another type; the assertion stops the test
        // before the pointers are used.
        ASSERT_TRUE(circle && square);
        EXPECT_EQ(circle->size, 2);
        // The scene gives the square no size, so it keeps the default of 1, while the circle's 2
        // comes from the file.
        EXPECT_EQ(square->size, 1);
        EXPECT_TRUE(square->filled);
    }
}

TEST_F(AuthoredContentTest, AuthoredCallsRunInOrderBeforeRunTimeListenersAndSkipWhatIsGone) {
    Scenes::LoadNow("Good");
    auto* counter = Scenes::active().GetRootObjects().at(0)->GetComponent<Counter>();
    auto* d = Scenes::active().GetRootObjects().at(1)->GetComponent<Drawing>();
    // Unlike the raw pointer, the handle can be tested after the object is destroyed, which the
    // listener does on the second Invoke.
    Handle<Counter> held = counter;
    std::vector<int> seen;
    d->onDone.AddListener(Listener<>::Make(this, "late", [&] { seen.push_back(held ? held->bumps : -1); }));
    d->onDone.Invoke();
    // Both calls reach the counter: by its id, and by its object's id.
    EXPECT_EQ(counter->bumps, 2);
    // The listener recorded 2, not 0 or 1, so both authored calls had finished before it ran.
    EXPECT_EQ(seen, std::vector<int>{2});

    // From here on counter dangles; only the handle may be consulted.
    DestroyImmediate(counter->sceneObject());
    d->onDone.Invoke();  // the calls' target is gone: only the run-time listener
    EXPECT_EQ(seen, (std::vector<int>{2, -1}));
}

TEST_F(AuthoredContentTest, ButtonClickRunsItsAuthoredCalls) {
    Scenes::LoadNow("Good");
    SceneObject* counted = Scenes::active().GetRootObjects().at(0);
    auto* button = counted->AddComponent<Button>();
    // Adds the call in code, with the object and not its Counter as the target, so "Bump" has to
    // be found among the object's components.
    button->onClickAuthored.authoredCalls().push_back({Handle<Object>(counted), "Bump"});
    button->Click();
    EXPECT_EQ(counted->GetComponent<Counter>()->bumps, 1);
    // The count stays at 1 after the second click, so a button that is not interactable runs no
    // authored calls.
    button->SetInteractable(false);
    button->Click();
    EXPECT_EQ(counted->GetComponent<Counter>()->bumps, 1);
}

TEST_F(AuthoredContentTest, MistakesNameTheFileThePlaceAndTheProblem) {
    for (const SceneCase& c : Cases()) {
        if (c.expected.empty()) continue;
        SCOPED_TRACE(c.name);
        try {
            Scenes::LoadNow(c.name);
            // Not fatal and not an exception, so the loop goes on and one run reports every case
            // that failed.
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(std::string(c.name) + ".json"), std::string::npos) << message;
            for (const std::string& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
}

}  // namespace
