#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "framework/core/ObjectPool.h"
#include "framework/core/PoolTemplate.h"

namespace Korvel::Framework {

// A pool of copies of a template in the scene, handed out as the component T on
// each copy's root object. Copies that do not fit in the inactive stack stay in
// the scene, deactivated. Main thread only.
template <class T>
class ComponentPool : public ObjectPool<Engine::Handle<T>> {
public:
    using Element = Engine::Handle<T>;
    using ElementAction = typename ObjectPool<Element>::ElementAction;

    // Activates a copy's object when it is handed out and deactivates it when
    // it is given back.
    explicit ComponentPool(PoolTemplate sourcePrefab, int defaultCapacity = 10)
        : ObjectPool<Element>([sourcePrefab] { return MakeCopy(sourcePrefab); }, &Activate, &Deactivate, false, true,
                              defaultCapacity, 10000) {}

    // Runs `onGet` and `onRelease` in place of activating and deactivating.
    ComponentPool(PoolTemplate sourcePrefab, ElementAction onGet, ElementAction onRelease, int defaultCapacity = 10)
        : ObjectPool<Element>([sourcePrefab] { return MakeCopy(sourcePrefab); }, std::move(onGet),
                              std::move(onRelease), false, true, defaultCapacity, 10000) {}

    // Runs `onCreate` on each new copy; copies are neither activated nor
    // deactivated by the pool.
    ComponentPool(PoolTemplate sourcePrefab, ElementAction onCreate, int defaultCapacity = 10)
        : ObjectPool<Element>(
              [sourcePrefab, onCreate = std::move(onCreate)] {
                  Element copy = MakeCopy(sourcePrefab);
                  if (onCreate) onCreate(copy);
                  return copy;
              },
              {}, {}, false, true, defaultCapacity, 10000) {}

private:
    static const char* ComponentName() {
        if constexpr (requires { T::TYPE_NAME; })
            return T::TYPE_NAME;
        else
            return typeid(T).name();
    }

    // Throws std::invalid_argument, leaving no copy behind, when the copy's
    // root has no T.
    static Element MakeCopy(const PoolTemplate& sourcePrefab) {
        Engine::SceneObject* copy = sourcePrefab.Instantiate();
        T* component = copy->GetComponent<T>();
        if (!component) {
            Engine::DestroyImmediate(copy);
            throw std::invalid_argument("the pool's " + sourcePrefab.Describe() + " has no " + ComponentName() +
                                        " on its root object");
        }
        return Element(component);
    }

    // An element the engine has destroyed throws Engine::EmptyHandleError here.
    static void Activate(const Element& element) { element->sceneObject()->SetActive(true); }
    static void Deactivate(const Element& element) { element->sceneObject()->SetActive(false); }
};

}  // namespace Korvel::Framework
