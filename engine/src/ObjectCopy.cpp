// Copies of live objects: the subtree is written out through the field writer
// (current values, flags and placement) and built again like a template. The
// writer names everything inside the subtree by a fresh local id, which is what
// makes references inside the copy point at the copy.

#include <stdexcept>
#include <typeinfo>

#include "ContentInternal.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace Engine {

namespace {
using namespace ContentDetail;

class SubtreeWriter {
public:
    explicit SubtreeWriter(const std::string& file) : _file(file) {}

    void AssignIds(const SceneObject* object) {
        Name(object);
        for (auto& c : object->components())
            if (!c->isDestroyPending()) Name(c.get());
        for (size_t i = 0; i < object->childCount(); ++i)
            if (!object->GetChild(i)->isDestroyPending()) AssignIds(object->GetChild(i));
    }

    Json Describe(const SceneObject* object) {
        const Transform* t = object->transform();
        Json d = {{"name", object->name()},
                  {"id", _ids.at(object)},
                  {"active", object->activeSelf()},
                  {"layer", object->layer()},
                  {"position", WriteVec3(t->localPosition())},
                  {"rotation", WriteVec3(t->localEulerAngles())},
                  {"scale", WriteVec3(t->localScale())}};
        Json components = Json::array();
        for (auto& c : object->components()) {
            if (c->isDestroyPending()) continue;
            const Component& component = *c;
            const std::type_info& type = typeid(component);
            // The plain transform's state is the placement above; it is listed for its id.
            if (c.get() == t && type == typeid(Transform)) {
                components.push_back({{"type", c->typeName()}, {"id", _ids.at(c.get())}});
                continue;
            }
            if (!ComponentRegistry::IsRegisteredAs(c->typeName(), type))
                throw ContentError(_file, object->path(),
                                   "its component " + TypeDisplayName(type) + " (type name '" + c->typeName() +
                                       "') is not registered under its type name, so it cannot be made again");
            Json entry = {{"type", c->typeName()}, {"id", _ids.at(c.get())}};
            if (c.get() != t) entry["enabled"] = c->enabled();
            JsonFieldWriter writer(_ids);
            entry["fields"] = writer.Write([&](FieldVisitor& v) { c->BindFields(v); });
            components.push_back(std::move(entry));
        }
        d["components"] = std::move(components);
        Json children = Json::array();
        for (size_t i = 0; i < object->childCount(); ++i)
            if (!object->GetChild(i)->isDestroyPending()) children.push_back(Describe(object->GetChild(i)));
        d["children"] = std::move(children);
        return d;
    }

private:
    void Name(const Object* o) {
        std::string id(1, '#');  // appended, not literal + string: g++ 12 misreports that at -O2
        id += std::to_string(_ids.size());
        _ids.emplace(o, std::move(id));
    }

    const std::string& _file;
    JsonFieldWriter::Ids _ids;
};
}  // namespace

SceneObject* Instantiate(SceneObject* original, SceneObject* parent, bool keepWorldPlacement) {
    if (!original) throw std::invalid_argument("Instantiate: no object given");
    const std::string file = "copy of '" + original->path() + "'";
    SubtreeWriter writer(file);
    writer.AssignIds(original);
    const Json description = writer.Describe(original);

    const Transform* t = original->transform();
    const Vec3 position = t->position();
    const Quat rotation = t->rotation();
    const Vec3 scale = t->lossyScale();
    // Where local and world placement differ, the copy keeps the world one.
    const bool placeInWorld = (!parent || keepWorldPlacement) && (parent || original->parent());

    SceneObject* root = nullptr;
    {
        World::BuildScope scope;
        ObjectBuilder builder(file, ReadOptions{.allowLive = true});
        try {
            root = builder.Add(description, "", parent);
            builder.BindFields();
        } catch (...) {
            builder.Discard();
            throw;
        }
        if (placeInWorld) SetWorldPlacement(root, position, rotation, scale);
    }
    World::instance().Awaken(root);
    return root;
}

}  // namespace Engine
