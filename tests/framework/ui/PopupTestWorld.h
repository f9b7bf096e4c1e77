#pragma once

#include <initializer_list>

#include "engine/Input.h"
#include "engine/Key.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/UIPopupHelper.h"
#include "tween/Tween.h"

// A fresh world on a virtual clock of 10 ms frames, a canvas as the popup
// layer, and no tweens or input left over from other tests.
namespace PopupTestWorld {

constexpr float FRAME = 0.01f;

inline Engine::SceneObject* Begin() {
    Engine::World::instance().Reset();
    Engine::TimeControl::Reset();
    Engine::TimeControl::UseVirtualClock(true, FRAME);
    Engine::InputFeed::Reset();
    Tween::Reset();
    Engine::SceneObject* canvas = Engine::SceneObject::Create("Canvas");
    Engine::RectTransform::Ensure(canvas);
    canvas->AddComponent<Engine::Canvas>();
    Korvel::Framework::UIPopupHelper::SetPopupRoot(canvas->transform());
    return canvas;
}

inline void End() {
    Tween::Reset();
    Korvel::Framework::UIPopupHelper::SetPopupRoot(nullptr);
    Engine::World::instance().Reset();
    Engine::InputFeed::Reset();
    Engine::Time::SetTimeScale(1);
}

inline void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        Engine::InputFeed::BeginFrame();
        Engine::World::instance().Step();
    }
}
inline void Seconds(float s) { Frames(static_cast<int>(s / FRAME + 0.5f)); }

// One frame in which the back key goes down.
inline void BackKey() {
    Engine::InputFeed::BeginFrame();
    Engine::InputFeed::PressKey(Engine::Key::Escape);
    Engine::World::instance().Step();
    Engine::InputFeed::ReleaseKey(Engine::Key::Escape);
}

}  // namespace PopupTestWorld
