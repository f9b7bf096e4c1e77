/*
 * Connects skeletons to the engine by sending .skeleton.json assets to the skeleton loader and
 * registering the world and UI view components.
 */
#include "skeleton/SkeletonContent.h"

#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "skeleton/SkeletonUiView.h"
#include "skeleton/SkeletonView.h"

namespace Skeleton {

void RegisterSkeletonContent() {
    Engine::Resources::RegisterLoader(
        ".skeleton.json", [](const std::filesystem::path& file, std::string_view path) -> std::unique_ptr<Engine::Object> {
            return LoadSkeletonFile(file, path);
        });
    Engine::ComponentRegistry::Register<SkeletonView>();
    Engine::ComponentRegistry::Register<SkeletonUiView>();
}

}  // namespace Skeleton
