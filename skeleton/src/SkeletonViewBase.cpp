/*
 * Keeps one playable instance in step with the skeleton data a view refers to, and advances and
 * draws it. Nearly all access goes through instance(), which rebuilds or drops the instance when
 * the data changed, so callers need no set-up call but must expect null. Each frame OnFrame
 * advances the tracks, while drawing is started by the derived views through DrawSkeleton.
 */
#include "skeleton/SkeletonViewBase.h"

#include <algorithm>
#include <stdexcept>

#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/render/Texture.h"

namespace Skeleton {

template <class Base>
void SkeletonViewBase<Base>::Initialize(bool overwrite) {
    SkeletonData* data = skeleton.get();
    // An instance already built from this data is kept, along with its skin and running tracks;
    // overwrite forces a fresh one.
    if (!overwrite && _instance && data && _instanceData == skeleton && _instanceData) return;
    // The instance goes before the handle to its data, as it points into that data. Without new
    // data both stay empty, so instance() tries again at its next call.
    _instance.reset();
    _instanceData.Reset();
    if (!data) return;
    // Remembered also when it fails, so that the error is logged once and not on every frame.
    _instanceData = skeleton;
    // On invalid_argument _instance stays empty while _instanceData is set, so instance() returns
    // null without another attempt until the data changes or Initialize is called directly.
    try {
        _instance = std::make_unique<SkeletonInstance>(*data, initialSkinName);
    } catch (const std::invalid_argument& e) {
        Engine::Log::Error(Describe() + ": skeleton '" + data->name() + "' cannot be shown: " + e.what());
        return;
    }
    if (_instance->skinName() != initialSkinName)
        Engine::Log::Warning(Describe() + ": skeleton '" + data->name() + "' has no skin '" + initialSkinName +
                             "'; showing '" + _instance->skinName() + "'");
}

template <class Base>
SkeletonInstance* SkeletonViewBase<Base>::instance() {
    // Rebuilt when the data was swapped, dropped when it was unloaded: the
    // instance points into the data and must never outlive it.
    if (!_instanceData || !(_instanceData == skeleton)) Initialize(false);
    return _instance.get();
}

template <class Base>
std::string SkeletonViewBase<Base>::skinName() {
    SkeletonInstance* i = instance();
    return i ? i->skinName() : std::string();
}

template <class Base>
bool SkeletonViewBase<Base>::SetSkin(std::string_view name) {
    SkeletonInstance* i = instance();
    if (!i) return false;
    if (i->SetSkin(name)) return true;
    Engine::Log::Warning(Describe() + ": skeleton '" + i->data().name() + "' has no skin '" + std::string(name) +
                         "'; keeping '" + i->skinName() + "'");
    return false;
}

template <class Base>
const TrackEntry* SkeletonViewBase<Base>::SetAnimation(int track, std::string_view animation, bool loop) {
    SkeletonInstance* i = instance();
    if (!i) return nullptr;
    if (const TrackEntry* entry = i->SetAnimation(track, animation, loop)) return entry;
    // The instance answers null for a bad track and for an unknown animation alike, so the range
    // is tested here to pick the message.
    if (track < 0 || track >= SkeletonInstance::TRACK_COUNT)
        Engine::Log::Warning(Describe() + ": no track " + std::to_string(track) + " (tracks are 0 to " +
                             std::to_string(SkeletonInstance::TRACK_COUNT - 1) + ")");
    else
        Engine::Log::Warning(Describe() + ": skeleton '" + i->data().name() + "' has no animation '" +
                             std::string(animation) + "'");
    return nullptr;
}

template <class Base>
const TrackEntry* SkeletonViewBase<Base>::track(int track) {
    SkeletonInstance* i = instance();
    return i ? i->track(track) : nullptr;
}

template <class Base>
void SkeletonViewBase<Base>::ClearTrack(int track) {
    if (SkeletonInstance* i = instance()) i->ClearTrack(track);
}

template <class Base>
void SkeletonViewBase<Base>::Update(float deltaTime) {
    // A timeScale of 0.5 turns a step of 0.02 s into 0.01 s; 0 holds the pose.
    if (SkeletonInstance* i = instance()) i->Update(deltaTime * timeScale);
}

template <class Base>
void SkeletonViewBase<Base>::AddPicturesShown(std::vector<const Engine::Texture*>& pictures) const {
    // Reads the data directly instead of through instance(), so the pictures are listed even if no
    // instance could be built.
    const SkeletonData* data = skeleton.get();
    if (!data) return;
    for (const AttachmentData& a : data->attachments) {
        const Engine::Sprite* atlas = a.atlas.get();
        const Engine::Texture* texture = atlas ? atlas->texture() : nullptr;
        // The list is added to, not cleared, and a texture shared by several attachments or
        // already listed by the caller appears once.
        if (texture && std::find(pictures.begin(), pictures.end(), texture) == pictures.end()) pictures.push_back(texture);
    }
}

template <class Base>
void SkeletonViewBase<Base>::BindFields(Engine::FieldVisitor& v) {
    Base::BindFields(v);
    v.Field("skeleton", skeleton);
    v.Field("initialSkin", initialSkinName);
    v.Field("color", color);
    v.Field("timeScale", timeScale);
}

template <class Base>
void SkeletonViewBase<Base>::OnCreated() {
    Initialize(false);
}

template <class Base>
void SkeletonViewBase<Base>::OnFrame() {
    Update(Engine::Time::deltaTime());
}

template <class Base>
void SkeletonViewBase<Base>::DrawSkeleton(Engine::DrawContext& context, const Affine2& skeletonToScreen,
                                          Engine::Color extraTint) {
    SkeletonInstance* i = instance();
    if (!i) return;
    // Channels multiply, so a view alpha of 0.5 under a canvas alpha of 0.5 draws at 0.25.
    const Engine::Color tint{color.r * extraTint.r, color.g * extraTint.g, color.b * extraTint.b,
                             color.a * extraTint.a};
    _drawer.Draw(context, *i, skeletonToScreen, tint);
}

template <class Base>
std::string SkeletonViewBase<Base>::Describe() const {
    const Engine::SceneObject* o = this->sceneObject();
    return std::string(this->typeName()) + " on '" + (o ? o->name() : std::string()) + "'";
}

// The member bodies are visible only here, so a view on another base class needs its own line or
// it will not link.
template class SkeletonViewBase<Engine::Drawable>;
template class SkeletonViewBase<Engine::Component>;

}  // namespace Skeleton
