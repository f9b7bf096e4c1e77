#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "framework/core/MonoCached.h"
#include "tween/Handle.h"

// The tutorial hand: carries a sound's picture and moves, over and over, from
// a tray button to a performer, to show that sounds are dragged.
class HandTut : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(HandTut)

public:
    static constexpr float ITEM_SCALE = 1.2f;
    static constexpr float MOVE_SECONDS = 1.0f;

    // Positions are canvas world positions (x, y). Replaces a loop that is
    // already running.
    void Show(const Engine::Handle<Engine::Sprite>& sprite, Engine::Vec2 posStart, Engine::Vec2 posEnd);

    Engine::Handle<Engine::Image> item() const { return _item; }
    const Tween::Handle& twMove() const { return _twMove; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnDestroying() override;

private:
    Engine::Handle<Engine::Image> _item;
    Tween::Handle _twMove;
};
