/*
 * Plays the shared click sound when the pointer goes down, and stays silent without a sound list
 * or player.
 */
#include "game/shell/UIButtonSfx.h"

#include "game/shell/FactorySound.h"
#include "game/shell/SoundManager.h"

namespace Game {

void UIButtonSfx::OnPointerDown(const Engine::PointerEventData&) {
    const FactorySound* sounds = FactorySound::instance();
    SoundManager* player = SoundManager::instance();
    if (sounds && player) player->PlaySFX(sounds->sfxClick.get());
}

}  // namespace Game
