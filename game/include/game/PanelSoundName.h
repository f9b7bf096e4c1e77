#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/ui/RichText.h"
#include "framework/core/MonoCached.h"

struct CharacterConfig;

// Beside a performer's GroupButton: `_txtName` names the sound its
// performer holds, so a sound on stage is known by name, not only by colour.
class PanelSoundName : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(PanelSoundName)

public:
    Engine::RichText* txtName() const { return _txtName.get(); }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnFrame() override;

private:
    Engine::Handle<Engine::RichText> _txtName;
    // What the text shows now; text is set only when this changes.
    const CharacterConfig* _shown = nullptr;
};
