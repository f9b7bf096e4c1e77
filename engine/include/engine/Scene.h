#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Listener.h"

namespace Engine {

class SceneObject;

// A value naming a loaded (or once-loaded) scene. Stays valid to compare after
// the scene is gone; isLoaded() tells.
class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : _handle(handle) {}
    int handle() const { return _handle; }
    bool IsValid() const;
    bool isLoaded() const;
    const std::string& name() const;
    int buildIndex() const;  // -1 when not from the build list
    std::vector<SceneObject*> GetRootObjects() const;
    size_t rootCount() const;
    SceneObject* GetRoot(size_t index) const;  // nullptr past the end; allocates nothing
    bool operator==(const Scene&) const = default;

private:
    int _handle = 0;
};

class SceneLoadOperation;
namespace Scenes {
std::shared_ptr<SceneLoadOperation> LoadAsync(std::string_view name);
void Load(std::string_view name);
}  // namespace Scenes

// A scene load in progress. With activation held back it stops at 0.9 and the
// scene is not swapped in until allowSceneActivation is set.
class SceneLoadOperation : public AsyncOperation {
public:
    bool isDone() const override { return _done; }
    float progress() const override { return _progress; }
    bool allowSceneActivation() const { return _allowActivation; }
    void SetAllowSceneActivation(bool allow) { _allowActivation = allow; }
    // Called once the new scene is active (main thread, during the frame's end).
    ListenerList<> completed;

private:
    friend class WorldCore;
    friend std::shared_ptr<SceneLoadOperation> Scenes::LoadAsync(std::string_view);
    friend void Scenes::Load(std::string_view);
    std::string _name;
    int _framesLeft = 0;
    bool _done = false;
    bool _allowActivation = true;
    float _progress = 0;
};

class ContentError;

// The scenes of the game: a build list of names (the index is the position),
// loading by name or index, the active scene and its change notification.
namespace Scenes {
void SetBuildList(std::vector<std::string> names);
const std::vector<std::string>& buildList();
int sceneCountInBuildList();
// Fills a freshly made scene from content; set by the content loader. Throws
// ContentError on bad content.
using SceneBuilder = std::function<void(Scene scene, const std::string& name)>;
void SetSceneBuilder(SceneBuilder builder);

// Replaces every loaded scene (but the objects kept across scene changes) with
// the named one, at the end of the current frame. Throws std::invalid_argument
// for a name or index that is not in the build list.
void Load(std::string_view name);
void Load(int buildIndex);
// Loads over a few frames; the swap happens at a frame's end once allowed.
std::shared_ptr<SceneLoadOperation> LoadAsync(std::string_view name);
std::shared_ptr<SceneLoadOperation> LoadAsync(int buildIndex);
// Swaps in the named scene right away (start-up and tests).
Scene LoadNow(std::string_view name);
// A new empty scene, made active when none is.
Scene CreateEmpty(std::string name);

Scene active();
bool SetActive(Scene scene);
size_t loadedCount();
Scene GetLoadedAt(size_t index);
Scene GetByName(std::string_view name);
// The scene that holds objects kept across scene changes.
Scene kept();

// (previous, next): raised each time the active scene changes.
ListenerList<Scene, Scene>& activeSceneChanged();
}  // namespace Scenes

}  // namespace Engine
