#pragma once

#include <filesystem>
#include <string>

// Content: the game's scenes, object templates and settings assets, authored as
// JSON files in a content folder.
//
// Layout
//   <content>/build.json                 {"scenes": ["Splash", "Game"]}  the build list, in order
//   <content>/scenes/<Name>.json         a scene: {"objects": [<object>, ...]}
//   <content>/<path>.json                an asset named by path, e.g. "templates/Ball"
//   <content>/resources/<path>.json      a built-in resource the code loads by path
//                                        (Resources::Load<T>("Settings/Game.Audio"))
//
// Object
//   {"name": "Ball", "id": "ball", "active": true, "layer": 0,
//    "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],
//    "components": [<component>, ...], "children": [<object>, ...]}
//   Every key is optional. Defaults: name "Object", active, layer 0 (0 to 31),
//   placement identity. Placement is local to the parent; rotation is Euler
//   degrees; a [x, y] vector has z = 0.
//
// Component
//   {"type": "Demo.Mover", "id": "mover", "enabled": true, "fields": {...}}
//   `type` is a registered type name (ComponentRegistry). Every object has a
//   transform: an entry of type "Engine.Transform" (fields position, rotation,
//   scale) binds into it, and an entry whose type derives from the transform
//   replaces it; either must come first in the list. A transform entry's fields
//   are applied after the object's own placement keys.
//
// Instance: a copy of an object template, in place of an object
//   {"instance": "templates/Performer", "name": "Performer 3", "id": "p3",
//    "active": true, "layer": 0, "position": [x, y, z], "rotation": [...], "scale": [...],
//    "fields": {"<component id in the template>": {<fields>}, ...}}
//   `instance` is an asset path (as for {"asset": ...}) naming an object template.
//   The copy is built from the template's root object: its components, children
//   and fields, with the template's ids and references kept inside the copy (each
//   copy refers to its own parts; the including file's ids mean nothing there).
//   name, active, layer, position, rotation and scale replace the template root's
//   values; `id` names the copy's root in the including file. `fields` sets fields
//   of the template's components by their ids, after the template's own fields;
//   those values belong to the including file, so {"ref": ...} there names its
//   ids. No other keys: an instance has no components or children of its own.
//   Templates may contain instances, but never themselves, even through others.
//
// Ids
//   Optional names for objects and components, unique within one file (or one
//   copy); references use them. They mean nothing outside the file.
//
// Field values
//   numbers, true/false, "strings"
//   [x, y] or [x, y, z]                  vectors
//   [r, g, b, a], [r, g, b], "#rrggbbaa", "#rrggbb"   colours (components 0..1)
//   {"ref": "ball"}                      the object or component with that id in this
//                                        file; for a component-typed field, an object's
//                                        id stands for its first component of that type
//   {"asset": "templates/Ball"}          an asset by path from the content folder
//   null                                 no reference
//   "Name" or a number                   enums (by name where the type gives names)
//   [ ... ]                              lists of any of these
//   { ... }                              plain records, field by field
//   [{"type": "Demo.Wait", ...}, ...]    a list whose entries name their own type: each
//                                        entry is made from its "type" (registered with
//                                        ContentRecords::Register, ContentRecord.h), then
//                                        its other keys are its fields. A type that is
//                                        missing, unknown or not of the list's kind is an
//                                        error listing the kinds that fit.
//   [{"target": {"ref": "popup"}, "call": "Close"}, ...]
//                                        a UI event's authored calls (UiEvent.h): each names
//                                        an object or component and one of its operations
//                                        (registered with Operations::Register). A scene
//                                        object's id stands for the first of its components
//                                        that has the operation; a name none has is an error.
//                                        Buttons take them as "onClick".
//   A field the type does not have is an error; a field left out keeps the
//   type's default.
//
// Object template: {"template": <object>}
// Settings asset:  {"type": "Game.FactoryConfig", "fields": {...}}
//
// Every problem is a ContentError naming the file and the line and column (JSON
// syntax) or the path to the value, e.g.
//   scenes/Game.json: objects[2].components[0].fields.speed: expected a number, got a string
namespace Engine::Content {

// The content folder. Changing it unloads every loaded asset.
void SetRoot(std::filesystem::path root);
const std::filesystem::path& root();

// Sets the root, registers the engine's content types, reads build.json into the
// scene build list and makes scene loading build scenes from `scenes/<Name>.json`.
// Throws ContentError for a missing or malformed build.json.
void Initialise(std::filesystem::path root);

// Builds `<root>/scenes/<name>.json` into the active scene. Hooks run once the
// whole scene is built (at once when no build scope is open, otherwise when the
// scene loader awakens the scene). Throws ContentError; then the objects already
// made are removed again.
void BuildScene(const std::string& name);

}  // namespace Engine::Content
