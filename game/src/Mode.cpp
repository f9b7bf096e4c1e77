/*
 * Turns a Mode into text by looking it up in MODE_NAMES.
 */
#include "game/Mode.h"

std::string ToString(Mode mode) { return Engine::NameOf(mode, MODE_NAMES); }
