/*
 * Starts scene changes through a single SceneLoader made from the configured template on first use
 * and kept from then on. With no usable template, the scene is changed directly and a warning is
 * logged.
 */
#include "framework/ui/SceneLoaderHelper.h"

#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "framework/ui/KFactory.h"

namespace Korvel::Framework::SceneLoaderHelper {

namespace {
Engine::Handle<SceneLoader>& Instance() {
    static Engine::Handle<SceneLoader> s_instance;
    return s_instance;
}

SceneLoader* MakeLoader() {
    Engine::Handle<SceneLoader>& loader = Instance();
    // An existing loader is reused; an empty handle leads to a new copy.
    if (loader) return loader.get();
    Engine::ObjectTemplate* prefab = KFactory::sceneTransitionPrefab();
    if (!prefab) return nullptr;
    Engine::SceneObject* copy = Engine::Instantiate(prefab);
    SceneLoader* made = copy->GetComponent<SceneLoader>();
    if (!made) {
        Engine::Log::Error("scene transition template has no Korvel.Framework.SceneLoader on its root object");
        Engine::Destroy(copy);
        return nullptr;
    }
    made->Construct();
    // The cover must outlive the very scene change it hides.
    Engine::KeepAcrossScenes(copy);
    // Stored only once the copy has proved to hold a loader, so a bad template is not remembered
    // and is tried again next time.
    loader = made;
    return made;
}

void LoadWithoutCover(int sceneIndex) {
    Engine::Log::Warning("no scene transition template in Korvel.Framework.KFactory: changing scene without a cover");
    Engine::Scenes::Load(sceneIndex);
}
}  // namespace

void Load(int sceneIndex) {
    if (SceneLoader* loader = MakeLoader()) loader->Load(sceneIndex);
    else LoadWithoutCover(sceneIndex);
}

void Reload() {
    if (SceneLoader* loader = MakeLoader()) loader->Reload();
    else LoadWithoutCover(Engine::Scenes::active().buildIndex());
}

// Does not create a loader, so it is null until a transition has made one.
SceneLoader* instance() { return Instance().get(); }

}  // namespace Korvel::Framework::SceneLoaderHelper
