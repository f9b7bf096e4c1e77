#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "framework/core/ScriptableObjectSingleton.h"

namespace Game {

// The beat lengths, authored as the built-in resource
// "SingletonScriptableObjects/Game.FactoryConfig". Read through instance(),
// which is nullptr while the resource is missing.
class FactoryConfig : public Korvel::Framework::ScriptableObjectSingleton<FactoryConfig> {
    ENGINE_SETTINGS_ASSET(Game.FactoryConfig)

    // Seconds per beat in Normal and Vesko mode.
    float timeBeatNormal() const { return _timeBeatNormal; }
    // Seconds per beat in Horror mode.
    float timeBeatHorror() const { return _timeBeatHorror; }

    void BindFields(Engine::FieldVisitor& v) override;

private:
    float _timeBeatNormal = 0;
    float _timeBeatHorror = 0;
};

}  // namespace Game
