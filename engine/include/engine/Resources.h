#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/Object.h"

namespace Engine {

// Assets by path: settings assets, object templates and whatever kinds are
// plugged in with RegisterLoader. A path is relative to its folder, uses '/' and
// usually leaves out the file's extension ("templates/Ball" is
// "templates/Ball.json"); it may not leave the content folder. Each file is
// loaded once and kept (owned here) until UnloadAll; main thread only.
namespace Resources {

// Built-in resources the code asks for: `<content>/resources/<path>`. A missing
// file gives nullptr (and a debug line); a malformed one logs an error naming the
// file and the problem and gives nullptr; an asset of another type gives nullptr
// and a warning.
Object* LoadObject(std::string_view path);
template <class T>
T* Load(std::string_view path);

// As Load, for assets the program cannot run without sensibly: nullptr only
// when the file is missing; a malformed file or an asset of another type
// throws ContentError naming the file and the place.
Object* LoadObjectChecked(std::string_view path);
template <class T>
T* LoadChecked(std::string_view path);

// Assets named from content files, relative to the content folder itself, with
// the same rules.
Object* LoadAssetObject(std::string_view path);
template <class T>
T* LoadAsset(std::string_view path);

// Makes an asset from a file; throws ContentError for a malformed one. `path` is
// the asset path it was asked for (a settings asset takes it as its name).
using Loader = std::function<std::unique_ptr<Object>(const std::filesystem::path& file, std::string_view path)>;
// Files whose name ends with `extension` (".png", or ".clip.json" to claim a
// kind of JSON file) are made by `loader`; the longest matching extension wins.
// An asset path without an extension finds "<path>.json" first, then the other
// registered extensions in the order they were registered. Replaces an earlier
// loader for the same extension.
void RegisterLoader(std::string extension, Loader loader);

// Drops every loaded asset; handles to them read empty afterwards.
void UnloadAll();
size_t loadedCount();

// Used by Load<T> and LoadAsset<T>.
void ReportWrongType(std::string_view path, const Object* found, const std::type_info& wanted);

template <class T>
T* Load(std::string_view path) {
    Object* o = LoadObject(path);
    if (!o) return nullptr;
    if (auto* t = dynamic_cast<T*>(o)) return t;
    ReportWrongType(path, o, typeid(T));
    return nullptr;
}

// Used by LoadChecked<T>.
[[noreturn]] void ThrowWrongType(std::string_view path, const Object* found, const std::type_info& wanted);

template <class T>
T* LoadChecked(std::string_view path) {
    Object* o = LoadObjectChecked(path);
    if (!o) return nullptr;
    if (auto* t = dynamic_cast<T*>(o)) return t;
    ThrowWrongType(path, o, typeid(T));
}

template <class T>
T* LoadAsset(std::string_view path) {
    Object* o = LoadAssetObject(path);
    if (!o) return nullptr;
    if (auto* t = dynamic_cast<T*>(o)) return t;
    ReportWrongType(path, o, typeid(T));
    return nullptr;
}

}  // namespace Resources
}  // namespace Engine
