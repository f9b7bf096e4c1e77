#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ObjectTemplate.h"
#include "engine/SceneObject.h"
#include "framework/core/ScriptableObjectSingleton.h"

namespace Game {

// The shell's object templates, authored as the built-in resource
// "SingletonScriptableObjects/Game.FactoryPrefab". The game uses only the
// toast; the effect slots stay empty until something shows an effect.
class FactoryPrefab : public Korvel::Framework::ScriptableObjectSingleton<FactoryPrefab> {
    ENGINE_SETTINGS_ASSET(Game.FactoryPrefab)

public:
    using Template = Engine::Handle<Engine::ObjectTemplate>;

    // Each nullptr while the asset or the template is missing.
    static Engine::ObjectTemplate* uiNotificationText() { return Get(&FactoryPrefab::_uiNotificationText); }
    static Engine::ObjectTemplate* debugPopup() { return Get(&FactoryPrefab::_debugPopup); }
    static Engine::ObjectTemplate* fxBombAOE() { return Get(&FactoryPrefab::_fxBombAOE); }
    static Engine::ObjectTemplate* fxFire() { return Get(&FactoryPrefab::_fxFire); }
    static Engine::ObjectTemplate* fxIce() { return Get(&FactoryPrefab::_fxIce); }
    static Engine::ObjectTemplate* fxStun() { return Get(&FactoryPrefab::_fxStun); }
    static Engine::ObjectTemplate* fxCastleTakeDamage() { return Get(&FactoryPrefab::_fxCastleTakeDamage); }
    static Engine::ObjectTemplate* fxCastleDestroy() { return Get(&FactoryPrefab::_fxCastleDestroy); }
    static Engine::ObjectTemplate* fxUIUpgradeUnit() { return Get(&FactoryPrefab::_fxUIUpgradeUnit); }
    static Engine::ObjectTemplate* fxUpgradeSI() { return Get(&FactoryPrefab::_fxUpgradeSI); }
    static Engine::ObjectTemplate* fxCoin() { return Get(&FactoryPrefab::_fxCoin); }
    static Engine::ObjectTemplate* fxUITest() { return Get(&FactoryPrefab::_fxUITest); }

    // A copy of `fx` under the scene's popup layer, at world position `pos`;
    // nothing for a missing template. The copy, or nullptr.
    static Engine::SceneObject* CreateFX(const Engine::ObjectTemplate* fx, Engine::Vec3 pos);

    void BindFields(Engine::FieldVisitor& v) override;

private:
    static Engine::ObjectTemplate* Get(Template FactoryPrefab::*field) {
        FactoryPrefab* asset = instance();
        return asset ? (asset->*field).get() : nullptr;
    }

    Template _uiNotificationText;
    Template _debugPopup;
    Template _fxBombAOE;
    Template _fxFire;
    Template _fxIce;
    Template _fxStun;
    Template _fxCastleTakeDamage;
    Template _fxCastleDestroy;
    Template _fxUIUpgradeUnit;
    Template _fxUpgradeSI;
    Template _fxCoin;
    Template _fxUITest;
};

}  // namespace Game
