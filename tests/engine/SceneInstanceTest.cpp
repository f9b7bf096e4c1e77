/*
 * Writes a small content folder into a temporary directory, loads scenes from it by name and
 * checks how entries that instance an object template turn into live objects. The JSON texts give
 * labels, tints and references to a test component, which binds them and logs its creation hook,
 * so the tests can compare live objects and hook order with the texts. SetUp writes the files
 * before it initialises Content, so whatever a test loads by path has to be written there. One
 * table of broken entries serves twice: as scene files during set-up and as expected messages in
 * the last test.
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
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/SettingsAsset.h"
#include "engine/Transform.h"
#include "engine/World.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Shared by the whole process, so SetUp empties it, and a test that wants to count only later
// hooks clears it again first.
std::vector<std::string> s_created;  // scene object paths, in creation-hook order

// Binds one field of each kind the tests override: text, colour, a reference to a component and a
// reference to an object. The type of the handle decides what an id may name: "p2" is an object's
// id, yet a link to it yields the Part on that object.
class Part : public Component {
    ENGINE_COMPONENT(SceneInstanceTest.Part)
    std::string label;
    Color tint;
    Handle<Part> link;
    Handle<SceneObject> holder;
    // Not bound in BindFields, so JSON cannot set it. It stays empty unless holder already
    // resolved when the hook ran, which makes it evidence of the order.
    std::string holderAtCreation;

    // These strings are the keys the JSON "fields" blocks must use; the bad case that writes
    // "tnit" relies on there being no such name here.
    void BindFields(FieldVisitor& v) override {
        v.Field("label", label);
        v.Field("tint", tint);
        v.Field("link", link);
        v.Field("holder", holder);
    }

protected:
    // Logs the path rather than the label, because two copies of one template share their labels
    // but differ in path, as in "Performer 1/Hand" and "Performer 2/Hand".
    void OnCreated() override {
        s_created.push_back(sceneObject()->path());
        if (holder) holderAtCreation = holder->name();
    }
};

// Gives the content folder a valid asset that is not an object template, for the case that tries
// to instance it.
class Tuning : public SettingsAsset {
    ENGINE_SETTINGS_ASSET(SceneInstanceTest.Tuning)
    int level = 0;
    void BindFields(FieldVisitor& v) override { v.Field("level", level); }
};

// The two parts refer to each other, and "body" names "hand" before it appears in the text, so
// references can only be resolved after the whole tree has been read. "hand" and "handObject" keep
// the component's id apart from its object's.
const char* const PERFORMER = R"({"template": {
  "name": "Performer", "position": [0, 5, 0], "rotation": [0, 0, 90], "layer": 2,
  "components": [{"type": "SceneInstanceTest.Part", "id": "body",
                  "fields": {"label": "body", "tint": "#ff0000", "link": {"ref": "hand"}}}],
  "children": [{"name": "Hand", "id": "handObject", "position": [0, 1, 0],
                "components": [{"type": "SceneInstanceTest.Part", "id": "hand",
                                "fields": {"label": "hand", "link": {"ref": "body"}, "holder": {"ref": "handObject"}}}]}]}})";

// Instances inside a template: overrides there name the template's own ids.
const char* const DUO = R"({"template": {"name": "Duo", "id": "duo", "children": [
  {"instance": "templates/Performer", "name": "Left", "id": "left", "fields": {"body": {"holder": {"ref": "duo"}}}},
  {"instance": "templates/Performer", "name": "Right", "position": [5, 0, 0], "fields": {"hand": {"link": {"ref": "left"}}}}]}})";

// The template's ids ("body") and the scene's ids ("body" too) must not meet.
const char* const STAGE = R"({"objects": [
  {"name": "Container", "id": "body"},
  {"instance": "templates/Performer", "name": "Performer 1", "id": "p1", "position": [1, 0, 0]},
  {"instance": "templates/Performer", "name": "Performer 2", "id": "p2", "position": [2, 3, 0], "scale": [2, 2, 2],
   "layer": 4, "fields": {"body": {"tint": "#00ff00", "holder": {"ref": "body"}}, "hand": {"link": {"ref": "watcher"}}}},
  {"name": "Watcher", "id": "watcher",
   "components": [{"type": "SceneInstanceTest.Part", "fields": {"label": "watcher", "link": {"ref": "p2"}}}]},
  {"instance": "templates/Duo", "name": "Band", "active": false}
]})";

// The name is also the scene's file name and its build list entry, so it must be unique among the
// cases and usable as both.
struct BadCase {
    const char* name;
    std::string entry;  // the third object of the scene, after a good instance and a plain object
    // Every piece must occur somewhere in the message. Splitting the text lets a case skip wording
    // it does not want to pin down, and the order of the pieces is not checked.
    std::vector<std::string> expected;
};

// SetUp and the last test both walk this list, so a new case needs only one entry here. Entries
// may use the ids "ok" and "plain", which SetUp puts in front of them, and errors are reported at
// objects[2] because the entry comes third.
const std::vector<BadCase>& BadCases() {
    static const std::vector<BadCase> cases = {
        {"MissingTemplate", R"({"instance": "templates/Perfomer"})",
         {"objects[2].instance: no object template 'templates/Perfomer'"}},
        {"NotATemplate", R"({"instance": "settings/Tuning"})",
         {"objects[2].instance: ", "is settings asset SceneInstanceTest.Tuning, not an object template"}},
        {"EscapingPath", R"({"instance": "../templates/Performer"})",
         {"objects[2].instance: ", "must be relative and stay inside the content folder"}},
        {"MalformedTemplate", R"({"instance": "templates/Broken"})",
         {"objects[2].instance: object template 'templates/Broken' cannot be loaded: ", "Broken.json:1:"}},
        {"UnknownKey", R"({"instance": "templates/Performer", "children": []})",
         {"objects[2]: unknown key 'children'"}},
        {"UnknownComponentId", R"({"instance": "templates/Performer", "fields": {"nose": {}}})",
         {"objects[2].fields.nose: object template 'templates/Performer' has no component with id 'nose'"}},
        {"ObjectIdInFields", R"({"instance": "templates/Performer", "fields": {"handObject": {}}})",
         {"objects[2].fields.handObject: ", "(it names an object)"}},
        {"OverrideReadInSceneContext", R"({"instance": "templates/Performer", "fields": {"body": {"link": {"ref": "plain"}}}})",
         {"objects[2].fields.body.link: ", "scene object 'Plain', which has no SceneInstanceTest.Part"}},
        {"UnknownOverrideField", R"({"instance": "templates/Performer", "fields": {"body": {"tnit": "#fff"}}})",
         {"objects[2].fields.body.tnit: unknown field"}},
        {"TemplateIdsStayInside", R"({"components": [{"type": "SceneInstanceTest.Part", "fields": {"link": {"ref": "hand"}}}]})",
         {"objects[2].components[0].fields.link: no object or component with id 'hand'"}},
        {"InstanceIdTaken", R"({"instance": "templates/Performer", "id": "ok"})",
         {"objects[2].id: id 'ok' is already used at objects[0].id"}},
        {"IncludesItself", R"({"instance": "templates/Loop"})",
         {"objects[2].instance: ", "includes itself: templates/Loop -> templates/Loop"}},
        {"IncludesItselfThroughAnother", R"({"instance": "templates/LoopA"})",
         {"objects[2].instance: ", "includes itself: templates/LoopA -> templates/LoopB -> templates/LoopA"}},
        // A template's instances are checked when the template is loaded.
        {"BadInstanceInTemplate", R"({"instance": "templates/BadFields"})",
         {"objects[2].instance: object template 'templates/BadFields' cannot be loaded: ",
          "BadFields.json: template.children[0].fields.body.tnt: unknown field"}},
    };
    return cases;
}

class SceneInstanceTest : public ::testing::Test {
protected:
    // Both component types are registered and all files are on disk before Content::Initialise,
    // the last step. Tests can then go straight to loading.
    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
        ComponentRegistry::Register<Part>();
        ComponentRegistry::Register<Tuning>();
        s_created.clear();
        // One folder per test process: ctest runs the cases side by side.
        _root = fs::path(::testing::TempDir()) / ("scene-instances-" + std::to_string(::getpid()));
        // Tests run in one process share this folder name, so leftovers are removed before the
        // files are written.
        fs::remove_all(_root);
        Write("templates/Performer.json", PERFORMER);
        Write("templates/Duo.json", DUO);
        Write("templates/Broken.json", R"({"template": )");
        Write("templates/Loop.json", R"({"template": {"children": [{"instance": "templates/Loop"}]}})");
        // Here the template's root is itself an instance, while LoopB refers back from a child.
        // The cycle therefore passes through both places where an instance may stand.
        Write("templates/LoopA.json", R"({"template": {"instance": "templates/LoopB"}})");
        Write("templates/LoopB.json", R"({"template": {"children": [{"instance": "templates/LoopA", "name": "Again"}]}})");
        Write("templates/BadFields.json",
              R"({"template": {"children": [{"instance": "templates/Performer", "fields": {"body": {"tnt": 1}}}]}})");
        Write("settings/Tuning.json", R"({"type": "SceneInstanceTest.Tuning", "fields": {"level": 3}})");
        Write("scenes/Stage.json", STAGE);
        // The list is left open here, gains one quoted name per case in the loop and is closed
        // when build.json is written, giving {"scenes": ["Stage", "MissingTemplate", ...]}.
        std::string build = R"({"scenes": ["Stage")";
        for (const BadCase& c : BadCases()) {
            build += std::string(", \"") + c.name + "\"";
            // The good instance comes first so that something has already been built when the
            // third entry fails; the last test checks that nothing of it remains.
            Write(std::string("scenes/") + c.name + ".json",
                  R"({"objects": [{"instance": "templates/Performer", "id": "ok"}, {"name": "Plain", "id": "plain"}, )" +
                      c.entry + "]}");
        }
        Write("build.json", build + "]}");
        Content::Initialise(_root);
    }
    // Content is pointed back at the regular test folder before the temporary one is deleted, so
    // its root does not name a folder that is gone.
    void TearDown() override {
        World::instance().Reset();
        Content::SetRoot(TEST_CONTENT_DIR);
        Log::SetFileEnabled(true);
        fs::remove_all(_root);
    }

    // The stream is a temporary, so it is flushed and closed by the end of the statement and the
    // file can be read as soon as this returns.
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((_root / path).parent_path());
        std::ofstream(_root / path) << text;
    }

    // The index is the entry's position in the scene's "objects" list: in Stage, 0 is the
    // container and 4 the band.
    static SceneObject* Root(size_t index) { return Scenes::active().GetRootObjects().at(index); }
    static Part* Body(SceneObject* performer) { return performer->GetComponent<Part>(); }
    // Needs a direct or found child called "Hand"; the result is used without a null check, so
    // call it on copies of Performer only.
    static Part* Hand(SceneObject* performer) { return performer->FindChild("Hand")->GetComponent<Part>(); }

    // Each copy's parts refer to each other, never to another copy's.
    static void ExpectWiredToItself(SceneObject* performer) {
        SCOPED_TRACE(performer->path());
        EXPECT_EQ(Body(performer)->link.get(), Hand(performer));
        EXPECT_EQ(Hand(performer)->holder.get(), performer->FindChild("Hand"));
    }

    fs::path _root;
};

TEST_F(SceneInstanceTest, SceneCopiesTemplatesWithTheirOwnPlacementOverridesAndIds) {
    Scenes::LoadNow("Stage");
    // An assertion rather than an expectation, because the Root calls below index up to this
    // count.
    ASSERT_EQ(Scenes::active().rootCount(), 5u);
    SceneObject* container = Root(0);
    SceneObject* p1 = Root(1);
    SceneObject* p2 = Root(2);
    Part* watcher = Root(3)->GetComponent<Part>();
    EXPECT_EQ(p1->name(), "Performer 1");
    EXPECT_EQ(p2->name(), "Performer 2");

    // Given keys replace the template root's; the rest stay as the template has them.
    EXPECT_EQ(p1->transform()->localPosition(), Vec3(1, 0, 0));
    // The instance's position replaces the template root's instead of adding to it: the template
    // has (0, 5, 0), the entry (2, 3, 0), and the result is (2, 3, 0), not (2, 8, 0).
    EXPECT_EQ(p2->transform()->localPosition(), Vec3(2, 3, 0));
    EXPECT_EQ(p1->transform()->localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(p2->transform()->localScale(), Vec3(2, 2, 2));
    // Neither entry gives a rotation, so the template's 90 degrees about z must come through; the
    // tolerance allows for rounding.
    EXPECT_NEAR(p2->transform()->localEulerAngles().z, 90, 1e-3);
    EXPECT_EQ(p1->layer(), 2);
    EXPECT_EQ(p2->layer(), 4);

    // Per-copy overrides, after the template's fields and leaving the others alone.
    EXPECT_EQ(Body(p1)->tint, (Color{1, 0, 0, 1}));
    // "#00ff00" has no alpha digits and reads as fully opaque, hence the final 1.
    EXPECT_EQ(Body(p2)->tint, (Color{0, 1, 0, 1}));
    EXPECT_EQ(Body(p2)->label, "body");

    ExpectWiredToItself(p1);
    ExpectWiredToItself(p2);
    // Checked for the first copy only and kept out of ExpectWiredToItself, since the second copy
    // overrides this link.
    EXPECT_EQ(Hand(p1)->link.get(), Body(p1));
    // Override values name the scene's ids: the scene's "body" is the container.
    EXPECT_FALSE(Body(p1)->holder);
    EXPECT_EQ(Body(p2)->holder.get(), container);
    // The watcher stands after this instance in the file, so an override may refer forward.
    EXPECT_EQ(Hand(p2)->link.get(), watcher);
    // A scene ref to an instance's id finds the first component of the asked type on its root.
    EXPECT_EQ(watcher->link.get(), Body(p2));

    // Hooks ran in file order once everything, overrides included, was in place;
    // the inactive band waits.
    EXPECT_EQ(s_created, (std::vector<std::string>{"Performer 1", "Performer 1/Hand", "Performer 2", "Performer 2/Hand",
                                                    "Watcher"}));
    // The name could only be recorded if the override had been resolved before the hook ran.
    EXPECT_EQ(Body(p2)->holderAtCreation, "Container");
}

// Compares three ways to get the same group: loaded as part of a scene, instantiated from the
// template, and copied from a live object that is inactive.
TEST_F(SceneInstanceTest, NestedInstancesResolveInsideTheirTemplateAndCopyLikeOrdinaryObjects) {
    Scenes::LoadNow("Stage");
    SceneObject* band = Root(4);
    EXPECT_FALSE(band->activeSelf());
    auto* duo = Resources::LoadAsset<ObjectTemplate>("templates/Duo");
    ASSERT_NE(duo, nullptr);
    SceneObject* made = Instantiate(duo);
    SceneObject* copied = Instantiate(band);

    for (SceneObject* group : {band, made, copied}) {
        SCOPED_TRACE(group->name());
        SceneObject* left = group->FindChild("Left");
        SceneObject* right = group->FindChild("Right");
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        ExpectWiredToItself(left);
        ExpectWiredToItself(right);
        // "duo" is the id of the template's root, so each group must point at its own root. For
        // the copied group this also shows that references inside the tree follow the copy instead
        // of staying on the band.
        EXPECT_EQ(Body(left)->holder.get(), group);
        EXPECT_EQ(Hand(right)->link.get(), Body(left));
        EXPECT_EQ(right->transform()->localPosition(), Vec3(5, 0, 0));
    }
    // Drops the hooks logged by the scene load and by the instantiated groups, leaving only those
    // that activation causes.
    s_created.clear();
    band->SetActive(true);
    // Two performers with a Part on the body and one on the hand make 2 x 2 = 4 hooks.
    EXPECT_EQ(s_created.size(), 4u);
}

// Runs all cases in one test without a reset between them, so each failed load must leave the
// scene empty for the next.
TEST_F(SceneInstanceTest, EachBadInstanceNamesFilePlaceAndProblem) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        try {
            Scenes::LoadNow(c.name);
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(std::string(c.name) + ".json: "), std::string::npos) << message;
            for (const std::string& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
        }
        // The good instance built before the failure is gone again.
        EXPECT_EQ(Scenes::active().rootCount(), 0u);
    }
    // A template that includes itself is refused however it is first loaded.
    EXPECT_EQ(Resources::LoadAsset<ObjectTemplate>("templates/LoopB"), nullptr);
}

}  // namespace
