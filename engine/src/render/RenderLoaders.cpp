/*
 * Makes ".png" files loadable as sprites, each wrapping the texture decoded from its file, and
 * registers the two sprite types as components.
 */
#include "engine/render/RenderLoaders.h"

#include "../ContentInternal.h"
#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {

std::unique_ptr<Object> LoadPngSprite(const std::filesystem::path& file, std::string_view path) {
    std::unique_ptr<Texture> texture = Texture::OpenPngFile(file, ContentDetail::DisplayName(file));
    texture->SetName(std::string(path));
    // The sprite takes over the texture here, so the texture must get its name before this step.
    std::unique_ptr<Sprite> sprite = Sprite::FromTexture(std::move(texture));
    sprite->SetName(std::string(path));
    return sprite;
}

}  // namespace

void RegisterRenderLoaders() {
    Resources::RegisterLoader(".png", &LoadPngSprite);
    ComponentRegistry::Register<Sprite>();
    ComponentRegistry::Register<SpriteRenderer>();
}

}  // namespace Engine
