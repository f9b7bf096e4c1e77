// Object descriptions to scene objects: the shared core of scene loading,
// template instantiation and copies of live objects.

#include <algorithm>

#include "ContentInternal.h"
#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/render/Texture.h"

namespace Engine::ContentDetail {

namespace {
constexpr const char* TRANSFORM_TYPE = "Engine.Transform";
constexpr int MAX_LAYER = 31;
// Far deeper than any authored hierarchy; keeps a hostile file from exhausting the stack.
constexpr int MAX_DEPTH = 256;
// Templates inside templates: far more than content needs, and few enough that a
// chain of distinct files cannot exhaust the stack while each loads the next.
constexpr size_t MAX_TEMPLATE_NESTING = 64;

// The template files being checked or built, outermost first.
std::vector<std::string>& Expanding() {
    static std::vector<std::string> files;
    return files;
}

// Cycles are found by comparing file strings exactly, so the same spelling must be used for
// pushing and for looking up.
bool IsExpanding(const std::string& file) {
    const auto& files = Expanding();
    return std::find(files.begin(), files.end(), file) != files.end();
}

// How content authors name a template file: "templates/Performer".
std::string AssetLabel(std::string file) {
    std::string root = DisplayName(Content::root());
    // The slash makes the prefix end at a folder boundary: with a root shown as "content",
    // "content/templates/Performer.json" becomes "templates/Performer", while "content2/a.json"
    // keeps its folder.
    if (!root.empty() && root.back() != '/') root += '/';
    if (file.starts_with(root)) file.erase(0, root.size());
    if (file.ends_with(".json")) file.erase(file.size() - 5);
    return file;
}

[[noreturn]] void FailCycle(const std::string& requested, const std::string& file, const Place& at) {
    const auto& files = Expanding();
    std::string cycle;
    // Starts at the first occurrence of the file, so outer templates that merely lead into the
    // loop are left out. With A, B, C being expanded and B requested again, the message reads "B
    // -> C -> B".
    for (auto it = std::find(files.begin(), files.end(), file); it != files.end(); ++it) cycle += AssetLabel(*it) + " -> ";
    at.Fail("object template '" + requested + "' includes itself: " + cycle + AssetLabel(file));
}

// Turns the "instance" value into a loaded template, or fails at that entry's place. Cycles are
// looked for both when the load throws and when it succeeds, because either can happen while the
// file is still being expanded.
const ObjectTemplate* LoadInstanceTemplate(const Json& value, const Place& at) {
    const std::string path = ReadString(value, at);
    if (!IsSafeAssetPath(path)) at.Fail("asset path '" + path + "' must be relative and stay inside the content folder");
    Object* found = nullptr;
    try {
        found = LoadAssetOrNull(path);
    } catch (const ContentError& e) {
        // A file still being expanded cannot be loaded again: the template reaches itself.
        if (IsExpanding(e.file())) FailCycle(path, e.file(), at);
        at.Fail("object template '" + path + "' cannot be loaded: " + e.what());
    }
    if (!found) at.Fail("no object template '" + path + "'");
    auto* made = dynamic_cast<const ObjectTemplate*>(found);
    if (!made) at.Fail("'" + path + "' is " + Describe(found) + ", not an object template");
    if (IsExpanding(made->file())) FailCycle(path, made->file(), at);
    // Tested before AddInstance pushes the new file, so 64 files may be open at once and the 65th
    // is refused.
    if (Expanding().size() >= MAX_TEMPLATE_NESTING)
        at.Fail("object templates are nested more than " + std::to_string(MAX_TEMPLATE_NESTING) + " deep");
    return made;
}
}  // namespace

// The pop also happens when an exception unwinds, so a failed load leaves no stale entry behind.
// Guards must end in reverse order of creation, and the list is shared without a lock, so
// expansion has to stay on one thread.
TemplateExpansion::TemplateExpansion(const std::string& file) { Expanding().push_back(file); }
TemplateExpansion::~TemplateExpansion() { Expanding().pop_back(); }

ObjectBuilder::ObjectBuilder(std::string file, ReadOptions options) : _file(std::move(file)), _options(options) {
    // The options point into this very builder, so a copied or moved builder would still refer to
    // the old one's ids.
    _options.ids = &_ids;
}

SceneObject* ObjectBuilder::Add(const Json& description, const std::string& path, SceneObject* parent) {
    return AddObject(description, Place{&_file, path}, parent, 0);
}

// Registers an id for one builder only. In a trial run the target of an object's id is null, yet
// the id is still recorded, so duplicates are reported there too. The first place is kept for the
// message.
void ObjectBuilder::AddId(const Json& value, const Place& at, Object* target) {
    std::string id = ReadString(value, at);
    if (id.empty()) at.Fail("an id may not be empty");
    auto [it, added] = _idPlaces.emplace(id, at.path);
    if (!added) at.Fail("id '" + id + "' is already used at " + it->second);
    _ids[id] = target;
}

void ObjectBuilder::AddRoot(SceneObject* object) {
    _roots.push_back(object);
    // The id is kept beside the pointer because it can be looked up after the object is gone.
    _rootIds.push_back(object->id());
}

// The keys an object entry and an instance entry share.
void ObjectBuilder::ReadIdActiveLayer(const Json& d, const Place& at, SceneObject* object) {
    if (auto j = d.find("id"); j != d.end()) AddId(*j, at.At("id"), object);
    if (auto j = d.find("active"); j != d.end()) {
        // The value is read before the null check on the object, so a trial run reports a wrong
        // type as well.
        bool active = ReadBool(*j, at.At("active"));
        if (object) object->SetActive(active);
    }
    if (auto j = d.find("layer"); j != d.end()) {
        int layer = ReadInt(*j, at.At("layer"));
        if (layer < 0 || layer > MAX_LAYER) at.At("layer").Fail("a layer is between 0 and " + std::to_string(MAX_LAYER));
        if (object) object->SetLayer(layer);
    }
}

// Builds one entry and, recursively, its children. With checkOnly nothing is created and object
// stays null, while the keys and values are still read. Component fields are only queued here;
// BindFields reads them later.
SceneObject* ObjectBuilder::AddObject(const Json& d, const Place& at, SceneObject* parent, int depth) {
    if (!d.is_object()) at.Fail("expected an object, got " + KindOf(d));
    // The depth continues through instances, so hierarchy spread over several templates counts
    // against the same limit.
    if (depth > MAX_DEPTH) at.Fail("objects are nested more than " + std::to_string(MAX_DEPTH) + " deep");
    // Must come before CheckKeys, since an instance entry accepts other keys: it has "fields" but
    // no "components" or "children".
    if (d.contains("instance")) return AddInstance(d, at, parent, depth);
    CheckKeys(d, {"name", "id", "active", "layer", "position", "rotation", "scale", "components", "children"}, at);
    auto get = [&](const char* key) { auto it = d.find(key); return it == d.end() ? nullptr : &*it; };

    std::string name = "Object";
    if (auto* j = get("name")) name = ReadString(*j, at.At("name"));
    SceneObject* object = nullptr;
    if (!_options.checkOnly) {
        object = parent ? SceneObject::Create(std::move(name), parent) : SceneObject::Create(std::move(name));
        // Recorded as soon as it exists, so Discard can remove it if anything further down fails.
        // Deeper objects are not recorded.
        if (depth == _rootDepth) AddRoot(object);
    }
    ReadIdActiveLayer(d, at, object);
    if (auto* j = get("components")) AddComponents(*j, at.At("components"), object);

    // After the components: one of them may have replaced the transform.
    Vec3 position, rotation, scale = Vec3::One();
    if (auto* j = get("position")) position = ReadVec3(*j, at.At("position"));
    if (auto* j = get("rotation")) rotation = ReadVec3(*j, at.At("rotation"));
    if (auto* j = get("scale")) scale = ReadVec3(*j, at.At("scale"));
    if (object) {
        // Fetched only now, because AddComponents may have swapped the transform and an earlier
        // pointer would be stale.
        Transform* t = object->transform();
        t->SetLocalPosition(position);
        if (rotation != t->localEulerAngles()) t->SetLocalEulerAngles(rotation);
        t->SetLocalScale(scale);
    }

    if (auto* j = get("children")) {
        Place list = at.At("children");
        if (!j->is_array()) list.Fail("expected a list of objects, got " + KindOf(*j));
        for (size_t i = 0; i < j->size(); ++i) AddObject((*j)[i], list.At(i), object, depth + 1);
    }
    return object;
}

// Builds a copy of another template in place of this entry, then applies the entry's own keys on
// top. The template's fields are bound inside this call, whereas the overrides join this builder's
// queue and so are applied later and win.
SceneObject* ObjectBuilder::AddInstance(const Json& d, const Place& at, SceneObject* parent, int depth) {
    CheckKeys(d, {"instance", "name", "id", "active", "layer", "position", "rotation", "scale", "fields"}, at);
    auto get = [&](const char* key) { auto it = d.find(key); return it == d.end() ? nullptr : &*it; };
    const ObjectTemplate* source = LoadInstanceTemplate(d.at("instance"), at.At("instance"));
    const std::string path = d.at("instance").get<std::string>();

    // A builder of the template's own, so that its ids and references resolve
    // inside this copy; its root takes the place (and depth) of this entry.
    ObjectBuilder inner(source->file(), ReadOptions{.checkOnly = _options.checkOnly});
    inner._rootDepth = depth;
    inner._decodeAhead = _decodeAhead;
    SceneObject* object = nullptr;
    {
        // Covers both building and binding, so an instance nested in the template sees this file
        // as open. It is popped before the entry's own keys are read.
        TemplateExpansion expanding(source->file());
        try {
            object = inner.AddObject(source->data().description.at("template"), Place{&inner._file, "template"}, parent,
                                     depth);
            inner.BindFields();
        } catch (const ContentError& e) {
            // The outer builder has not recorded this copy yet, so it must be destroyed here. The
            // error is then raised again at the instance entry, with the inner message appended.
            inner.Discard();
            at.At("instance").Fail("in object template '" + path + "': " + e.what());
        } catch (...) {
            inner.Discard();
            throw;
        }
    }
    // Done before the entry's own keys are read: if one of them is bad, the outer Discard still
    // finds the copy.
    if (object && depth == _rootDepth) AddRoot(object);
    // Overrides queued below may point at trial components owned by the inner builder, which dies
    // on return. Moving the owners over keeps those pointers valid until BindFields.
    for (auto& made : inner._trial) _trial.push_back(std::move(made));

    // The entry's own keys replace the template root's.
    if (auto* j = get("name")) {
        std::string name = ReadString(*j, at.At("name"));
        if (object) object->SetName(std::move(name));
    }
    ReadIdActiveLayer(d, at, object);
    // Unlike in AddObject, an absent key leaves the value the template gave; nothing is reset to a
    // default.
    if (auto* j = get("position")) {
        Vec3 position = ReadVec3(*j, at.At("position"));
        if (object) object->transform()->SetLocalPosition(position);
    }
    if (auto* j = get("rotation")) {
        Vec3 rotation = ReadVec3(*j, at.At("rotation"));
        if (object) object->transform()->SetLocalEulerAngles(rotation);
    }
    if (auto* j = get("scale")) {
        Vec3 scale = ReadVec3(*j, at.At("scale"));
        if (object) object->transform()->SetLocalScale(scale);
    }

    // Overrides are read in this file's context, after the template's own fields.
    if (auto* j = get("fields")) {
        const Place list = at.At("fields");
        if (!j->is_object()) list.Fail("expected an object of component ids, got " + KindOf(*j));
        for (auto it = j->begin(); it != j->end(); ++it) {
            // Only ids declared in the template's own file are found. Ids inside a template nested
            // in it belong to a further builder and cannot be overridden from here.
            auto named = inner._ids.find(it.key());
            auto* component = named == inner._ids.end() ? nullptr : dynamic_cast<Component*>(named->second);
            if (!component)
                list.At(it.key()).Fail("object template '" + path + "' has no component with id '" + it.key() + "'" +
                                       (named == inner._ids.end() ? "" : " (it names an object)"));
            // Points into the description rather than copying it, so the JSON must outlive
            // BindFields.
            _pending.push_back({component, &it.value(), list.At(it.key()).path});
        }
    }
    return object;
}

void ObjectBuilder::AddComponents(const Json& list, const Place& at, SceneObject* object) {
    if (!list.is_array()) at.Fail("expected a list of components, got " + KindOf(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        Place here = at.At(i);
        if (!entry.is_object()) here.Fail("expected an object, got " + KindOf(entry));
        CheckKeys(entry, {"type", "id", "enabled", "fields"}, here);
        auto type = entry.find("type");
        if (type == entry.end()) here.Fail("a component needs a \"type\"");
        std::string typeName = ReadString(*type, here.At("type"));

        // The plain transform is already there; a trial run makes one to test its fields.
        std::unique_ptr<Component> made;
        if (typeName == TRANSFORM_TYPE) {
            if (_options.checkOnly) made = std::make_unique<Transform>();
        } else {
            made = ComponentRegistry::Create(typeName);
            if (!made) here.At("type").Fail("unknown component type '" + typeName + "'");
        }
        // The cast also catches registered types derived from Transform. The name test is needed
        // because made is null for the plain transform in a real build.
        bool isTransform = typeName == TRANSFORM_TYPE || dynamic_cast<Transform*>(made.get());
        // This also limits a list to one transform.
        if (isTransform && i != 0) here.Fail("a transform must be the first component");

        Component* component = made.get();
        if (_options.checkOnly) {
            // A trial component belongs to no object, so _trial owns it until its queued fields
            // have been read. The raw pointer was taken before this move.
            _trial.push_back(std::move(made));
        } else if (!made) {
            component = object->transform();
        } else if (isTransform) {
            // The static_cast holds because a plain transform took the branch above, so
            // isTransform here came from the dynamic_cast.
            object->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(made.release())));
            component = object->transform();
        } else {
            component = object->AddComponent(std::move(made));
        }

        if (auto j = entry.find("enabled"); j != entry.end()) component->SetEnabled(ReadBool(*j, here.At("enabled")));
        if (auto j = entry.find("id"); j != entry.end()) AddId(*j, here.At("id"), component);
        if (auto j = entry.find("fields"); j != entry.end()) _pending.push_back({component, &*j, here.At("fields").path});
    }
}

// Reads the queued fields once Add has registered the ids, so a field can refer to something
// declared later in the file. Entries run in queue order, which puts overrides after the
// template's own values.
void ObjectBuilder::BindFields() {
    JsonFieldReader reader(_file, _options);
    std::vector<const Texture*> pictures;
    for (const Pending& p : _pending) {
        reader.Read(*p.fields, p.path, [&](FieldVisitor& v) { p.component->BindFields(v); });
        if (!_decodeAhead || _options.checkOnly || !p.component->isActiveAndEnabled()) continue;
        pictures.clear();
        // Asked only after the fields are read, as they can decide which pictures the component
        // shows.
        p.component->AddPicturesShown(pictures);
        for (const Texture* picture : pictures) picture->DecodeAhead();
    }
    _pending.clear();
}

void ObjectBuilder::Discard() {
    // Looking roots up by id skips one that has already been destroyed, where a stored pointer
    // would dangle. The cast relies on AddRoot taking nothing but scene objects.
    for (ObjectId id : _rootIds)
        if (auto* root = static_cast<SceneObject*>(Object::Find(id))) DestroyImmediate(root);
    _roots.clear();
    _rootIds.clear();
    _pending.clear();
}

void SetWorldPlacement(SceneObject* object, Vec3 position, Quat rotation, Vec3 scale) {
    Transform* t = object->transform();
    t->SetPosition(position);
    t->SetRotation(rotation);
    Vec3 parentScale = object->parent() ? object->parent()->transform()->lossyScale() : Vec3::One();
    // Only the local scale can be set, so the parent's world scale is divided out: a wanted 6
    // under a parent scaled by 2 gives 3. Without a parent, the local scale is the world scale.
    t->SetLocalScale(scale.DividedBy(parentScale));
}

}  // namespace Engine::ContentDetail
