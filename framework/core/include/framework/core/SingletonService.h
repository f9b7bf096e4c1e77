#pragma once

#include "engine/Object.h"
#include "engine/Transform.h"

namespace Korvel::Framework {

// Holds the one root object, "Singletons", under which every singleton
// component that survives scene changes hangs.
class SingletonService {
public:
    static constexpr const char* OBJECT_NAME = "Singletons";

    // The root's transform; the root is made (and kept across scenes) when it
    // does not exist yet or the engine has destroyed it.
    static Engine::Transform* parent();

private:
    static Engine::Handle<Engine::Transform> s_servicesObjectTransform;
};

}  // namespace Korvel::Framework
