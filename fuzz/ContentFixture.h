#pragma once

// A content folder in the scratch folder for the content harnesses: the build
// list, one fixed template that fuzzed files may name ("templates/Tile"), and
// every content type the game registers plus a probe component that has each
// kind of field, so that fuzzed files reach every reader of the loader.
//
// Scenes and copies are built inside a build scope that stays open until they
// are thrown away: no component hook runs, so what is exercised is the loader
// and not the game's start-up behaviour.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/App.h"
#include "engine/Animator.h"
#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/FieldVisitor.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/Rigidbody2D.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/ui/Button.h"
#include "game/GameContentTypes.h"

namespace Engine {
// The app registers these at start-up; the engine keeps the declaration to itself.
void RegisterDrawingComponents();
}

namespace Fuzz {

enum class ProbeMode { Slow, Fast };
inline constexpr Engine::EnumName<ProbeMode> PROBE_MODES[] = {{"Slow", ProbeMode::Slow}, {"Fast", ProbeMode::Fast}};

struct ProbeStage {
    int level = 0;
    std::string title;
    std::vector<float> marks;
    void BindFields(Engine::FieldVisitor& v) {
        v.Field("level", level);
        v.Field("title", title);
        v.Field("marks", marks);
    }
};

class Probe : public Engine::Component {
    ENGINE_COMPONENT(Fuzz.Probe)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    Engine::Vec2 size;
    Engine::Vec3 offset;
    Engine::Color tint;
    ProbeMode mode = ProbeMode::Slow;
    ProbeMode rawMode = ProbeMode::Slow;
    std::vector<ProbeMode> modes;
    std::vector<bool> flags;
    std::vector<Engine::Vec3> points;
    ProbeStage stage;
    std::vector<ProbeStage> stages;
    Engine::Handle<Engine::SceneObject> target;
    Engine::Handle<Probe> peer;
    Engine::Handle<Engine::ObjectTemplate> tile;
    std::vector<Engine::Handle<Engine::SceneObject>> targets;

    void BindFields(Engine::FieldVisitor& v) override {
        v.Field("flag", flag);
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("precise", precise);
        v.Field("label", label);
        v.Field("size", size);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("mode", mode, PROBE_MODES);
        v.Field("rawMode", rawMode);
        v.Field("modes", modes, PROBE_MODES);
        v.Field("flags", flags);
        v.Field("points", points);
        v.Field("stage", stage);
        v.Field("stages", stages);
        v.Field("target", target);
        v.Field("peer", peer);
        v.Field("tile", tile);
        v.Field("targets", targets);
    }
};

inline const std::filesystem::path& ContentFolder() {
    static const std::filesystem::path folder = ScratchFolder() / "content";
    return folder;
}

inline void SetUpContent() {
    QuietEngine();
    const std::filesystem::path& root = ContentFolder();
    WriteFile(root / "build.json", R"({"scenes": ["Fuzz"]})");
    WriteFile(root / "templates" / "Tile.json", R"({"template": {"name": "Tile", "id": "tile",
        "components": [{"type": "Fuzz.Probe", "id": "probe", "fields": {"target": {"ref": "tile"}, "count": 1}}],
        "children": [{"name": "Face", "components": [{"type": "Engine.ColorRect"}]}]}})");
    Engine::World::instance().Reset();
    // The same types, in the same order, as the app registers before its first scene.
    Engine::App::RegisterEngineTypes();
    RegisterGameContentTypes();
    Engine::ComponentRegistry::Register<Probe>();
    Engine::Content::Initialise(root);
}

// Throws away every scene object and loaded asset, so that each input starts
// from the same state.
inline void ClearContent() {
    Engine::World::instance().Reset();
    Engine::Resources::UnloadAll();
}

}  // namespace Fuzz
