#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "framework/core/MonoSingleton.h"
#include "tween/Handle.h"

// Frames a rectangle of the screen with a pulsing marker, for controls and
// content that want to point at something. The frame lives under this object
// while hidden and moves to the popup layer while shown.
class TutorialManager : public Korvel::Framework::MonoSingleton<TutorialManager> {
    ENGINE_COMPONENT(TutorialManager)

public:
    // The frame's child that pulses.
    static constexpr size_t MARKER_INDEX = 4;
    static constexpr float MARKER_SCALE = 0.8f;
    static constexpr float MARKER_PULSE_SECONDS = 1.5f;

    // Shows the frame at world position `pos`, `width` by `height`; when
    // `deviated`, `y` lower. Does nothing when the tutorial is skipped.
    void ShowTutorial(Engine::Vec3 pos, float width, float height, bool deviated, float y);
    void HideTutorial();

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnSingletonCreated() override;
    void OnSingletonDestroying() override;

private:
    Engine::Handle<Engine::SceneObject> _tutorial;
    bool _skipTutorial = false;
    Tween::Handle _twScale;
};

// Registers the tutorial's content types (TutorialManager).
void RegisterTutorialTypes();
