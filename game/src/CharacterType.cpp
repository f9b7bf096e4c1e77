/*
 * Looks up a type's text in the table CharacterConfig binds with.
 */
#include "game/CharacterType.h"

std::string ToString(CharacterType type) { return Engine::NameOf(type, CHARACTER_TYPE_NAMES); }
