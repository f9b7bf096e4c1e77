#pragma once

namespace Engine {
class DrawContext;
}

namespace Platform {

// Draws the ad network's banner, MREC and full-screen ad over everything
// else: the frame loop calls it after the world and the UI are drawn.
void DrawAdOverlays(Engine::DrawContext& context);

// True while a full-screen ad is up: it takes every pointer press, so game and
// UI input should be ignored meanwhile.
bool AdOverlayCapturesInput();

}  // namespace Platform
