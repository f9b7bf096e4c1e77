#pragma once

// Pieces of the world shared by its source files only.

#include <coroutine>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"

namespace Engine {

struct World::SceneData {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool loaded = false;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

struct World::RoutineEntry {
    uint64_t id = 0;
    ObjectId host;
    Routine::HandleType root;
    bool dead = false;
    bool running = false;
};

Scenes::SceneBuilder& SceneBuilderRef();

}  // namespace Engine
