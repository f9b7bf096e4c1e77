/*
 * Binds the three settings and, in OnInit, creates those that are still null: both volumes at 1
 * and vibration on. A setting already present is kept.
 */
#include "game/shell/DataSettings.h"

namespace Game {

using Korvel::Framework::KValue;

void DataSettings::BindFields(Korvel::Framework::ObjectGraphVisitor& v) {
    v.Field("_soundVolume", _soundVolume);
    v.Field("_musicVolume", _musicVolume);
    v.Field("_vibration", _vibration);
}

void DataSettings::OnInit() {
    if (!_soundVolume) _soundVolume = std::make_unique<KValue<float>>(1.0f);
    if (!_musicVolume) _musicVolume = std::make_unique<KValue<float>>(1.0f);
    if (!_vibration) _vibration = std::make_unique<KValue<bool>>(true);
}

}  // namespace Game
