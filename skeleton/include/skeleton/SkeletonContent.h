#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "skeleton/SkeletonData.h"

namespace Skeleton {

// Plugs skeletons into content: ".skeleton.json" files load as SkeletonData
// assets (format in SkeletonData.h) and the component types
// "Skeleton.SkeletonView" and "Skeleton.SkeletonUiView" are registered. Call
// once at start-up, after the render loaders (atlases are sprites); safe to
// call again.
void RegisterSkeletonContent();

// The loader behind it: reads a skeleton file; its atlases load through
// Resources from the content folder. Throws Engine::ContentError naming the
// file and the place for a missing, malformed or inconsistent file. The
// data's name() is `assetPath`.
std::unique_ptr<SkeletonData> LoadSkeletonFile(const std::filesystem::path& file, std::string_view assetPath);
// The same from text; `fileName` is what messages call it.
std::unique_ptr<SkeletonData> ParseSkeleton(std::string_view json, const std::string& fileName);

}  // namespace Skeleton
