#pragma once

// Small components that the engine demo scene is made of: together they show
// objects from a scene file, copies of a template under a parent, something the
// pointer moves, routines that wait, the screenshot key, and a click counter
// that makes a button's listener visible from outside the process.

#include <string>

#include "engine/ColorRect.h"
#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/ObjectTemplate.h"
#include "engine/SceneObject.h"
#include "engine/Subscription.h"
#include "engine/ui/RichText.h"

namespace Demo {

// Follows the pointer while the primary button is held, easing towards it.
class PointerFollower : public Engine::Component {
    ENGINE_COMPONENT(Demo.PointerFollower)
    float speed = 12.0f;  // fraction of the gap closed per second, scaled by game time
    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnFrame() override;
};

// Makes `count` copies of a template under `parent`, one every `interval`
// seconds of game time, laid out in a row.
class Spawner : public Engine::Component {
    ENGINE_COMPONENT(Demo.Spawner)
    Engine::Handle<Engine::ObjectTemplate> tileTemplate;
    Engine::Handle<Engine::SceneObject> parent;
    int count = 5;
    float interval = 0.25f;
    float spacing = 1.5f;
    void BindFields(Engine::FieldVisitor& v) override;
    int spawned() const { return _spawned; }

protected:
    void OnFirstFrame() override;

private:
    Engine::Routine SpawnAll();
    int _spawned = 0;
};

// Turns at a constant rate in game time.
class Spin : public Engine::Component {
    ENGINE_COMPONENT(Demo.Spin)
    float degreesPerSecond = 90.0f;
    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnFrame() override;
};

// Switches its rectangle between two colours every `period` seconds of real time.
class Blink : public Engine::Component {
    ENGINE_COMPONENT(Demo.Blink)
    Engine::Color other{1, 0.8f, 0.2f, 1};
    float period = 0.5f;
    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;

private:
    Engine::Routine Run();
};

// The space key writes "screenshot{n}.png" into the data folder, n from 0 per run.
class ScreenshotKey : public Engine::Component {
    ENGINE_COMPONENT(Demo.ScreenshotKey)
protected:
    void OnFrame() override;

private:
    int _next = 0;
};

// Counts the clicks of the Button on its object. Each click writes
// "<prefix><count>" into `label` (when set), shows `reveal` (when set) and logs
// "clicked <object name> <count>", so a scripted run in a separate process can
// prove that the button's listener ran, and how often.
class ClickCounter : public Engine::Component {
    ENGINE_COMPONENT(Demo.ClickCounter)
    ClickCounter() : Component(false) {}

    Engine::Handle<Engine::RichText> label;
    Engine::Handle<Engine::SceneObject> reveal;
    std::string prefix = "Clicks: ";
    void BindFields(Engine::FieldVisitor& v) override;
    int count() const { return _count; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Clicked();
    int _count = 0;
    Engine::Subscription _click;
};

void RegisterComponents();

}  // namespace Demo
