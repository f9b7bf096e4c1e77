#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"

namespace Engine {

// Marks its object and everything under it as a layer that rarely changes (a
// backdrop): the renderer composes what the subtree draws once into a kept
// screen-sized picture and copies that picture on later frames, composing it
// again only when what the subtree draws changes (a sprite swapped, a colour
// or a size changed, a new screen size). Nothing else about drawing changes:
// the subtree still draws every frame, which is how a change is noticed, and
// a layer that changes every frame or lets what is under it show through is
// simply drawn as it is.
//
// Authored as {"type": "Engine.StaticLayer"}; no fields.
class StaticLayer : public Component {
    ENGINE_COMPONENT(Engine.StaticLayer)

    StaticLayer() : Component(false) {}
};

}  // namespace Engine
