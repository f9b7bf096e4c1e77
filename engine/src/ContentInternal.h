#pragma once

// Pieces of the content loader shared by its source files only; the JSON
// library stays behind this header.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ContentError.h"
#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/ObjectTemplate.h"

namespace Engine {

class Component;
class SceneObject;

struct ObjectTemplate::Data {
    nlohmann::json description;  // the whole file: {"template": {...}}
    std::string file;
};

namespace ContentDetail {

using Json = nlohmann::json;

// A place in a content file, for messages: the file and the path to a value.
struct Place {
    const std::string* file = nullptr;
    std::string path;

    Place At(std::string_view key) const { return {file, path.empty() ? std::string(key) : path + "." + std::string(key)}; }
    Place At(size_t index) const { return {file, path + "[" + std::to_string(index) + "]"}; }
    [[noreturn]] void Fail(const std::string& problem) const { throw ContentError(*file, path, problem); }
};

// "a string", "a number", ... for messages.
std::string KindOf(const Json& value);
// Fails at `at` naming the first key of `object` not in `known`.
void CheckKeys(const Json& object, std::initializer_list<const char*> known, const Place& at);

bool ReadBool(const Json& value, const Place& at);
int ReadInt(const Json& value, const Place& at);
float ReadFloat(const Json& value, const Place& at);
double ReadDouble(const Json& value, const Place& at);
std::string ReadString(const Json& value, const Place& at);
Vec2 ReadVec2(const Json& value, const Place& at);
Vec3 ReadVec3(const Json& value, const Place& at);
Color ReadColor(const Json& value, const Place& at);
Json WriteVec2(Vec2 v);
Json WriteVec3(Vec3 v);
Json WriteColor(Color c);

// The name a file goes by in messages.
std::string DisplayName(const std::filesystem::path& file);
// Reads and parses a JSON file; ContentError when missing or malformed.
Json LoadJsonFile(const std::filesystem::path& file);
// Parses text read from `file`; syntax errors give "<file>:<line>:<column>: ...".
Json ParseJson(const std::string& text, const std::string& file);

// A path inside the content folder: relative, no "..", no empty parts.
bool IsSafeAssetPath(std::string_view path);

// Assets from the content folder by path (Resources does the caching): nullptr
// when there is no such file, ContentError when it is malformed.
Object* LoadAssetOrNull(std::string_view path);
bool AssetExists(std::string_view path);
// Describes an object for messages: "scene object 'Ball'", "component Demo.Mover on 'Ball'".
std::string Describe(const Object* object);

// The ids of one file or copy.
using IdTable = std::unordered_map<std::string, Object*>;

struct ReadOptions {
    const IdTable* ids = nullptr;  // objects and components {"ref": id} may name
    bool allowLive = false;        // {"live": [slot, generation]}: copies of live objects only
    bool checkOnly = false;        // a trial read: ids need only exist, assets are not loaded
};

// Reads fields from a JSON description.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(const std::string& file, ReadOptions options) : _file(&file), _options(options) {}

    // Binds the fields object found at `path` through `bind`, then fails on any
    // field in it that was not asked for.
    void Read(const Json& fields, const std::string& path, const std::function<void(FieldVisitor&)>& bind);

    void Field(const char* name, bool& value) override;
    void Field(const char* name, int& value) override;
    void Field(const char* name, float& value) override;
    void Field(const char* name, double& value) override;
    void Field(const char* name, std::string& value) override;
    void Field(const char* name, Vec2& value) override;
    void Field(const char* name, Vec3& value) override;
    void Field(const char* name, Color& value) override;
    void Reference(const char* name, Object*& target, const ReferenceType& type) override;
    void Enum(const char* name, int& value, std::span<const EnumEntry> names) override;
    bool BeginList(const char* name, size_t& count) override;
    void EndList() override;
    bool BeginRecord(const char* name) override;
    void EndRecord() override;
    [[noreturn]] void Reject(const std::string& problem) override;

private:
    struct Frame {
        Frame(const Json* n, std::string p, bool isList = false) : node(n), path(std::move(p)), list(isList) {}
        const Json* node;
        std::string path;
        bool list = false;
        size_t next = 0;
        std::vector<std::string> asked;
    };
    // The value for `name` in the current frame (the next element in a list), or
    // nullptr when absent; `at` is set to its place.
    const Json* Take(const char* name, Place& at);
    void CheckAllAsked(const Frame& frame) const;
    Object* Fit(Object* found, const ReferenceType& type, const std::string& what, const Place& at) const;

    const std::string* _file;
    ReadOptions _options;
    std::vector<Frame> _frames;
};

// Writes fields into a JSON description; references to objects in `ids` become
// {"ref": id}, others {"live": [slot, generation]}.
class JsonFieldWriter final : public FieldVisitor {
public:
    using Ids = std::unordered_map<const Object*, std::string>;
    explicit JsonFieldWriter(const Ids& ids) : _ids(&ids) {}

    Json Write(const std::function<void(FieldVisitor&)>& bind);

    void Field(const char* name, bool& value) override;
    void Field(const char* name, int& value) override;
    void Field(const char* name, float& value) override;
    void Field(const char* name, double& value) override;
    void Field(const char* name, std::string& value) override;
    void Field(const char* name, Vec2& value) override;
    void Field(const char* name, Vec3& value) override;
    void Field(const char* name, Color& value) override;
    void Reference(const char* name, Object*& target, const ReferenceType& type) override;
    void Enum(const char* name, int& value, std::span<const EnumEntry> names) override;
    bool BeginList(const char* name, size_t& count) override;
    void EndList() override;
    bool BeginRecord(const char* name) override;
    void EndRecord() override;

private:
    Json& Put(const char* name, Json value);

    const Ids* _ids;
    std::vector<Json*> _frames;
};

// Builds object descriptions into scene objects in two passes: first every
// object and component (so that references can point forwards), then the
// fields. A check run makes no scene objects: it tests a template when loaded.
// An instance entry ({"instance": path}) is built from its template by a builder
// of its own, so that the template's ids stay inside the copy; the entry's own
// id and field overrides belong to this builder's file.
// Run inside a World::BuildScope.
class ObjectBuilder {
public:
    ObjectBuilder(std::string file, ReadOptions options);

    // Pass one for the tree `description` at `path`; the root, or nullptr in a check run.
    SceneObject* Add(const Json& description, const std::string& path, SceneObject* parent);
    // Pass two: every component's fields.
    void BindFields();
    // A scene's build: each picture an active component shows starts decoding
    // on other cores as soon as that component is bound, while the rest of
    // the scene is built (copies made later decode when first drawn).
    void DecodeShownPicturesAsBound() { _decodeAhead = true; }
    // After a failure: removes the roots made so far (no hooks have run).
    void Discard();
    const std::vector<SceneObject*>& roots() const { return _roots; }

private:
    SceneObject* AddObject(const Json& description, const Place& at, SceneObject* parent, int depth);
    SceneObject* AddInstance(const Json& description, const Place& at, SceneObject* parent, int depth);
    void AddComponents(const Json& list, const Place& at, SceneObject* object);
    void AddRoot(SceneObject* object);
    void ReadIdActiveLayer(const Json& description, const Place& at, SceneObject* object);
    void AddId(const Json& value, const Place& at, Object* target);

    struct Pending {
        Component* component;
        const Json* fields;
        std::string path;
    };
    std::string _file;
    ReadOptions _options;
    IdTable _ids;
    std::unordered_map<std::string, std::string> _idPlaces;
    std::vector<Pending> _pending;
    std::vector<std::unique_ptr<Component>> _trial;  // check runs: made to test their fields
    std::vector<SceneObject*> _roots;
    std::vector<ObjectId> _rootIds;
    int _rootDepth = 0;  // an instance's builder starts below the including object
    bool _decodeAhead = false;
};

// Marks a template file as being expanded (checked or built) while it lives, so
// that a template that includes itself, directly or through others, is reported
// as a cycle instead of recursing.
class TemplateExpansion {
public:
    explicit TemplateExpansion(const std::string& file);
    ~TemplateExpansion();
    TemplateExpansion(const TemplateExpansion&) = delete;
    TemplateExpansion& operator=(const TemplateExpansion&) = delete;
};

// Applies a placement as world placement below the object's current parent.
void SetWorldPlacement(SceneObject* object, Vec3 position, Quat rotation, Vec3 scale);

// The loaders Resources starts with, for ".json" files.
std::unique_ptr<Object> LoadJsonAsset(const std::filesystem::path& file, std::string_view path);
std::unique_ptr<ObjectTemplate> MakeTemplate(Json description, const std::string& file);
std::unique_ptr<Object> MakeSettingsAsset(const Json& description, const std::string& file, std::string_view path);

}  // namespace ContentDetail
}  // namespace Engine
