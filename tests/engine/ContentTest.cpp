/*
 * Loads scene files and checks the objects, field values and references that come out, then the
 * error that each malformed scene gives. The well-formed scenes live in TEST_CONTENT_DIR; the
 * malformed ones are held here as text and written to a temporary folder by their own fixture.
 * Probe covers plain values, lists and nested records, while Linker covers references to objects,
 * components and assets. Both fixtures reset the shared World and register the two components
 * before they point Content at a folder, and the tests then load by scene name and read the active
 * scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/ContentError.h"
#include "engine/FieldVisitor.h"
#include "engine/ObjectTemplate.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

enum class Mode { Slow, Fast };
// Pairs the text used in content with each value. The BadEnum case expects its error to offer
// these names in this order, "Slow, Fast".
constexpr EnumName<Mode> MODE_NAMES[] = {{"Slow", Mode::Slow}, {"Fast", Mode::Fast}};

struct Stage {
    int level = 0;
    std::string title = "none";
    void BindFields(FieldVisitor& v) {
        v.Field("level", level);
        v.Field("title", title);
    }
};

struct Range {
    float low = 0, high = 0;
};
// Range has no BindFields member, so this free function binds it, where Stage uses a member. Probe
// holds one of each to cover both ways.
void BindFields(FieldVisitor& v, Range& r) {
    v.Field("low", r.low);
    v.Field("high", r.high);
}

// Every kind of field a component can have.
class Probe : public Component {
    ENGINE_COMPONENT(ContentTest.Probe)
    int count = 0;
    float speed = 0;
    double precise = 0;
    bool flag = false;
    std::string label = "default";
    Vec2 size;
    // Not zero, so an offset the file never set can be told from one it set to two numbers: the
    // first probe must read (1, 2, 0), with no 9 left over in z.
    Vec3 offset{9, 9, 9};
    Color tint, shade;
    Mode mode = Mode::Slow, rawMode = Mode::Slow;
    std::vector<Mode> modes;
    std::vector<int> numbers;
    std::vector<Vec3> points;
    // A vector of bool has no real bool elements to refer to, so reading this list cannot work
    // through element references as the other lists can.
    std::vector<bool> flags;
    Stage stage;
    Range range;
    std::vector<Stage> stages;
    // Not bound as a field. It counts runs of OnCreated, so a test can tell whether the hook ran
    // not at all, once or too often.
    int created = 0;

    void BindFields(FieldVisitor& v) override {
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("precise", precise);
        v.Field("flag", flag);
        v.Field("label", label);
        v.Field("size", size);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("shade", shade);
        v.Field("mode", mode, MODE_NAMES);
        // Bound without the name table, unlike mode, so that both ways of reading an enum are
        // covered.
        v.Field("rawMode", rawMode);
        v.Field("modes", modes, MODE_NAMES);
        v.Field("numbers", numbers);
        v.Field("points", points);
        v.Field("flags", flags);
        v.Field("stage", stage);
        v.Field("range", range);
        v.Field("stages", stages);
    }

protected:
    void OnCreated() override { ++created; }
};

// Holds a handle of each kind a file can fill: an object, a component, a transform, a list of
// objects and a template asset. The two Probe handles are there because a component can be named
// by its own id or through its object's.
class Linker : public Component {
    ENGINE_COMPONENT(ContentTest.Linker)
    Handle<SceneObject> target;
    Handle<Probe> probe, probeOf;
    Handle<Transform> where;
    std::vector<Handle<SceneObject>> targets;
    Handle<ObjectTemplate> prefab;

    void BindFields(FieldVisitor& v) override {
        v.Field("target", target);
        v.Field("probe", probe);
        v.Field("probeOf", probeOf);
        v.Field("where", where);
        v.Field("targets", targets);
        v.Field("prefab", prefab);
    }
};

// Uses at(), so a scene with too few roots throws and fails the test instead of reading past the
// end.
SceneObject* Root(size_t index) { return Scenes::active().GetRootObjects().at(index); }

class ContentTest : public ::testing::Test {
protected:
    // The reset comes first so that nothing from an earlier test is left in the World, which all
    // tests in the program share.
    void SetUp() override {
        World::instance().Reset();
        ComponentRegistry::Register<Probe>();
        ComponentRegistry::Register<Linker>();
        Content::Initialise(TEST_CONTENT_DIR);
    }
    void TearDown() override { World::instance().Reset(); }
};

TEST_F(ContentTest, BuildListComesFromBuildFile) {
    EXPECT_EQ(Scenes::buildList(), (std::vector<std::string>{"Hierarchy", "References"}));
}

TEST_F(ContentTest, SceneFileBuildsHierarchyFlagsPlacementAndComponents) {
    Scenes::LoadNow("Hierarchy");
    ASSERT_EQ(Scenes::active().rootCount(), 2u);
    SceneObject* root = Root(0);
    EXPECT_EQ(root->name(), "Root");
    EXPECT_EQ(Root(1)->name(), "Second");
    EXPECT_EQ(root->layer(), 3);
    EXPECT_EQ(root->transform()->localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(root->transform()->localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(root->transform()->localEulerAngles(), Vec3(0, 0, 90));

    SceneObject* hidden = root->FindChild("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->activeSelf());
    // Deep's own flag is still true; it is inactive only through its parent Hidden. That is also
    // why its probe must not have had OnCreated run, as checked at the end.
    EXPECT_FALSE(root->FindChild("Hidden/Deep")->activeInHierarchy());
    EXPECT_TRUE(root->FindChild("Hidden/Deep")->activeSelf());
    // A transform entry binds into the object's own transform: (1,2,3) + turn(90) * (2 * (5,0,0)).
    Vec3 shown = root->FindChild("Shown")->transform()->position();
    // The child's (5, 0, 0) is scaled to (10, 0, 0), turned 90 degrees about z to (0, 10, 0), then
    // moved by (1, 2, 3) to (1, 12, 3). The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(shown.x, 1, 1e-4);
    EXPECT_NEAR(shown.y, 12, 1e-4);
    EXPECT_NEAR(shown.z, 3, 1e-4);

    std::vector<Probe*> probes;
    root->GetComponents(probes);
    // Two components of the same type on one object must both survive, in file order, since the
    // checks below tell them apart by index.
    ASSERT_EQ(probes.size(), 2u);
    const Probe& p = *probes[0];
    EXPECT_EQ(p.count, 7);
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_DOUBLE_EQ(p.precise, 0.125);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "hello");
    EXPECT_EQ(p.size, Vec2(4, 5));
    EXPECT_EQ(p.offset, Vec3(1, 2, 0));
    // An alpha of 128 out of 255 is about 0.502, not the exact half that shade has in its green.
    EXPECT_EQ(p.tint, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(p.shade, (Color{0, 0.5f, 1, 1}));
    EXPECT_EQ(p.mode, Mode::Fast);
    EXPECT_EQ(p.rawMode, Mode::Fast);
    EXPECT_EQ(p.modes, (std::vector<Mode>{Mode::Fast, Mode::Slow}));
    EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
    // The second point ends in 0, so a vector inside a list may leave out z just as a single field
    // may.
    EXPECT_EQ(p.points, (std::vector<Vec3>{{1, 2, 3}, {4, 5, 0}}));
    EXPECT_EQ(p.flags, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(p.stage.level, 9);
    EXPECT_EQ(p.stage.title, "deep");
    EXPECT_FLOAT_EQ(p.range.high, 2);
    ASSERT_EQ(p.stages.size(), 2u);
    EXPECT_EQ(p.stages[0].title, "none");  // left out: keeps its default
    EXPECT_EQ(p.stages[1].title, "two");

    // The second probe has no fields in the file: C++ defaults, and disabled.
    EXPECT_EQ(probes[1]->label, "default");
    EXPECT_EQ(probes[1]->offset, Vec3(9, 9, 9));
    EXPECT_FALSE(probes[1]->enabled());
    // Hooks ran once the scene was built, and only for active objects.
    EXPECT_EQ(p.created, 1);
    // Deep sits under an inactive parent, so its probe exists and can be found but its creation
    // hook has not run.
    EXPECT_EQ(root->FindChild("Hidden/Deep")->GetComponent<Probe>()->created, 0);
}

TEST_F(ContentTest, ReferencesResolveWithinTheFile) {
    Scenes::LoadNow("References");
    SceneObject* spoke1 = Root(1);
    SceneObject* spoke2 = Root(2);
    auto* linker = Root(0)->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    EXPECT_EQ(linker->target.get(), spoke1);  // a reference forwards in the file
    // The same Probe type is reached in two ways: here on the second spoke, and below through the
    // id of the first spoke's object.
    EXPECT_EQ(linker->probe.get(), spoke2->GetComponent<Probe>());
    EXPECT_EQ(linker->probeOf.get(), spoke1->GetComponent<Probe>());  // an object's id for its component
    EXPECT_EQ(linker->where.get(), spoke2->transform());
    ASSERT_EQ(linker->targets.size(), 3u);
    EXPECT_EQ(linker->targets[0].get(), spoke2);
    // An empty reference keeps its place in the list, so the size is 3 and the third entry is
    // still at index 2.
    EXPECT_FALSE(linker->targets[1]);
    EXPECT_EQ(linker->targets[2].get(), spoke1);

    ASSERT_TRUE(linker->prefab);
    // The handle refers to a template, not an object in the scene, so its name and fields can only
    // be checked on an instance made from it.
    SceneObject* crate = Instantiate(linker->prefab.get());
    EXPECT_EQ(crate->name(), "Crate");
    EXPECT_EQ(crate->GetComponent<Probe>()->count, 5);
}

// Malformed content: each case must fail with a message that points at the file,
// the place and the problem.
struct BadCase {
    const char* name;
    std::string text;  // empty: the scene file is missing
    std::vector<std::string> expected;
};

// The probe is on the second object, so its errors are located under
// objects[1].components[0].fields.
std::string Probed(const std::string& fields) {
    return R"({"objects": [{"name": "Plain", "id": "plain"}, {"components": [{"type": "ContentTest.Probe", "fields": )" +
           fields + "}]}]}";
}
// The first object has an id but lists no components, which gives RefWithoutComponent a target
// that exists yet has no Probe.
std::string Linked(const std::string& fields) {
    return R"({"objects": [{"name": "Plain", "id": "plain"}, {"components": [{"type": "ContentTest.Linker", "fields": )" +
           fields + "}]}]}";
}

// Wraps an empty object in depth layers of children: Nested(1) gives {"objects": [{"children":
// [{}]}]}, two objects deep. Nested(300) is therefore 301 deep, well past the limit of 256.
std::string Nested(int depth) {
    std::string s = "{}";
    for (int i = 0; i < depth; ++i) s = "{\"children\": [" + s + "]}";
    return "{\"objects\": [" + s + "]}";
}

const std::vector<BadCase>& BadCases() {
    static const std::vector<BadCase> cases = {
        {"Syntax", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {"Syntax.json:2:16: ", "syntax error"}},
        {"Truncated", "{\"objects\": [", {"Truncated.json:1:", "unexpected end of input"}},
        {"HugeNumber", "{\"objects\": [{\"layer\": 1e999}]}", {"HugeNumber.json: ", "number overflow parsing '1e999'"}},
        {"NotAScene", "[]", {"NotAScene.json: ", "expected {\"objects\": [...]}"}},
        {"Missing", "", {"Missing.json", "file not found"}},
        {"Folder", "", {"Folder.json", "file not found"}},  // a folder where the scene file should be
        {"UnknownType", R"({"objects": [{"components": [{"type": "ContentTest.Nope"}]}]})",
         {"objects[0].components[0].type: ", "unknown component type 'ContentTest.Nope'"}},
        {"UnknownKey", R"({"objects": [{"positon": [1, 2]}]})", {"objects[0]: ", "unknown key 'positon'"}},
        {"UnknownField", Probed(R"({"cont": 1})"),
         {"objects[1].components[0].fields.cont: ", "unknown field", "'count'"}},
        {"WrongInt", Probed(R"({"count": "seven"})"),
         {"fields.count: ", "expected a whole number, got a string"}},
        {"FractionalInt", Probed(R"({"count": 1.5})"), {"fields.count: ", "expected a whole number, got 1.5"}},
        {"WrongFloat", Probed(R"({"speed": true})"), {"fields.speed: ", "expected a number, got a bool"}},
        {"ShortVector", Probed(R"({"offset": [1]})"), {"fields.offset: ", "got a list of 1"}},
        {"BadColour", Probed(R"({"tint": "#ggg"})"), {"fields.tint: ", "expected a colour"}},
        {"BadEnum", Probed(R"({"mode": "Fastest"})"), {"fields.mode: ", "unknown value 'Fastest'", "Slow, Fast"}},
        {"BadElement", Probed(R"({"numbers": [1, "x"]})"), {"fields.numbers[1]: ", "expected a whole number"}},
        {"RecordField", Probed(R"({"stages": [{"level": 1}, {"lvl": 2}]})"),
         {"fields.stages[1].lvl: ", "unknown field"}},
        {"DanglingRef", Linked(R"({"target": {"ref": "ghost"}})"),
         {"fields.target: ", "no object or component with id 'ghost'"}},
        {"RefWithoutComponent", Linked(R"({"probe": {"ref": "plain"}})"),
         {"fields.probe: ", "scene object 'Plain', which has no ContentTest.Probe"}},
        {"NotARef", Linked(R"({"target": "plain"})"), {"fields.target: ", "expected {\"ref\": id}"}},
        {"MissingAsset", Linked(R"({"prefab": {"asset": "templates/Missing"}})"),
         {"fields.prefab: ", "asset 'templates/Missing' not found"}},
        {"EscapingAsset", Linked(R"({"prefab": {"asset": "../Crate"}})"),
         {"fields.prefab: ", "must be relative and stay inside the content folder"}},
        {"AssetOfWrongType", Linked(R"({"target": {"asset": "templates/Crate"}})"),
         {"fields.target: ", "names an object template, which is not of type Engine::SceneObject"}},
        {"DuplicateId", R"({"objects": [{"id": "x"}, {"children": [{"id": "x"}]}]})",
         {"objects[1].children[0].id: ", "id 'x' is already used at objects[0].id"}},
        {"TransformNotFirst",
         R"({"objects": [{"components": [{"type": "ContentTest.Probe"}, {"type": "Engine.Transform"}]}]})",
         {"objects[0].components[1]: ", "a transform must be the first component"}},
        {"TooDeep", Nested(300), {"objects[0].children[0].children[0]", "nested more than 256 deep"}},
        {"BadLayer", R"({"objects": [{"children": [{"layer": 40}]}]})", {"objects[0].children[0].layer: ", "between 0 and 31"}},
    };
    return cases;
}

class ContentErrorTest : public ::testing::Test {
protected:
    // Builds a whole content folder for the bad scenes. All files must be in place before
    // Initialise is given the folder.
    void SetUp() override {
        World::instance().Reset();
        ComponentRegistry::Register<Probe>();
        ComponentRegistry::Register<Linker>();
        _root = fs::path(::testing::TempDir()) / ("content-errors-" + std::to_string(::getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root / "scenes");
        // AssetOfWrongType names templates/Crate, which has to exist under the new root, or the
        // case would fail for a missing asset instead. This copy takes the files directly in the
        // folder and does not descend into subfolders.
        fs::copy(fs::path(TEST_CONTENT_DIR) / "templates", _root / "templates");
        std::string build = "{\"scenes\": [";
        for (const BadCase& c : BadCases()) {
            // Every case goes into the build list, even one with no file, so Missing and Folder
            // fail over the file and not over an unlisted name.
            build += std::string(&c == &BadCases().front() ? "" : ", ") + "\"" + c.name + "\"";
            if (!c.text.empty()) std::ofstream(_root / "scenes" / (std::string(c.name) + ".json")) << c.text;
        }
        // The path exists but is a directory, so a check for mere existence would not give the
        // "file not found" that the case expects.
        fs::create_directories(_root / "scenes" / "Folder.json");
        std::ofstream(_root / "build.json") << build << "]}";
        Content::Initialise(_root);
    }
    void TearDown() override {
        World::instance().Reset();
        // Content's root outlives the test, so it is pointed back at the normal folder before the
        // temporary one is deleted.
        Content::SetRoot(TEST_CONTENT_DIR);
        fs::remove_all(_root);
    }
    fs::path _root;
};

// The cases are loaded one after another with no reset between them. An object left behind by a
// failed load would show in the root count, which must be zero after each one.
TEST_F(ContentErrorTest, EachMalformedSceneNamesFilePlaceAndProblem) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        try {
            Scenes::LoadNow(c.name);
            // Reached only if the load did not throw. Being non-fatal, it lets the remaining cases
            // run.
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(std::string(c.name) + ".json"), std::string::npos) << message;
            for (const std::string& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
        }
        // Nothing half-built is left in the scene.
        EXPECT_EQ(Scenes::active().rootCount(), 0u);
    }
}

}  // namespace
