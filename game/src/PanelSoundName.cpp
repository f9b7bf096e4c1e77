/*
 * Keeps a text showing the sound name of the character that the GroupButton on the same object
 * refers to, by polling every frame.
 */
#include "game/PanelSoundName.h"

#include "engine/SceneObject.h"
#include "game/Character.h"
#include "game/CharacterConfig.h"
#include "game/GroupButton.h"

void PanelSoundName::OnFrame() {
    const GroupButton* panel = sceneObject()->GetComponent<GroupButton>();
    const Character* character = panel ? panel->character().get() : nullptr;
    const CharacterConfig* config = character ? character->config() : nullptr;
    // Configs are compared by address, so the text is rewritten only on a change; a missing panel,
    // character or config counts as null and clears it.
    if (config == _shown) return;
    _shown = config;
    if (Engine::RichText* text = _txtName.get()) text->SetText(config ? SoundName(*config) : std::string());
}

void PanelSoundName::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_txtName", _txtName);
}
