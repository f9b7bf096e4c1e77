/*
 * Moves a file aside within its own folder by renaming it, for example "logs/run.txt" to
 * "logs/run.previous.txt".
 */
#include "engine/FileRotation.h"

#include <cstdio>
#include <filesystem>

namespace Engine {

std::string PreviousGenerationOf(const std::string& path) {
    std::filesystem::path p(path);
    std::filesystem::path name = p.stem();
    name += ".previous";
    name += p.extension();
    return (p.parent_path() / name).string();
}

// False means the rename failed, for instance because the file does not exist.
bool RotateFile(const std::string& path) { return std::rename(path.c_str(), PreviousGenerationOf(path).c_str()) == 0; }

}  // namespace Engine
