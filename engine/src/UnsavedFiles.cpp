/*
 * Process-wide list of paths whose latest reported save failed: a failure adds the path once, a
 * later success removes it, and list returns a copy made under the lock.
 */
#include "engine/UnsavedFiles.h"

#include <algorithm>
#include <mutex>

namespace Engine {

namespace {

std::mutex s_mutex;
std::vector<std::string> s_paths;

}  // namespace

void UnsavedFiles::Failed(const std::string& path) {
    std::lock_guard lock(s_mutex);
    if (std::find(s_paths.begin(), s_paths.end(), path) == s_paths.end()) s_paths.push_back(path);
}

void UnsavedFiles::Saved(const std::string& path) {
    std::lock_guard lock(s_mutex);
    std::erase(s_paths, path);
}

std::vector<std::string> UnsavedFiles::list() {
    std::lock_guard lock(s_mutex);
    return s_paths;
}

void UnsavedFiles::ResetForTests() {
    std::lock_guard lock(s_mutex);
    s_paths.clear();
}

}  // namespace Engine
