/*
 * Answers questions about scenes and carries out requests to load, create or activate them. A
 * Scene holds just a handle that is looked up in WorldCore on each call, so a handle whose scene
 * is gone gives empty answers instead of a dangling pointer. LoadAsync and Load leave a pending
 * operation in WorldCore for a later swap, while LoadNow swaps before it returns. The build list
 * limits what may be loaded by name or index.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <stdexcept>

#include "engine/SceneObject.h"
#include "engine/World.h"
#include "WorldCore.h"

namespace Engine {

namespace {
struct SceneRegistry {
    std::vector<std::string> buildList;
    Scenes::SceneBuilder builder;
    ListenerList<Scene, Scene> activeChanged;
};
// Built on first use, so it is ready even when called while other statics are being initialised.
SceneRegistry& R() {
    static SceneRegistry r;
    return r;
}
// name() returns a reference, so the fallback string must outlive the call.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}
}  // namespace

Scenes::SceneBuilder& SceneBuilderRef() { return R().builder; }

// The world keeps scene data private; these lookups go through its internals.
static WorldCore::SceneData* Data(int handle) { return WorldCore::instance().FindScene(handle); }

bool Scene::IsValid() const { return Data(_handle) != nullptr; }
bool Scene::isLoaded() const {
    auto* d = Data(_handle);
    return d && d->loaded;
}
const std::string& Scene::name() const {
    auto* d = Data(_handle);
    return d ? d->name : EmptyName();
}
int Scene::buildIndex() const {
    auto* d = Data(_handle);
    return d ? d->buildIndex : -1;
}
// The vector is a snapshot of plain pointers; the scene keeps ownership of the objects.
std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    if (auto* d = Data(_handle))
        for (auto& r : d->roots) out.push_back(r.get());
    return out;
}
size_t Scene::rootCount() const {
    auto* d = Data(_handle);
    return d ? d->roots.size() : 0;
}

namespace Scenes {

void SetBuildList(std::vector<std::string> names) { R().buildList = std::move(names); }
const std::vector<std::string>& buildList() { return R().buildList; }
int sceneCountInBuildList() { return static_cast<int>(R().buildList.size()); }
void SetSceneBuilder(SceneBuilder builder) { R().builder = std::move(builder); }
ListenerList<Scene, Scene>& activeSceneChanged() { return R().activeChanged; }

// The reference points into the build list and is good only until SetBuildList replaces the list.
static const std::string& NameAt(int buildIndex) {
    const auto& list = R().buildList;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size()))
        throw std::invalid_argument("no scene at build index " + std::to_string(buildIndex) + " (the build list has " +
                                    std::to_string(list.size()) + ")");
    return list[static_cast<size_t>(buildIndex)];
}

static void CheckName(std::string_view name) {
    const auto& list = R().buildList;
    if (std::find(list.begin(), list.end(), name) == list.end())
        throw std::invalid_argument("scene '" + std::string(name) + "' is not in the build list");
}

// The name is checked first, so an unlisted one throws and leaves an earlier request pending. The
// operation is shared between the caller and the world.
std::shared_ptr<SceneLoadOperation> LoadAsync(std::string_view name) {
    CheckName(name);
    WorldCore& w = WorldCore::instance();
    auto op = std::make_shared<SceneLoadOperation>();
    op->_name = std::string(name);
    op->_framesLeft = 3;  // a load spreads over a few frames, as on a device
    // A newer request replaces one that has not been carried out yet; the older
    // one finishes together with it, so nobody waits on it forever.
    if (w._pendingLoad) w._supersededLoads.push_back(std::move(w._pendingLoad));
    w._pendingLoad = op;
    return op;
}
std::shared_ptr<SceneLoadOperation> LoadAsync(int buildIndex) { return LoadAsync(NameAt(buildIndex)); }

void Load(std::string_view name) {
    auto op = LoadAsync(name);
    op->_framesLeft = 0;  // swapped in at the end of this frame
}
void Load(int buildIndex) { Load(NameAt(buildIndex)); }

Scene LoadNow(std::string_view name) {
    CheckName(name);
    WorldCore& w = WorldCore::instance();
    // A load asked for earlier would otherwise undo this one at the frame's end.
    if (w._pendingLoad) w._supersededLoads.push_back(std::move(w._pendingLoad));
    Scene s = w.SwapInScene(std::string(name));
    // Replaced requests are finished only after the swap, so code that waited on them goes on with
    // the new scene in place.
    w.FinishSupersededLoads();
    return s;
}

// The name is not checked against the build list, so scenes made in code can be called anything.
Scene CreateEmpty(std::string name) {
    WorldCore& w = WorldCore::instance();
    auto data = std::make_unique<WorldCore::SceneData>();
    data->handle = w._nextSceneHandle++;
    data->name = std::move(name);
    data->loaded = true;
    Scene s(data->handle);
    w._scenes.push_back(std::move(data));
    // Makes the scene active only when no loaded scene is. It must already be in `_scenes`,
    // because SetActive looks it up there.
    if (!active().isLoaded()) SetActive(s);
    return s;
}

Scene active() { return Scene(WorldCore::instance()._activeScene); }

// False means refused: the scene is not loaded, or it is the kept one. Choosing the scene that is
// already active returns true without telling the listeners.
bool SetActive(Scene scene) {
    WorldCore& w = WorldCore::instance();
    if (!scene.isLoaded() || scene.handle() == w._keptScene) return false;
    if (scene.handle() == w._activeScene) return true;
    Scene previous(w._activeScene);
    // Set before the listeners run, so active() already gives the new scene inside them.
    w._activeScene = scene.handle();
    R().activeChanged.Invoke(previous, scene);
    return true;
}

size_t loadedCount() {
    WorldCore& w = WorldCore::instance();
    return std::count_if(w._scenes.begin(), w._scenes.end(),
                         [&](const auto& s) { return s->loaded && s->handle != w._keptScene; });
}

// Counts as loadedCount() does, leaving out the kept scene. The short-circuit means `index` drops
// only for scenes that qualify: with index 1 the first one lowers it to 0 and the second is
// returned. Past the end the result is a default Scene.
Scene GetLoadedAt(size_t index) {
    WorldCore& w = WorldCore::instance();
    for (auto& s : w._scenes)
        if (s->loaded && s->handle != w._keptScene && index-- == 0) return Scene(s->handle);
    return Scene();
}

// The first match in list order wins when names repeat. Unlike GetLoadedAt, this also searches the
// kept scene.
Scene GetByName(std::string_view name) {
    WorldCore& w = WorldCore::instance();
    for (auto& s : w._scenes)
        if (s->loaded && s->name == name) return Scene(s->handle);
    return Scene();
}

Scene kept() { return Scene(WorldCore::instance()._keptScene); }

}  // namespace Scenes
}  // namespace Engine
