#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/ui/PointerEvents.h"

namespace Game {

// The press sound of a control: FactorySound's sfxClick through the shell's
// sound player, at the press itself (not the release) and whether or not the
// control then reacts.
class UIButtonSfx : public Engine::Component, public Engine::PointerDownHandler {
    ENGINE_COMPONENT(Game.UIButtonSfx)

public:
    void OnPointerDown(const Engine::PointerEventData& event) override;
};

}  // namespace Game
