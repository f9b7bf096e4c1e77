/*
 * Describes a sprite as a pixel rectangle of a texture, with a pivot given as a fraction of its
 * size and a scale in pixels per unit. FromTexture, Make and BindFields fill in the members first
 * and then run Check, which throws std::invalid_argument if they do not fit together. uvRect and
 * localBounds work from the current members at each call, so nothing has to be refreshed after a
 * change.
 */
#include "engine/render/Sprite.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/FieldVisitor.h"

namespace Engine {

namespace {

// Content names a texture by its PNG file, which loads as a sprite owning the
// texture; a copy of a live object names the texture itself.
const ReferenceType& TextureSource() {
    static const ReferenceType type = [] {
        ReferenceType t;
        t.name = "Engine.Texture (a PNG file)";
        t.accepts = [](const Object* o) {
            return dynamic_cast<const Texture*>(o) != nullptr || dynamic_cast<const Sprite*>(o) != nullptr;
        };
        return t;
    }();
    return type;
}

std::string Text(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

Sprite::~Sprite() = default;

std::unique_ptr<Sprite> Sprite::FromTexture(std::unique_ptr<Texture> texture, float pixelsPerUnit) {
    if (!texture) throw std::invalid_argument("a sprite needs a texture");
    auto s = std::make_unique<Sprite>();
    s->_texture = texture.get();
    s->_rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->_pixelsPerUnit = pixelsPerUnit;
    s->SetName(texture->name());
    // Moved last, because the lines above still read size and name through this pointer.
    s->_ownTexture = std::move(texture);
    s->Check();
    return s;
}

// Takes no ownership: _ownTexture stays empty and the caller's texture is only referred to.
std::unique_ptr<Sprite> Sprite::Make(Texture* texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
    if (!texture) throw std::invalid_argument("a sprite needs a texture");
    auto s = std::make_unique<Sprite>();
    s->_texture = texture;
    s->_rect = rect;
    s->_pivot = pivot;
    s->_pixelsPerUnit = pixelsPerUnit;
    s->Check();
    return s;
}

// Divides pixels by the texture's size: x 32 and width 32 in a texture 128 wide give 0.25 and
// 0.25. Without a texture the result is an empty rectangle.
Rect Sprite::uvRect() const {
    const Texture* t = _texture.get();
    if (!t) return {};
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    return {_rect.x / w, _rect.y / h, _rect.w / w, _rect.h / h};
}

// The pivot lands on the origin: a 2 by 1 sprite with pivot (0.5, 0.5) starts at (-1, -0.5).
Rect Sprite::localBounds() const {
    Vec2 sz = size();
    return {-_pivot.x * sz.x, -_pivot.y * sz.y, sz.x, sz.y};
}

void Sprite::Check() const {
    if (!(_pixelsPerUnit > 0) || !std::isfinite(_pixelsPerUnit))
        throw std::invalid_argument("pixelsPerUnit must be above 0, got " + Text(_pixelsPerUnit));
    if (!std::isfinite(_pivot.x) || !std::isfinite(_pivot.y)) throw std::invalid_argument("pivot must be finite");
    const Texture* t = _texture.get();
    if (!t) return;
    const Rect whole{0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
    // The comparisons are written negated so that NaN, which fails every comparison, is refused
    // too.
    if (!(_rect.w > 0) || !(_rect.h > 0) || !(_rect.x >= 0) || !(_rect.y >= 0) || _rect.x + _rect.w > whole.w ||
        _rect.y + _rect.h > whole.h)
        throw std::invalid_argument("rect [" + Text(_rect.x) + ", " + Text(_rect.y) + ", " + Text(_rect.w) + ", " +
                                    Text(_rect.h) + "] does not lie inside the " + std::to_string(t->width()) + "x" +
                                    std::to_string(t->height()) + " texture");
}

void Sprite::BindFields(FieldVisitor& v) {
    Object* source = _texture.get();
    v.Reference("texture", source, TextureSource());
    Texture* texture = dynamic_cast<Texture*>(source);
    if (auto* sprite = dynamic_cast<Sprite*>(source)) texture = sprite->texture();
    // Compared before _texture is overwritten. A rectangle measured in the old texture means
    // nothing in a new one, so it is then offered as empty, and if it stays empty the whole new
    // texture is taken.
    const bool textureChanged = texture != _texture.get();
    _texture = texture;

    std::vector<float> rect;
    if (_rect.w > 0 && !textureChanged) rect = {_rect.x, _rect.y, _rect.w, _rect.h};
    v.Field("rect", rect);
    if (rect.size() == 4) _rect = {rect[0], rect[1], rect[2], rect[3]};
    else if (!rect.empty()) throw std::invalid_argument("fields.rect: expected [x, y, width, height] in pixels");
    else if (texture) _rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};

    v.Field("pivot", _pivot);
    v.Field("pixelsPerUnit", _pixelsPerUnit);
    try {
        Check();
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("fields: ") + e.what());
    }
}

}  // namespace Engine
