/*
 * Binds a character type, through its name table, with its two colours.
 */
#include "game/UICharacterConfig.h"

void UICharacterConfig::BindFields(Engine::FieldVisitor& v) {
    v.Field("characterType", characterType, CHARACTER_TYPE_NAMES);
    v.Field("colorNormal", colorNormal);
    v.Field("colorDark", colorDark);
}
