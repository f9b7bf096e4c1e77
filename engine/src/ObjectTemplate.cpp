// Object templates: a checked description kept as an asset, and copies made
// from it.

#include "engine/ObjectTemplate.h"

#include <stdexcept>

#include "ContentInternal.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace Engine {

ObjectTemplate::ObjectTemplate(std::unique_ptr<Data> data) : _data(std::move(data)) {
    // Checked once here, so file() can dereference the data without a test.
    if (!_data) throw std::invalid_argument("an object template needs its description");
}
// Defined here because destroying the unique_ptr needs Data to be a complete type.
ObjectTemplate::~ObjectTemplate() = default;

const std::string& ObjectTemplate::file() const { return _data->file; }

namespace ContentDetail {

std::unique_ptr<ObjectTemplate> MakeTemplate(Json description, const std::string& file) {
    Place top{&file, ""};
    if (!description.is_object() || !description.contains("template")) top.Fail("expected {\"template\": {...}}");
    CheckKeys(description, {"template"}, top);
    const Json& root = description["template"];
    // A trial build now, so that a bad template is reported when it is loaded
    // rather than the first time something copies it.
    TemplateExpansion expanding(file);
    // With checkOnly no scene object is created, and the trial components go when this builder
    // does. The guard above stays open throughout, so a template that includes itself is caught.
    ObjectBuilder trial(file, ReadOptions{.checkOnly = true});
    trial.Add(root, "template", nullptr);
    trial.BindFields();
    auto data = std::make_unique<ObjectTemplate::Data>();
    // Moved only after BindFields, because the queued fields and root refer into the description
    // until then.
    data->description = std::move(description);
    data->file = file;
    return std::make_unique<ObjectTemplate>(std::move(data));
}

}  // namespace ContentDetail

SceneObject* Instantiate(const ObjectTemplate* objectTemplate, SceneObject* parent, bool keepWorldPlacement) {
    using namespace ContentDetail;
    if (!objectTemplate) throw std::invalid_argument("Instantiate: no template given");
    const ObjectTemplate::Data& data = objectTemplate->data();
    SceneObject* root = nullptr;
    {
        World::BuildScope scope;
        ObjectBuilder builder(data.file, ReadOptions{});
        try {
            root = builder.Add(data.description.at("template"), "template", parent);
            builder.BindFields();
        } catch (...) {
            // A half-built copy is destroyed before the error goes on to the caller.
            builder.Discard();
            throw;
        }
        if (parent && keepWorldPlacement) {
            Transform* t = root->transform();
            // The template's own placement is reused as world placement: a root at x = 1 under a
            // parent at x = 10 ends up at world x = 1, not 11.
            SetWorldPlacement(root, t->localPosition(), t->localRotation(), t->localScale());
        }
    }
    // Waits until the build scope has closed, when fields are bound and placement is final.
    World::instance().Awaken(root);
    return root;
}

}  // namespace Engine
