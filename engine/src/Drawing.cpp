/*
 * Holds the screen state, converts between world and screen through the camera, and runs the draw
 * pass. DrawWorld picks the main camera, gathers drawables from the loaded scenes and then the
 * kept one, sorts them if some order is not zero, and draws them one by one. Overlay passes are
 * kept apart and run by their own call. Capture and let-go requests wait in shared state until
 * they are taken, which also clears them.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "ComponentRoles.h"
#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/ColorRect.h"
#include "engine/Drawing.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/render/RenderLoaders.h"

namespace Engine {

// ---- screen and capture requests ----

namespace {
struct ScreenState {
    int w = 1280, h = 720;
    ScreenInsets insets;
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
// Neither value may be negative: safeArea clamps to the range from 0 to the size, and std::clamp
// needs its bounds in order.
void SetSize(int w, int h) { SS().w = w; SS().h = h; }

PixelRect safeArea() {
    const ScreenState& s = SS();
    const ScreenInsets& in = s.insets;
    // Opposite insets that overlap leave nothing; the empty rectangle sits
    // where they meet rather than going negative.
    float left = std::clamp<float>(in.left, 0, s.w), right = std::clamp<float>(in.right, 0, s.w);
    float bottom = std::clamp<float>(in.bottom, 0, s.h), top = std::clamp<float>(in.top, 0, s.h);
    PixelRect r;
    r.x = left;
    r.y = bottom;
    // On a width of 1280, insets of 100 and 60 leave 1120. Insets of 800 and 700 would leave -220,
    // which becomes 0.
    r.width = std::max(0.0f, s.w - left - right);
    r.height = std::max(0.0f, s.h - bottom - top);
    if (r.width == 0) r.x = std::min<float>(left, s.w);
    if (r.height == 0) r.y = std::min<float>(bottom, s.h);
    return r;
}
void SetSafeAreaInsets(ScreenInsets insets) { SS().insets = insets; }
ScreenInsets safeAreaInsets() { return SS().insets; }

// A square screen counts as portrait.
ScreenOrientation orientation() {
    return SS().w > SS().h ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}
}  // namespace Screen

namespace {
bool s_letGoRequested = false;
}  // namespace

void LetGoOfWhatTheNextFrameDoesNotDraw() { s_letGoRequested = true; }

// Reads and clears in one step, so several requests made before a take count as one.
bool TakeLetGoRequest() { return std::exchange(s_letGoRequested, false); }

namespace ScreenCapture {
void CaptureToFile(const std::string& path) { SS().captures.push_back(path); }
}  // namespace ScreenCapture

// The swap leaves an empty list behind, so each path is handed out once.
std::vector<std::string> TakeCaptureRequests() {
    std::vector<std::string> out;
    out.swap(SS().captures);
    return out;
}

// ---- camera ----

float Camera::PixelsPerUnit(int screenHeight) const {
    // orthographicSize is half the visible height: 5 on a 720 pixel screen gives 72 pixels per
    // unit. The fallback of 1 keeps ScreenToWorld from dividing by zero.
    return orthographicSize > 0 ? screenHeight / (2.0f * orthographicSize) : 1.0f;
}

// World y points up and screen y down, hence the minus. At 72 pixels per unit on 1280 by 720, with
// the camera at the origin, (1,2) lands on (712,216).
Vec2 Camera::WorldToScreen(Vec3 world, int sw, int sh) const {
    Vec3 centre = transform()->position();
    float ppu = PixelsPerUnit(sh);
    return {sw * 0.5f + (world.x - centre.x) * ppu, sh * 0.5f - (world.y - centre.y) * ppu};
}

// The inverse of WorldToScreen for x and y; depth cannot be recovered and comes back as 0.
Vec3 Camera::ScreenToWorld(Vec2 screen, int sw, int sh) const {
    Vec3 centre = transform()->position();
    float ppu = PixelsPerUnit(sh);
    return {centre.x + (screen.x - sw * 0.5f) / ppu, centre.y - (screen.y - sh * 0.5f) / ppu, 0};
}

Camera* Camera::main() {
    // Asked every frame: keep the last answer while it stays usable.
    static Handle<Camera> cached;
    // A cached camera that is still active and enabled wins, even if a new search would find
    // another one first.
    if (Camera* c = cached.get(); c && c->isActiveAndEnabled()) return c;
    cached = FindFirstActive<Camera>();
    return cached.get();
}

// Without a camera, world units are taken as pixels and y is not flipped.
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
    // Each corner is transformed on its own, so the rectangle follows the object's rotation and
    // scale.
    for (int i = 0; i < 4; ++i) corners[i] = ctx.WorldToScreen(t->TransformPoint(local[i]));
    ctx.FillQuad(corners, color);
}

// ---- the draw pass ----

namespace {
struct DrawItem {
    int order;
    size_t sequence;  // hierarchy order, so that equal orders keep it
    Drawable* drawable;
};

struct DrawList {
    std::vector<DrawItem> items;  // kept between frames: its capacity is reused
    bool anyOrdered = false;
};

// An inactive or dying object cuts off its whole subtree. An object's own drawables come before
// its children's, so at equal order the children paint over it.
void CollectTree(SceneObject* o, DrawList& list) {
    if (!o->activeInHierarchy() || o->isDestroyPending()) return;
    for (auto& c : o->components()) {
        // The role check is what makes the static_cast below valid.
        if (!ComponentRoles::Is(*c, ComponentRoles::DRAWABLE)) continue;
        if (auto* d = static_cast<Drawable*>(c.get()); d->enabled() && !d->isDestroyPending()) {
            const int order = d->sortingOrder();
            list.anyOrdered |= order != 0;
            list.items.push_back({order, list.items.size(), d});
        }
    }
    for (size_t i = 0; i < o->childCount(); ++i) CollectTree(o->GetChild(i), list);
}

void CollectScene(Scene s, DrawList& list) {
    // Index walk over the roots: no copy of the root list per frame.
    for (size_t i = 0; SceneObject* root = s.GetRoot(i); ++i) CollectTree(root, list);
}

// A drawable that throws a std::exception is logged, and the rest of the frame is still drawn.
void DrawOne(Drawable& d, DrawContext& ctx) {
    try {
        d.Draw(ctx);
    } catch (const std::exception& e) {
        Log::Error(std::string("drawing ") + d.typeName() + " on '" + (d.sceneObject() ? d.sceneObject()->name() : "") +
                   "' failed: " + e.what());
    }
}
}  // namespace

void RegisterDrawingComponents() {
    ComponentRegistry::Register<Camera>("Engine.Camera");
    ComponentRegistry::Register<ColorRect>("Engine.ColorRect");
    RegisterRenderLoaders();
}

void DrawWorld(DrawContext& ctx) {
    // Shared between calls, so a Draw must not call DrawWorld: that would clear the list being
    // walked.
    static DrawList list;
    list.items.clear();
    list.anyOrdered = false;
    ctx.SetCamera(Camera::main());
    for (size_t i = 0; i < Scenes::loadedCount(); ++i) CollectScene(Scenes::GetLoadedAt(i), list);
    // Gathered last, so at equal order the kept scene paints over the loaded ones.
    CollectScene(Scenes::kept(), list);
    // std::sort, unlike a stable sort, needs no buffer; the sequence keeps it stable.
    if (list.anyOrdered)
        std::sort(list.items.begin(), list.items.end(), [](const DrawItem& a, const DrawItem& b) {
            // Orders 0, 5, 0 are drawn as the first, third and second item.
            return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
        });
    for (const DrawItem& item : list.items) DrawOne(*item.drawable, ctx);
}

}  // namespace Engine

namespace Engine {

namespace {
struct OverlayPass {
    int id;
    std::function<void(DrawContext&)> draw;
};
std::vector<OverlayPass>& OverlayPasses() {
    static std::vector<OverlayPass> passes;
    return passes;
}
}  // namespace

// Ids start at 1 and are not reused after removal. Passes run in the order they were added.
int AddOverlayPass(std::function<void(DrawContext&)> pass) {
    static int nextId = 1;
    OverlayPasses().push_back({nextId, std::move(pass)});
    return nextId++;
}

void RemoveOverlayPass(int id) {
    std::erase_if(OverlayPasses(), [id](const OverlayPass& p) { return p.id == id; });
}

// A pass must not add or remove passes while it runs, since that would invalidate this loop. Empty
// functions are skipped because calling one throws.
void DrawOverlayPasses(DrawContext& context) {
    for (auto& pass : OverlayPasses())
        if (pass.draw) pass.draw(context);
}

}  // namespace Engine
