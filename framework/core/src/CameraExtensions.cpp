/*
 * Converts between an orthographic camera's size, which is half the height of its view, and the
 * view's width, height and edges. Widths are the height times the screen's aspect ratio, so they
 * change with the screen's shape while heights do not. A null camera throws std::invalid_argument
 * throughout.
 */
#include "framework/core/CameraExtensions.h"

#include <stdexcept>

#include "engine/Screen.h"
#include "engine/Transform.h"

namespace Korvel::Framework {

namespace {

const Engine::Camera* Require(const Engine::Camera* c) {
    if (!c) throw std::invalid_argument("CameraExtensions: no camera");
    return c;
}

// The camera fills the screen, so its view has the screen's shape. A screen
// without size (before the first frame of a headless run) counts as square
// rather than give infinite widths.
float Aspect() {
    int w = Engine::Screen::width();
    int h = Engine::Screen::height();
    return w > 0 && h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

}  // namespace

float CameraExtensions::GetHeight(const Engine::Camera* c) { return 2.0f * Require(c)->orthographicSize; }
float CameraExtensions::GetWidth(const Engine::Camera* c) { return GetHeight(c) * Aspect(); }

void CameraExtensions::SetHeight(Engine::Camera* c, float height) {
    // The size is worked out first because that call also rejects a null camera, before c is
    // written through.
    float size = GetOrthoSizeFromHeight(c, height);
    c->orthographicSize = size;
}
void CameraExtensions::SetWidth(Engine::Camera* c, float width) {
    float size = GetOrthoSizeFromWidth(c, width);
    c->orthographicSize = size;
}

float CameraExtensions::GetOrthoSizeFromHeight(const Engine::Camera* c, float height) {
    Require(c);
    return height * 0.5f;
}
float CameraExtensions::GetOrthoSizeFromWidth(const Engine::Camera* c, float width) {
    Require(c);
    // The inverse of GetWidth: on a 1600 by 900 screen a width of 16 gives 16 / 1.778 * 0.5 = 4.5.
    return width / Aspect() * 0.5f;
}

// The edges lie half the view's extent from the camera's position along the world axes, whatever
// the camera's rotation.
float CameraExtensions::Top(const Engine::Camera* c) { return Require(c)->transform()->position().y + GetHeight(c) * 0.5f; }
float CameraExtensions::Bottom(const Engine::Camera* c) {
    return Require(c)->transform()->position().y - GetHeight(c) * 0.5f;
}
float CameraExtensions::Right(const Engine::Camera* c) { return Require(c)->transform()->position().x + GetWidth(c) * 0.5f; }
float CameraExtensions::Left(const Engine::Camera* c) { return Require(c)->transform()->position().x - GetWidth(c) * 0.5f; }

}  // namespace Korvel::Framework
