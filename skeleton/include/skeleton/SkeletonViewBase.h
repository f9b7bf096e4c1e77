#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Drawing.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "skeleton/Affine2.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonDrawer.h"
#include "skeleton/SkeletonInstance.h"

namespace Engine {
class FieldVisitor;
}

namespace Skeleton {

// What the world view and the UI view share: authored data and skin, a live
// skeleton instance, the tint, and animation that advances with game time.
// `Base` is the engine component class the view is (a world drawable, or a
// plain component that the UI canvas draws).
//
// Authored fields: "skeleton" ({"asset": "skeletons/performer"}),
// "initialSkin" (name; default "default"), "color" (the tint), "timeScale".
template <class Base>
class SkeletonViewBase : public Base {
public:
    Engine::Handle<SkeletonData> skeleton;
    // The skin a new instance starts in (Initialize); SetSkin leaves it be.
    std::string initialSkinName = SkeletonData::DEFAULT_SKIN;
    // Multiplies every slot's colour, alpha included.
    Engine::Color color = Engine::Color::White();
    // Multiplies the game time that animations advance by.
    float timeScale = 1;

    // Makes a new skeleton instance from `skeleton` in `initialSkinName` (an
    // unknown name logs a warning and starts in "default"), in its authored
    // pose with no animation on any track. Without `overwrite` an instance
    // already made from the same data is kept. Entries from SetAnimation die
    // with the instance they came from. Without data there is no instance.
    void Initialize(bool overwrite);
    // The live instance (made on first use), or nullptr without data.
    SkeletonInstance* instance();

    // The current skin's name; empty without data.
    std::string skinName();
    // Re-resolves every slot's attachment. An unknown name keeps the current
    // skin and logs a warning; false then, and without data.
    bool SetSkin(std::string_view name);
    // Starts an animation from its beginning on a track (the game uses track
    // 0), looping or holding its last pose once done. An unknown animation or
    // track logs a warning and gives nullptr; the entry lives until the track is
    // set again or the view re-initialised.
    const TrackEntry* SetAnimation(int track, std::string_view animation, bool loop);
    // The animation playing on a track, or nullptr.
    const TrackEntry* track(int track);
    void ClearTrack(int track);

    // Advances the animations by `deltaTime` seconds times timeScale; every
    // frame does this with the frame's game time (Time::deltaTime).
    void Update(float deltaTime);

    void BindFields(Engine::FieldVisitor& v) override;
    // Every atlas the skeleton's attachments come from.
    void AddPicturesShown(std::vector<const Engine::Texture*>& pictures) const override;

protected:
    SkeletonViewBase() : Base(true) {}

    void OnCreated() override;
    void OnFrame() override;

    // Draws the instance's slots; `extraTint` multiplies the view's tint.
    void DrawSkeleton(Engine::DrawContext& context, const Affine2& skeletonToScreen,
                      Engine::Color extraTint = Engine::Color::White());
    // "skeleton view on 'Body'", for messages.
    std::string Describe() const;

private:
    std::unique_ptr<SkeletonInstance> _instance;
    Engine::Handle<SkeletonData> _instanceData;
    SkeletonDrawer _drawer;
};

extern template class SkeletonViewBase<Engine::Drawable>;
extern template class SkeletonViewBase<Engine::Component>;

}  // namespace Skeleton
