#pragma once

#include <memory>
#include <string>

#include "engine/Object.h"

namespace Engine {

class SceneObject;

// An asset describing a scene object with its components and children, to be
// copied into the scene any number of times. Loaded through Resources (file
// format in Content.h); the file is checked as a whole when it is loaded.
class ObjectTemplate final : public Object {
public:
    struct Data;  // the parsed description; private to the content loader
    explicit ObjectTemplate(std::unique_ptr<Data> data);
    ~ObjectTemplate() override;

    // The file it was read from, as used in error messages.
    const std::string& file() const;
    const Data& data() const { return *_data; }

private:
    std::unique_ptr<Data> _data;
};

// Copies of templates and of live objects. The copy's root goes at the root of
// the active scene, or under `parent`. Placement: a template's root placement is
// used as the copy's world placement without a parent, as its local placement
// under a parent, or as its world placement under a parent with
// `keepWorldPlacement`. A copy of a live object sits where the original is in the
// world, except under a parent without `keepWorldPlacement`, where it takes the
// original's local placement.
//
// References inside the copied description point at the new objects and
// components; references to anything outside it stay as they are. The whole copy
// is built before any hook runs: creation and enabled hooks then run in
// hierarchy order for the parts that are active. (Inside a build scope someone
// else opened, the hooks wait until that one awakens the objects.)
//
// Throws ContentError for a template whose fields do not fit (for example a
// reference of the wrong type), and for a live object with a component whose
// type is not registered (it cannot be made again by name); nothing is left
// behind then. A null template or original throws std::invalid_argument.
SceneObject* Instantiate(const ObjectTemplate* objectTemplate, SceneObject* parent = nullptr,
                         bool keepWorldPlacement = false);
SceneObject* Instantiate(SceneObject* original, SceneObject* parent = nullptr, bool keepWorldPlacement = false);

}  // namespace Engine
