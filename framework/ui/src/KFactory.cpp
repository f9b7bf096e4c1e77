/*
 * Keeps the scene transition's durations and cover template as a singleton settings asset. Values
 * are checked as they are bound, and the static getters work with or without an asset.
 */
#include "framework/ui/KFactory.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/FieldVisitor.h"

namespace Korvel::Framework {

namespace {
void CheckDuration(const char* name, float seconds) {
    // The negated comparison also catches NaN, for which every ordering test is false; isfinite
    // then rules out infinity.
    if (!(seconds >= 0) || !std::isfinite(seconds))
        throw std::invalid_argument(std::string("fields.") + name + ": expected seconds >= 0, got " +
                                    std::to_string(seconds));
}
}  // namespace

void KFactory::BindFields(Engine::FieldVisitor& v) {
    ScriptableObjectSingleton<KFactory>::BindFields(v);
    v.Field("_sceneTransitionFadeInDuration", _sceneTransitionFadeInDuration);
    v.Field("_sceneTransitionLoadDuration", _sceneTransitionLoadDuration);
    v.Field("_sceneTransitionFadeOutDuration", _sceneTransitionFadeOutDuration);
    v.Field("_sceneTransitionPrefab", _sceneTransitionPrefab);
    // Checked after binding, so the loaded values are tested. A load duration of -1 throws with
    // "expected seconds >= 0, got -1.000000".
    CheckDuration("_sceneTransitionFadeInDuration", _sceneTransitionFadeInDuration);
    CheckDuration("_sceneTransitionLoadDuration", _sceneTransitionLoadDuration);
    CheckDuration("_sceneTransitionFadeOutDuration", _sceneTransitionFadeOutDuration);
}

float KFactory::sceneTransitionFadeInDuration() {
    const KFactory* f = instance();
    // With no asset, a temporary object supplies the class's default value.
    return f ? f->_sceneTransitionFadeInDuration : KFactory()._sceneTransitionFadeInDuration;
}
float KFactory::sceneTransitionLoadDuration() {
    const KFactory* f = instance();
    return f ? f->_sceneTransitionLoadDuration : KFactory()._sceneTransitionLoadDuration;
}
float KFactory::sceneTransitionFadeOutDuration() {
    const KFactory* f = instance();
    return f ? f->_sceneTransitionFadeOutDuration : KFactory()._sceneTransitionFadeOutDuration;
}
// Null when no asset or template is set; SceneLoaderHelper then changes scene without a cover.
Engine::ObjectTemplate* KFactory::sceneTransitionPrefab() {
    const KFactory* f = instance();
    return f ? f->_sceneTransitionPrefab.get() : nullptr;
}

}  // namespace Korvel::Framework
