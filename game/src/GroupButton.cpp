/*
 * Runs the small button panel of one performer: mute, solo by headphone, and close. The performer
 * comes either from the panel's parents on the first frame or from Show, and the click handlers do
 * nothing without one. Clicks change the performer's own flags, and the icons are repainted from
 * those flags, so the panel holds no copy of the mute or solo state.
 */
#include "game/GroupButton.h"

#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "framework/core/StaticBus.h"
#include "game/Character.h"
#include "game/GameManager.h"

using Korvel::Framework::StaticBus;

namespace {
// A button's icon: the image on its first child.
Engine::Image* IconOf(const Engine::Handle<Engine::Button>& button) {
    Engine::Button* b = button.get();
    if (!b || b->sceneObject()->childCount() == 0) return nullptr;
    return b->sceneObject()->GetChild(0)->GetComponent<Engine::Image>();
}
}  // namespace

void GroupButton::OnCreated() {
    _onShowGroupButton = StaticBus<EventShowGroupButton>::Listen(this, &GroupButton::StaticBus_GroupButton);
}

void GroupButton::OnFirstFrame() {
    // Authored inside its performer; a panel already moved out by an early Show
    // has been told its performer there.
    if (!_character) _character = sceneObject()->GetComponentInParent<Character>();
    // An unassigned button just goes without its handler; the others still work.
    if (_soundBtn) _soundClick = _soundBtn->onClick.Listen(this, &GroupButton::BtnSound_Onclick);
    if (_headphoneBtn) _headphoneClick = _headphoneBtn->onClick.Listen(this, &GroupButton::BtnHeadphone_Onclick);
    if (_closeBtn) _closeClick = _closeBtn->onClick.Listen(this, &GroupButton::BtnClose_Onclick);
}

// Repainting by polling means a flag changed from outside this panel reaches the icons without an
// event.
void GroupButton::OnFrame() {
    if (_character) SetUISound();
    SetUIHeadphone();
}

void GroupButton::Show(bool show, Character* character) {
    if (_root) _root->sceneObject()->SetActive(show);
    // Hiding drops the performer, so a later click handler finds none and returns early.
    _character = show ? character : nullptr;
    // The shared container keeps every panel above every performer.
    GameManager* conductor = GameManager::instance();
    // With no manager or no container the panel stays under its present parent.
    if (Engine::Transform* container = conductor ? conductor->uiGroupButton.get() : nullptr)
        transform()->SetParent(container, true);
}

void GroupButton::SetUISound() {
    Engine::Image* icon = IconOf(_soundBtn);
    if (!icon) return;
    const Character* character = _character.get();
    // The && binds tighter than ?:, so a missing performer gives white, just like an unmuted one.
    icon->color = character && character->isMute() ? _colorHighlightSound : Engine::Color::White();
}

void GroupButton::SetUIHeadphone() {
    if (Engine::Image* icon = IconOf(_headphoneBtn))
        icon->color = isHeadphone() ? _colorHighlightHeadphone : Engine::Color::White();
}

bool GroupButton::isHeadphone() const {
    const Character* character = _character.get();
    return character && character->isHeadphone();
}

void GroupButton::SetIsHeadphone(bool isHeadphone) {
    if (Character* character = _character.get()) character->SetIsHeadphone(isHeadphone);
}

void GroupButton::BtnSound_Onclick() {
    Character* character = _character.get();
    if (!character) return;
    character->SetIsMute(!character->isMute());
    SetUISound();
    if (character->isMute()) {
        // Muting the soloed performer ends its solo.
        character->SetIsHeadphone(false);
        SetUIHeadphone();
    }
    // Reported last, once both the mute flag and the solo flag are settled.
    character->OnMute(character->isMute());
}

void GroupButton::BtnHeadphone_Onclick() {
    Character* character = _character.get();
    if (!character) return;
    character->SetIsHeadphone(!character->isHeadphone());
    // The flag was flipped above, so turning a solo on passes true here and turning it off passes
    // false.
    if (GameManager* conductor = GameManager::instance()) conductor->MuteAll(character->isHeadphone(), character);
    // Follows MuteAll, so the last word to this performer is "not muted" whether the solo began or
    // ended.
    character->OnMute(false);
}

void GroupButton::BtnClose_Onclick() {
    Character* character = _character.get();
    if (!character) return;
    if (_root) _root->sceneObject()->SetActive(false);
    EventCheckSelectUI event(character->config(), false);
    // The event lives on this stack frame, so listeners must not keep the pointer. It is posted
    // before OnUnequip, with the config read beforehand.
    StaticBus<EventCheckSelectUI>::Post(&event);
    character->OnUnequip();
}

void GroupButton::StaticBus_GroupButton(EventShowGroupButton*) {}

void GroupButton::BindFields(Engine::FieldVisitor& v) {
    PerformerPanel::BindFields(v);
    v.Field("_root", _root);
    v.Field("_soundBtn", _soundBtn);
    v.Field("_headphoneBtn", _headphoneBtn);
    v.Field("_closeBtn", _closeBtn);
    v.Field("_colorHighlightSound", _colorHighlightSound);
    v.Field("_colorHighlightHeadphone", _colorHighlightHeadphone);
}
