/*
 * Gives the demo scene's components their behaviour. Each BindFields pairs field names with
 * members, and the work then runs from a per-frame hook, from a routine started on the first
 * frame, or from a button's click. Spawning and movement count game time, while blinking waits in
 * real time. RegisterComponents has to run before a scene that names these types is loaded.
 */
#include "DemoComponents.h"

#include <cmath>
#include <string>

#include "engine/Camera.h"
#include "engine/FieldVisitor.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"

namespace Demo {

using namespace Engine;

void PointerFollower::BindFields(FieldVisitor& v) { v.Field("speed", speed); }

void PointerFollower::OnFrame() {
    if (!Input::PointerHeld()) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    ScreenPoint p = Input::PointerPosition();
    Vec3 target = cam->ScreenToWorld({p.x, p.y}, Screen::width(), Screen::height());
    Vec3 at = transform()->position();
    // Frame-rate independent easing: the same share of the gap per second.
    float k = 1.0f - std::exp(-speed * Time::deltaTime());
    // With speed 12 and a frame of 1/60 s, k is 1 - e^-0.2, about 0.18. Two such frames leave
    // e^-0.4 of the gap, the same as one frame of 1/30 s. z is kept, so the object stays at its
    // own depth.
    transform()->SetPosition({at.x + (target.x - at.x) * k, at.y + (target.y - at.y) * k, at.z});
}

void Spawner::BindFields(FieldVisitor& v) {
    v.Field("template", tileTemplate);
    v.Field("parent", parent);
    v.Field("count", count);
    v.Field("interval", interval);
    v.Field("spacing", spacing);
}

void Spawner::OnFirstFrame() { StartRoutine(SpawnAll()); }

Routine Spawner::SpawnAll() {
    for (int i = 0; i < count; ++i) {
        // The wait comes first, so even copy 0 appears one interval after the routine starts.
        co_await WaitGameSeconds(interval);
        if (!tileTemplate || !parent) co_return;  // authored references missing: nothing to do
        SceneObject* copy = Instantiate(tileTemplate.get(), parent.get());
        // Centres the row on the parent: 5 copies at spacing 1.5 land at x = -3, -1.5, 0, 1.5 and
        // 3.
        float x = (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * spacing;
        copy->transform()->SetLocalPosition({x, 0, 0});
        copy->SetName("Tile" + std::to_string(i));
        ++_spawned;
    }
}

void Spin::BindFields(FieldVisitor& v) { v.Field("degreesPerSecond", degreesPerSecond); }

void Spin::OnFrame() {
    Vec3 e = transform()->localEulerAngles();
    // Wrapping keeps the angle small, so the float does not lose precision over a long run. fmod
    // keeps the sign, so a negative rate stays between -360 and 0.
    e.z = std::fmod(e.z + degreesPerSecond * Time::deltaTime(), 360.0f);
    transform()->SetLocalEulerAngles(e);
}

void Blink::BindFields(FieldVisitor& v) {
    v.Field("other", other);
    v.Field("period", period);
}

void Blink::OnFirstFrame() { StartRoutine(Run()); }

Routine Blink::Run() {
    for (;;) {
        co_await WaitRealSeconds(period);
        // `other` holds whichever colour is not showing, so the swap needs no separate on/off
        // state. The rectangle is looked up after each wait, and a blink without one is skipped.
        if (auto* rect = sceneObject()->GetComponent<ColorRect>()) std::swap(rect->color, other);
    }
}

void ScreenshotKey::OnFrame() {
    if (Input::KeyWentDown(Key::Space)) ScreenCapture::CaptureToFile("screenshot" + std::to_string(_next++) + ".png");
}

void ClickCounter::BindFields(FieldVisitor& v) {
    v.Field("label", label);
    v.Field("reveal", reveal);
    v.Field("prefix", prefix);
}

// Listening only while enabled keeps a switched-off counter silent, the same
// rule the button follows for its own pointer events.
void ClickCounter::OnEnabled() {
    auto* button = sceneObject()->GetComponent<Button>();
    if (button) _click = button->onClick.Listen(this, &ClickCounter::Clicked);
    else Log::Warning("click counter on '" + sceneObject()->name() + "': no button on the object");
}

void ClickCounter::OnDisabled() { _click.Reset(); }

void ClickCounter::Clicked() {
    ++_count;
    if (label) label->SetText(prefix + std::to_string(_count));
    if (reveal) reveal->SetActive(true);
    Log::Debug("clicked " + sceneObject()->name() + " " + std::to_string(_count));
}

void RegisterComponents() {
    ComponentRegistry::Register<PointerFollower>();
    ComponentRegistry::Register<Spawner>();
    ComponentRegistry::Register<Spin>();
    ComponentRegistry::Register<Blink>();
    ComponentRegistry::Register<ScreenshotKey>();
    ComponentRegistry::Register<ClickCounter>();
}

}  // namespace Demo
