// Assets by path: found by trying the registered file extensions, made by the
// loader for the file's extension, and kept by file so that each is made once.

#include "engine/Resources.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ContentInternal.h"
#include "engine/Content.h"
#include "engine/Log.h"

namespace Engine {

namespace {
using namespace ContentDetail;
namespace fs = std::filesystem;

// Three caches sit on top of each other: `found` maps a request to a file, `byRequest` maps it to
// the finished object, and `byFile` owns the objects. `byRequest` holds plain pointers into
// `byFile`, so it must be emptied whenever `byFile` is.
struct Store {
    std::vector<std::pair<std::string, Resources::Loader>> loaders;  // in registration order
    // The sole owner of the assets. Keying by file lets "menu" and "menu.json" share one object
    // when both resolve to the same file.
    std::unordered_map<std::string, std::unique_ptr<Object>> byFile;
    std::unordered_map<std::string, Object*> byRequest;  // spares the file lookups on repeated loads
    // Files found for a request, before it is made: a scene's trial read asks
    // whether each asset exists and the real read then loads it, and each
    // lookup tries every registered extension on the file system.
    std::unordered_map<std::string, fs::path> found;
    std::vector<std::string> loading;                   // files being made, innermost last

    Store() { loaders.emplace_back(".json", &LoadJsonAsset); }
};

Store& S() {
    // Never destroyed: the assets are engine objects and must not outlive the object table.
    static Store* store = new Store();
    return *store;
}

// The longest matching extension wins: with ".json" and ".level.json" registered, "a.level.json"
// goes to the second. A file named just ".json" matches nothing, as the name must be longer than
// the extension. The result points into `loaders`, so a registration may invalidate it.
const Resources::Loader* LoaderFor(const fs::path& file) {
    const std::string name = file.filename().string();
    const Resources::Loader* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [extension, loader] : S().loaders)
        if (name.size() > extension.size() && name.ends_with(extension) && extension.size() > bestLength) {
            best = &loader;
            bestLength = extension.size();
        }
    return best;
}

// A path is taken as written only when a loader claims its extension. Otherwise each extension is
// appended in registration order, so "ui/menu" tries "ui/menu.json" first, and "a.b" becomes
// "a.b.json", not "a.json". With `ec` passed in, a file system error counts as "not found" instead
// of throwing.
std::optional<fs::path> Resolve(const fs::path& base, std::string_view path) {
    std::error_code ec;
    const fs::path direct = base / std::string(path);
    if (LoaderFor(direct) && fs::is_regular_file(direct, ec)) return direct;
    for (const auto& entry : S().loaders) {
        fs::path candidate = direct;
        candidate += entry.first;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// The base is part of the key because the same path under the content root and under "resources"
// means different files.
std::string RequestKey(const fs::path& base, std::string_view path) {
    return base.generic_string() + '\n' + std::string(path);
}

// Only hits are remembered. A miss is looked up again each time, so a file that appears later is
// still found.
std::optional<fs::path> ResolveOnce(const std::string& request, const fs::path& base, std::string_view path) {
    Store& s = S();
    if (auto it = s.found.find(request); it != s.found.end()) return it->second;
    std::optional<fs::path> file = Resolve(base, path);
    if (file) s.found.emplace(request, *file);
    return file;
}

// nullptr when there is no such file; ContentError when it cannot be made.
Object* Get(const fs::path& base, std::string_view path) {
    Store& s = S();
    const std::string request = RequestKey(base, path);
    if (auto it = s.byRequest.find(request); it != s.byRequest.end()) return it->second;
    std::optional<fs::path> file = ResolveOnce(request, base, path);
    if (!file) return nullptr;

    const std::string key = DisplayName(*file);
    Object* result = nullptr;
    if (auto it = s.byFile.find(key); it != s.byFile.end()) {
        result = it->second.get();
    } else {
        // If A loads B and B asks for A again, `loading` holds A and B, and A is found in it.
        // Without this check the two would recurse until the stack ran out, since neither is in
        // `byFile` before its loader returns.
        if (std::find(s.loading.begin(), s.loading.end(), key) != s.loading.end())
            throw ContentError(key, "", "the asset refers back to itself through other assets");
        // Copied rather than referenced: a loader that registers another one while it runs could
        // move or replace the entry it was called from.
        const Resources::Loader loader = *LoaderFor(*file);
        std::unique_ptr<Object> made;
        s.loading.push_back(key);
        try {
            made = loader(*file, path);
        } catch (const ContentError&) {
            // Taken off before the error travels on. A leftover entry would make the next load of
            // this file look like a circular reference and would block UnloadAll.
            s.loading.pop_back();
            throw;
        } catch (const std::exception& e) {
            s.loading.pop_back();
            // Other standard exceptions become a ContentError naming the file, which is the type
            // LoadLogged catches.
            throw ContentError(key, "", e.what());
        }
        s.loading.pop_back();
        if (!made) throw ContentError(key, "", "the loader made nothing");
        result = made.get();
        // Stored only once the loader has succeeded, so a failed asset is tried afresh on the next
        // request.
        s.byFile.emplace(key, std::move(made));
    }
    s.byRequest.emplace(request, result);
    return result;
}

// Turns failures into a log entry and nullptr. An unacceptable path or a broken asset is logged as
// an error, while a missing file is only a debug message, so callers may probe for optional
// assets.
Object* LoadLogged(const fs::path& base, std::string_view path, const char* kind) {
    if (!IsSafeAssetPath(path)) {
        Log::Error(std::string(kind) + " path '" + std::string(path) +
                   "' must be relative and stay inside the content folder");
        return nullptr;
    }
    try {
        Object* found = Get(base, path);
        if (!found) Log::Debug(std::string(kind) + " '" + std::string(path) + "' not found in " + DisplayName(base));
        return found;
    } catch (const ContentError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}
}  // namespace

namespace ContentDetail {

// The top-level key decides what is made, and "template" wins when both keys are present. The JSON
// is moved only in that branch, so the later tests still see it whole.
std::unique_ptr<Object> LoadJsonAsset(const fs::path& file, std::string_view path) {
    Json description = LoadJsonFile(file);
    const std::string name = DisplayName(file);
    if (description.is_object() && description.contains("template")) return MakeTemplate(std::move(description), name);
    if (description.is_object() && description.contains("type")) return MakeSettingsAsset(description, name, path);
    throw ContentError(name, "", "not an asset: expected {\"template\": {...}} or {\"type\": ..., \"fields\": {...}}");
}

// Nothing is logged or caught here: nullptr means that no file was found, and a ContentError
// reaches the caller.
Object* LoadAssetOrNull(std::string_view path) { return Get(Content::root(), path); }

// Looks for the file without making the asset, so true does not promise that it will load. A path
// found here stays in `found`, and the Get that follows uses it without searching again.
bool AssetExists(std::string_view path) {
    const std::string request = RequestKey(Content::root(), path);
    return S().byRequest.contains(request) || ResolveOnce(request, Content::root(), path).has_value();
}

}  // namespace ContentDetail

namespace Resources {

Object* LoadObject(std::string_view path) { return LoadLogged(Content::root() / "resources", path, "resource"); }

Object* LoadAssetObject(std::string_view path) { return LoadLogged(Content::root(), path, "asset"); }

// The leading dot is optional: "png" is stored as ".png". Registering a known extension swaps its
// loader in place, keeps its position in the search order and leaves assets already made
// untouched.
void RegisterLoader(std::string extension, Loader loader) {
    if (extension.empty() || !loader) throw std::invalid_argument("RegisterLoader needs an extension and a loader");
    if (extension.front() != '.') extension.insert(extension.begin(), '.');
    auto& loaders = S().loaders;
    for (auto& entry : loaders)
        if (entry.first == extension) {
            entry.second = std::move(loader);
            return;
        }
    loaders.emplace_back(std::move(extension), std::move(loader));
    // A new extension may now find files that were missing before.
    S().byRequest.clear();
    // Paths are dropped too, since a new extension can change which file a request resolves to.
    // `byFile` stays, so a request that leads to the same file again gets the same object.
    S().found.clear();
}

// Destroys the assets, so pointers handed out earlier dangle afterwards.
void UnloadAll() {
    Store& s = S();
    // A loader still running may already point to other assets it has loaded, and they would be
    // destroyed under it.
    if (!s.loading.empty()) throw std::logic_error("assets cannot be unloaded while one is being loaded");
    s.byRequest.clear();
    s.found.clear();
    s.byFile.clear();
}

// Counts files made, not requests: two spellings of one file count once.
size_t loadedCount() { return S().byFile.size(); }

namespace {
std::string WrongTypeMessage(std::string_view path, const Object* found, const std::type_info& wanted) {
    std::string message(1, '\'');  // built by appending: g++ 12 misreports literal + string at -O2
    message += path;
    message += "' is " + Describe(found) + ", not of type " + TypeDisplayName(wanted);
    return message;
}
}  // namespace

void ReportWrongType(std::string_view path, const Object* found, const std::type_info& wanted) {
    Log::Warning(WrongTypeMessage(path, found, wanted));
}

// Throwing counterpart of LoadLogged: an unacceptable path or a broken asset raises ContentError.
// A missing file still gives nullptr and a debug message.
Object* LoadObjectChecked(std::string_view path) {
    const fs::path base = Content::root() / "resources";
    if (!IsSafeAssetPath(path))
        throw ContentError(DisplayName(base), "", "resource path '" + std::string(path) +
                                                      "' must be relative and stay inside the content folder");
    Object* found = Get(base, path);
    if (!found) Log::Debug("resource '" + std::string(path) + "' not found in " + DisplayName(base));
    return found;
}

void ThrowWrongType(std::string_view path, const Object* found, const std::type_info& wanted) {
    throw ContentError(std::string(path), "", WrongTypeMessage(path, found, wanted));
}

}  // namespace Resources
}  // namespace Engine
