/*
 * Binds the switches to what they control: music, sound effects, vibration and data sharing. Each
 * one reads and writes its stored setting, and the first three then push that setting to the audio
 * source or the haptics. They push the stored value and not a change, so a repeated call does no
 * harm.
 */
#include "game/shell/SettingsToggles.h"

#include "game/shell/DataSettings.h"
#include "game/shell/SoundManager.h"
#include "platform/Haptics.h"
#include "sdk/KorvelSdk.h"

namespace Game {

bool SettingsToggleMusic::_isOn() const { return DataSettings::musicVolume().value() > 0; }
// Volume doubles as the on/off flag. A stored 0.4 reads as on; switching off and on again leaves
// 1.0, not 0.4.
void SettingsToggleMusic::_SetIsOn(bool on) { DataSettings::musicVolume().SetValue(on ? 1.0f : 0.0f); }
void SettingsToggleMusic::OnToggleClicked() {
    // A source that is already playing would otherwise keep its old volume until the next
    // PlayBackgroundMusic.
    if (SoundManager* player = SoundManager::instance())
        if (Engine::AudioSource* source = player->bgMusicSource())
            source->SetVolume(DataSettings::musicVolume().value());
}

bool SettingsToggleSound::_isOn() const { return DataSettings::soundVolume().value() > 0; }
void SettingsToggleSound::_SetIsOn(bool on) { DataSettings::soundVolume().SetValue(on ? 1.0f : 0.0f); }
void SettingsToggleSound::OnToggleClicked() {
    if (SoundManager* player = SoundManager::instance())
        if (Engine::AudioSource* source = player->sfxSource()) source->SetVolume(DataSettings::soundVolume().value());
}

bool SettingsToggleVibration::_isOn() const { return DataSettings::vibration().value(); }
void SettingsToggleVibration::_SetIsOn(bool on) { DataSettings::vibration().SetValue(on); }
void SettingsToggleVibration::OnToggleClicked() {
    Platform::Haptics::instance().SetHapticsActive(DataSettings::vibration().value());
}

// Undecided reads as off: the question has not been answered yes.
bool SettingsToggleDataSharing::_isOn() const {
    return Korvel::KorvelSdk::dataSharing() == Korvel::SharingChoice::Allowed;
}
void SettingsToggleDataSharing::_SetIsOn(bool on) { Korvel::KorvelSdk::SetDataSharing(on); }

}  // namespace Game
