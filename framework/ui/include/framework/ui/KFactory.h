#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/ObjectTemplate.h"
#include "framework/core/ScriptableObjectSingleton.h"

namespace Korvel::Framework {

// The framework's settings asset, at
// resources/SingletonScriptableObjects/Korvel.Framework.KFactory.json:
// the scene transition's template and the lengths of its three phases.
// Without the asset every accessor answers its default (no template).
class KFactory : public ScriptableObjectSingleton<KFactory> {
    ENGINE_SETTINGS_ASSET(Korvel.Framework.KFactory)

    float _sceneTransitionFadeInDuration = 0.2f;
    float _sceneTransitionLoadDuration = 0.1f;
    float _sceneTransitionFadeOutDuration = 0.2f;
    Engine::Handle<Engine::ObjectTemplate> _sceneTransitionPrefab;

    static float sceneTransitionFadeInDuration();
    static float sceneTransitionLoadDuration();
    static float sceneTransitionFadeOutDuration();
    static Engine::ObjectTemplate* sceneTransitionPrefab();

    // Durations below 0 or not numbers are refused with an error naming the field.
    void BindFields(Engine::FieldVisitor& v) override;
};

}  // namespace Korvel::Framework
