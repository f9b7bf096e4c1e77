/*
 * Binds an audio clip's playback settings to named fields, after those of the base asset, with the
 * sound or music choice mapped through a name table.
 */
#include "framework/ui/AudioConfig.h"

#include "engine/FieldVisitor.h"

namespace Korvel::Framework {

namespace {
constexpr Engine::EnumName<AudioType> TYPE_NAMES[] = {{"Sound", AudioType::Sound}, {"Music", AudioType::Music}};
}

void AudioConfig::BindFields(Engine::FieldVisitor& v) {
    SettingsAsset::BindFields(v);
    v.Field("_clip", _clip);
    v.Field("_type", _type, TYPE_NAMES);
    v.Field("_is3D", _is3D);
    v.Field("_distance", _distance);
    v.Field("_volumeScale", _volumeScale);
}

}  // namespace Korvel::Framework
