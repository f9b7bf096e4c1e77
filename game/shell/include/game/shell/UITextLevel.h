#pragma once

#include "engine/ComponentRegistry.h"
#include "framework/core/UITextBase.h"

namespace Game {

// A level text for screens with levels; this game has none, so its handlers
// leave the authored text as it is.
class UITextLevel : public Korvel::Framework::UITextBase {
    ENGINE_COMPONENT(Game.UITextLevel)

public:
    void UpdateText() {}
    void Level_EventValueChanged(int) {}
};

}  // namespace Game
