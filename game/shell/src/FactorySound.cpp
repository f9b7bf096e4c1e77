/*
 * Binds the sound asset's music and effect clips by field name, after the fields of its singleton
 * base.
 */
#include "game/shell/FactorySound.h"

namespace Game {

void FactorySound::BindFields(Engine::FieldVisitor& v) {
    ScriptableObjectSingleton::BindFields(v);
    v.Field("bgmHome", bgmHome);
    v.Field("bgmStage", bgmStage);
    v.Field("sfxWin", sfxWin);
    v.Field("sfxLose", sfxLose);
    v.Field("sfxClick", sfxClick);
    v.Field("sfxBomb", sfxBomb);
    v.Field("sfxDropChest", sfxDropChest);
}

}  // namespace Game
