#pragma once

#include <vector>

#include "engine/Drawing.h"
#include "engine/Math.h"
#include "skeleton/Affine2.h"

namespace Skeleton {

class SkeletonInstance;

// The corners of the attachment a slot shows, in skeleton space (y up): the
// picture's top-left, top-right, bottom-right and bottom-left. False when the
// slot shows nothing.
bool SlotCorners(const SkeletonInstance& skeleton, size_t slot, Engine::Vec2 (&corners)[4]);

// Draws a skeleton's slots back to front as textured triangles, one draw call
// per run of slots that share a texture. Keeps its vertex buffers between
// calls, so drawing every frame allocates nothing once they have grown.
class SkeletonDrawer {
public:
    // `skeletonToScreen` maps skeleton space to screen pixels (whoever calls
    // flips y); `tint` multiplies every slot's colour, alpha included.
    // Slots whose atlas or texture is gone, or whose colour is fully
    // transparent, are left out.
    void Draw(Engine::DrawContext& context, const SkeletonInstance& skeleton, const Affine2& skeletonToScreen,
              Engine::Color tint);

private:
    void Flush(Engine::DrawContext& context);

    const Engine::Texture* _texture = nullptr;
    std::vector<Engine::TexturedVertex> _vertices;
    std::vector<int> _indices;
};

}  // namespace Skeleton
