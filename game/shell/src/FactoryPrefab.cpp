/*
 * Makes effect copies for the popup layer and binds the templates they can be made from. CreateFX
 * copies a template, hangs the copy under the first active popup root and then places it. With no
 * popup root it still returns a placed copy, with a warning in the log.
 */
#include "game/shell/FactoryPrefab.h"

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "framework/core/UIPopupRootSetter.h"

namespace Game {

Engine::SceneObject* FactoryPrefab::CreateFX(const Engine::ObjectTemplate* fx, Engine::Vec3 pos) {
    // A null template gives nullptr, so a caller has to check the result before using it.
    if (!fx) return nullptr;
    Engine::SceneObject* copy = Engine::Instantiate(fx);
    if (auto* setter = Engine::FindFirstActive<Korvel::Framework::UIPopupRootSetter>())
        copy->SetParent(setter->sceneObject());
    else
        Engine::Log::Warning("CreateFX: no popup layer in the scene; the effect stays at the scene root");
    // Set last, so that the change of parent cannot move the copy away from `pos`.
    copy->transform()->SetPosition(pos);
    return copy;
}

void FactoryPrefab::BindFields(Engine::FieldVisitor& v) {
    ScriptableObjectSingleton::BindFields(v);
    v.Field("_uiNotificationText", _uiNotificationText);
    v.Field("_debugPopup", _debugPopup);
    v.Field("_fxBombAOE", _fxBombAOE);
    v.Field("_fxFire", _fxFire);
    v.Field("_fxIce", _fxIce);
    v.Field("_fxStun", _fxStun);
    v.Field("_fxCastleTakeDamage", _fxCastleTakeDamage);
    v.Field("_fxCastleDestroy", _fxCastleDestroy);
    v.Field("_fxUIUpgradeUnit", _fxUIUpgradeUnit);
    v.Field("_fxUpgradeSI", _fxUpgradeSI);
    v.Field("_fxCoin", _fxCoin);
    v.Field("_fxUITest", _fxUITest);
}

}  // namespace Game
