#include <cmath>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/ColorRect.h"
#include "engine/Drawing.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace Engine {

// ---- screen and capture requests ----

namespace {
struct ScreenState {
    int w = 1280, h = 720;
    std::vector<std::string> captures;
};
ScreenState& SS() {
    static ScreenState s;
    return s;
}
}  // namespace

namespace Screen {
int width() { return SS().w; }
int height() { return SS().h; }
void SetSize(int w, int h) { SS().w = w; SS().h = h; }
}  // namespace Screen

namespace ScreenCapture {
void CaptureToFile(const std::string& path) { SS().captures.push_back(path); }
}  // namespace ScreenCapture

std::vector<std::string> TakeCaptureRequests() {
    std::vector<std::string> out;
    out.swap(SS().captures);
    return out;
}

// ---- camera ----

float Camera::PixelsPerUnit(int screenHeight) const {
    return orthographicSize > 0 ? screenHeight / (2.0f * orthographicSize) : 1.0f;
}

Vec2 Camera::WorldToScreen(Vec3 world, int sw, int sh) const {
    Vec3 centre = transform()->position();
    float ppu = PixelsPerUnit(sh);
    return {sw * 0.5f + (world.x - centre.x) * ppu, sh * 0.5f - (world.y - centre.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 screen, int sw, int sh) const {
    Vec3 centre = transform()->position();
    float ppu = PixelsPerUnit(sh);
    return {centre.x + (screen.x - sw * 0.5f) / ppu, centre.y - (screen.y - sh * 0.5f) / ppu, 0};
}

Camera* Camera::main() {
    // Asked every frame: keep the last answer while it stays usable.
    static Handle<Camera> cached;
    if (Camera* c = cached.get(); c && c->isActiveAndEnabled()) return c;
    cached = FindFirstActive<Camera>();
    return cached.get();
}

Vec2 DrawContext::WorldToScreen(Vec3 world) const {
    if (!_camera) return {world.x, world.y};
    return _camera->WorldToScreen(world, width(), height());
}

Vec3 DrawContext::ScreenToWorld(Vec2 screen) const {
    if (!_camera) return {screen.x, screen.y, 0};
    return _camera->ScreenToWorld(screen, width(), height());
}

void Camera::BindFields(FieldVisitor& v) {
    v.Field("orthographicSize", orthographicSize);
    v.Field("backgroundColor", backgroundColor);
}

// ---- rectangles ----

void ColorRect::BindFields(FieldVisitor& v) {
    v.Field("size", size);
    v.Field("color", color);
}


void ColorRect::Draw(DrawContext& ctx) {
    const Transform* t = transform();
    Vec2 half = size * 0.5f;
    Vec3 local[4] = {{-half.x, half.y, 0}, {half.x, half.y, 0}, {half.x, -half.y, 0}, {-half.x, -half.y, 0}};
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = ctx.WorldToScreen(t->TransformPoint(local[i]));
    ctx.FillQuad(corners, color);
}

// ---- the draw pass ----

namespace {
void DrawTree(SceneObject* o, DrawContext& ctx) {
    if (!o->activeInHierarchy() || o->isDestroyPending()) return;
    for (auto& c : o->components())
        if (auto* d = dynamic_cast<Drawable*>(c.get()); d && d->enabled() && !d->isDestroyPending()) d->Draw(ctx);
    for (size_t i = 0; i < o->childCount(); ++i) DrawTree(o->GetChild(i), ctx);
}
void DrawScene(Scene s, DrawContext& ctx) {
    // Index walk over the roots: no copy of the root list per frame.
    for (size_t i = 0; SceneObject* root = s.GetRoot(i); ++i) DrawTree(root, ctx);
}
}  // namespace

void RegisterDrawingComponents() {
    ComponentRegistry::Register<Camera>("Engine.Camera");
    ComponentRegistry::Register<ColorRect>("Engine.ColorRect");
}

void DrawWorld(DrawContext& ctx) {
    ctx.SetCamera(Camera::main());
    for (size_t i = 0; i < Scenes::loadedCount(); ++i) DrawScene(Scenes::GetLoadedAt(i), ctx);
    DrawScene(Scenes::kept(), ctx);
}

}  // namespace Engine
