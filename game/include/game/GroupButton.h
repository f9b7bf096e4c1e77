#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Subscription.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "game/GameEvents.h"
#include "game/PerformerPanel.h"

class Character;

// A performer's small panel: sound (mute), headphone (solo) and close. Shown
// while its performer holds a sound. Mute and solo are the performer's flags,
// read through it; solo is carried out by the conductor muting everyone else.
class GroupButton : public PerformerPanel {
    ENGINE_COMPONENT(GroupButton)

public:
    // Shows or hides the panel, remembers `character` (none when hiding) and
    // moves the panel under the conductor's panel container.
    void Show(bool show, Character* character) override;
    void SetUISound() override;
    void SetUIHeadphone() override;
    void BtnSound_Onclick();
    void BtnHeadphone_Onclick();
    void BtnClose_Onclick();
    void StaticBus_GroupButton(EventShowGroupButton* e);

    // Solo of the performer the panel is shown for; false while hidden.
    bool isHeadphone() const;
    void SetIsHeadphone(bool isHeadphone);
    Engine::Handle<Character> character() const { return _character; }
    // The panel's three buttons (the keyboard presses them as a tap would).
    Engine::Button* soundButton() const { return _soundBtn.get(); }
    Engine::Button* headphoneButton() const { return _headphoneBtn.get(); }
    Engine::Button* closeButton() const { return _closeBtn.get(); }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    // Authored with the scene.
    Engine::Handle<Engine::Transform> _root;
    Engine::Handle<Engine::Button> _soundBtn, _headphoneBtn, _closeBtn;
    Engine::Color _colorHighlightSound = Engine::Color::White();
    Engine::Color _colorHighlightHeadphone = Engine::Color::White();

    Engine::Handle<Character> _character;
    Engine::Subscription _onShowGroupButton;
    // The buttons may outlive the panel; these end with it.
    Engine::Subscription _soundClick, _headphoneClick, _closeClick;
};
