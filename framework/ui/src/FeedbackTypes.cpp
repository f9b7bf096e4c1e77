/*
 * Registers the graphic scale, safe area and animated sprite components with the engine's
 * component registry, all in one call.
 */
#include "framework/ui/FeedbackTypes.h"

#include "engine/ComponentRegistry.h"
#include "framework/ui/SpriteRendererAnimated.h"
#include "framework/ui/UIGraphicScale.h"
#include "framework/ui/UISafeArea.h"

namespace Korvel::Framework {

void RegisterFeedbackTypes() {
    Engine::ComponentRegistry::Register<UIGraphicScale>();
    Engine::ComponentRegistry::Register<UISafeArea>();
    Engine::ComponentRegistry::Register<SpriteRendererAnimated>();
}

}  // namespace Korvel::Framework
