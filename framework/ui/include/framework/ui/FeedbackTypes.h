#pragma once

namespace Korvel::Framework {

// Registers the pointer feedback and layout types (UIGraphicScale,
// UISafeArea, SpriteRendererAnimated) for content.
void RegisterFeedbackTypes();

}  // namespace Korvel::Framework
