#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SettingsAsset.h"
#include "engine/audio/AudioClip.h"

namespace Korvel::Framework {

// Which shared volume value scales a sound.
enum class AudioType { Sound = 0, Music = 1 };

// One playable sound as authored: the clip and how it is played.
// File: {"type": "Korvel.Framework.AudioConfig", "fields": {"_clip": {"asset":
// "audio/click"}, "_type": "Sound", "_is3D": false, "_distance": [1, 10],
// "_volumeScale": 1}}.
class AudioConfig : public Engine::SettingsAsset {
    ENGINE_SETTINGS_ASSET(Korvel.Framework.AudioConfig)

    Engine::Handle<Engine::AudioClip> _clip;
    AudioType _type = AudioType::Sound;
    bool _is3D = false;
    Engine::Vec2 _distance{1, 10};  // x: minimum, y: maximum distance of the linear rolloff
    float _volumeScale = 1;

    Engine::AudioClip* clip() const { return _clip.get(); }
    AudioType type() const { return _type; }
    bool is3D() const { return _is3D; }
    Engine::Vec2 distance() const { return _distance; }
    float volumeScale() const { return _volumeScale; }

    void BindFields(Engine::FieldVisitor& v) override;
};

}  // namespace Korvel::Framework
