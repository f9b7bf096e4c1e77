/*
 * Binds the record of one performer sound and gives that sound a name.
 */
#include "game/CharacterConfig.h"

void CharacterConfig::BindFields(Engine::FieldVisitor& v) {
    v.Field("characterType", characterType, CHARACTER_TYPE_NAMES);
    v.Field("name", name);
    v.Field("icon", icon);
    v.Field("animIdle", animIdle);
    v.Field("animDance", animDance);
    v.Field("skin", skin);
    // Seconds from the beat to the start of the clip.
    v.Field("timeDelay", timeDelay);
    v.Field("clips", clips);
}

// An empty name falls back to the type's.
std::string SoundName(const CharacterConfig& config) {
    return config.name.empty() ? ToString(config.characterType) : config.name;
}
