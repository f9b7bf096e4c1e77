/*
 * Turns the attachments that slots show into textured quads and hands them to the draw context in
 * batches. Draw walks the slots in data order, which is also the painting order, and collects
 * vertices and indices in the members. Flush sends them off whenever the texture changes and once
 * more at the end, so the buffers only ever hold quads of one texture.
 */
#include "skeleton/SkeletonDrawer.h"

#include "engine/render/Texture.h"
#include "skeleton/SkeletonInstance.h"

namespace Skeleton {

namespace {

Engine::Color Multiply(Engine::Color a, Engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

bool SlotCorners(const SkeletonInstance& skeleton, size_t slot, Engine::Vec2 (&corners)[4]) {
    const AttachmentData* a = skeleton.slotAttachment(slot);
    if (!a) return false;
    const auto bone = static_cast<size_t>(skeleton.data().slots[slot].bone);
    // The rightmost transform acts first: the attachment is turned and moved within its bone, then
    // the bone's world transform carries it into skeleton space.
    const Affine2 place = skeleton.pose().world[bone] * Affine2::FromParts(a->offset, a->rotation, {1, 1});
    const float hw = a->size.x * 0.5f, hh = a->size.y * 0.5f;
    corners[0] = place.Apply({-hw, hh});
    corners[1] = place.Apply({hw, hh});
    corners[2] = place.Apply({hw, -hh});
    corners[3] = place.Apply({-hw, -hh});
    return true;
}

void SkeletonDrawer::Draw(Engine::DrawContext& context, const SkeletonInstance& skeleton,
                          const Affine2& skeletonToScreen, Engine::Color tint) {
    // With no current texture, the first visible slot always counts as a change, and the Flush it
    // causes has nothing to draw.
    _texture = nullptr;
    _vertices.clear();
    _indices.clear();
    const SkeletonData& data = skeleton.data();
    for (size_t slot = 0; slot < data.slots.size(); ++slot) {
        const AttachmentData* a = skeleton.slotAttachment(slot);
        if (!a) continue;
        const Engine::Sprite* atlas = a->atlas.get();
        const Engine::Texture* texture = atlas ? atlas->texture() : nullptr;
        if (!texture || texture->width() <= 0 || texture->height() <= 0) continue;
        const Engine::Color color = Multiply(data.slots[slot].color, tint);
        if (!(color.a > 0)) continue;
        Engine::Vec2 corners[4];
        SlotCorners(skeleton, slot, corners);

        // Slots with textures A, A, B, A take three draw calls. Joining the last A to the first
        // two would paint it behind B.
        if (texture != _texture) {
            Flush(context);
            _texture = texture;
        }
        const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        // Region pixels become fractions of the texture: x 64 and width 32 in a texture 256 wide
        // give u from 0.25 to 0.375.
        const float u0 = a->region.x / tw, u1 = (a->region.x + a->region.w) / tw;
        const float v0 = a->region.y / th, v1 = (a->region.y + a->region.h) / th;
        // Same order as SlotCorners: v0, the region's smaller y, goes with the picture's top edge.
        const Engine::Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        const int first = static_cast<int>(_vertices.size());
        for (int i = 0; i < 4; ++i) _vertices.push_back({skeletonToScreen.Apply(corners[i]), uv[i], color});
        // Two triangles share the diagonal from corner 0 to corner 2. The second quad of a batch
        // has `first` 4 and adds 4, 5, 6, 4, 6, 7.
        for (int i : {0, 1, 2, 0, 2, 3}) _indices.push_back(first + i);
    }
    Flush(context);
    _texture = nullptr;
}

void SkeletonDrawer::Flush(Engine::DrawContext& context) {
    if (_texture && !_vertices.empty()) context.DrawGeometry(_texture, _vertices, _indices);
    _vertices.clear();
    _indices.clear();
}

}  // namespace Skeleton
