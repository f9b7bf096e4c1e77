/*
 * Binds the beat lengths, in seconds; every mode but Horror uses the normal one.
 */
#include "game/FactoryConfig.h"

namespace Game {

void FactoryConfig::BindFields(Engine::FieldVisitor& v) {
    ScriptableObjectSingleton::BindFields(v);
    v.Field("_timeBeatNormal", _timeBeatNormal);
    v.Field("_timeBeatHorror", _timeBeatHorror);
}

}  // namespace Game
