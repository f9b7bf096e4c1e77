#pragma once

#include "engine/ComponentRegistry.h"
#include "game/shell/SettingsToggle.h"

namespace Game {

// The settings screens' three switches. Each one's state is a setting of
// DataSettings, so a switch shows the stored setting when it is created; a
// volume above 0 reads as on and the switch writes 1 or 0.

// Music on/off; a click also sets the music source's volume to the setting,
// so music that played at the stage's half volume comes back at full.
class SettingsToggleMusic : public SettingsToggle {
    ENGINE_COMPONENT(Game.SettingsToggleMusic)

protected:
    bool _isOn() const override;
    void _SetIsOn(bool on) override;
    void OnToggleClicked() override;
};

// Press sounds on/off; a click also sets the effect source's volume.
class SettingsToggleSound : public SettingsToggle {
    ENGINE_COMPONENT(Game.SettingsToggleSound)

protected:
    bool _isOn() const override;
    void _SetIsOn(bool on) override;
    void OnToggleClicked() override;
};

// Vibration on/off; a click also sets the haptics package's global switch.
class SettingsToggleVibration : public SettingsToggle {
    ENGINE_COMPONENT(Game.SettingsToggleVibration)

protected:
    bool _isOn() const override;
    void _SetIsOn(bool on) override;
    void OnToggleClicked() override;
};

// Sharing anonymous usage data and personalised ads on/off: the player's
// answer to the first-start question, kept by the SDK (not a DataSettings
// setting), so the switch and the question always agree.
class SettingsToggleDataSharing : public SettingsToggle {
    ENGINE_COMPONENT(Game.SettingsToggleDataSharing)

protected:
    bool _isOn() const override;
    void _SetIsOn(bool on) override;
};

}  // namespace Game
