// The content folder, its build list and scene files.

#include "engine/Content.h"

#include <algorithm>

#include "ContentInternal.h"
#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace Engine::Content {

namespace {
using namespace ContentDetail;
namespace fs = std::filesystem;

fs::path& Root() {
    static fs::path root = "content";
    return root;
}
}  // namespace

void SetRoot(fs::path root) {
    Resources::UnloadAll();
    Root() = std::move(root);
}

const fs::path& root() { return Root(); }

// The root is set first because build.json is looked up under it. The list is checked in full
// before SetBuildList runs, so a bad entry leaves the earlier build list in place, although the
// root and the registered components have already changed.
void Initialise(fs::path root) {
    SetRoot(std::move(root));
    RegisterBuiltInComponents();

    const fs::path file = Root() / "build.json";
    const std::string name = DisplayName(file);
    const Json build = LoadJsonFile(file);
    const Place top{&name, ""};
    if (!build.is_object() || !build.contains("scenes")) top.Fail("expected {\"scenes\": [...]}");
    CheckKeys(build, {"scenes"}, top);
    const Json& list = build["scenes"];
    const Place at = top.At("scenes");
    if (!list.is_array()) at.Fail("expected a list of scene names, got " + KindOf(list));
    std::vector<std::string> scenes;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string scene = ReadString(list[i], at.At(i));
        if (!IsSafeAssetPath(scene)) at.At(i).Fail("'" + scene + "' is not a usable scene name");
        if (std::find(scenes.begin(), scenes.end(), scene) != scenes.end())
            at.At(i).Fail("scene '" + scene + "' is listed twice");
        scenes.push_back(std::move(scene));
    }
    Scenes::SetBuildList(std::move(scenes));
    // The scene's file is read when the scene is built, not here, so a listed name without a file
    // goes unnoticed until then. The handle argument is not used.
    Scenes::SetSceneBuilder([](Scene, const std::string& scene) { BuildScene(scene); });
}

void BuildScene(const std::string& name) {
    const fs::path file = Root() / "scenes" / (name + ".json");
    const std::string display = DisplayName(file);
    // The message needs display, which is why the path is composed before the name is checked; the
    // file is read only after the check.
    if (!IsSafeAssetPath(name)) throw ContentError(display, "", "'" + name + "' is not a usable scene name");
    const Json scene = LoadJsonFile(file);
    const Place top{&display, ""};
    if (!scene.is_object() || !scene.contains("objects")) top.Fail("expected {\"objects\": [...]}");
    CheckKeys(scene, {"objects"}, top);
    const Json& objects = scene["objects"];
    if (!objects.is_array()) top.At("objects").Fail("expected a list of objects, got " + KindOf(objects));

    std::vector<ObjectId> roots;
    {
        // The block closes this scope before the hooks run below.
        World::BuildScope scope;
        ObjectBuilder builder(display, ReadOptions{});
        builder.DecodeShownPicturesAsBound();
        try {
            for (size_t i = 0; i < objects.size(); ++i)
                builder.Add(objects[i], "objects[" + std::to_string(i) + "]", nullptr);
            // Binding waits until each entry has been added, so all objects of the scene exist by
            // then.
            builder.BindFields();
        } catch (...) {
            // A failure in adding or binding discards what was built and goes on to the caller, so
            // no root of a broken scene is awakened.
            builder.Discard();
            throw;
        }
        for (SceneObject* r : builder.roots()) roots.push_back(r->id());
    }
    // Hooks of one root may destroy another: look each up again.
    for (ObjectId id : roots)
        if (auto* r = static_cast<SceneObject*>(Object::Find(id))) World::instance().Awaken(r);
}

}  // namespace Engine::Content
