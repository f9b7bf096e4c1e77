#pragma once

namespace Engine {

// Plugs the render layer into content: ".png" files load as sprites (see
// Sprite.h) and the types Engine.Sprite (settings asset) and
// Engine.SpriteRenderer (component) are registered. Safe to call again.
void RegisterRenderLoaders();

}  // namespace Engine
