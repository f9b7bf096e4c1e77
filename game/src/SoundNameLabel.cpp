/*
 * Shows one shared name label above whichever rectangle asks for it. Show records the caller as
 * owner and Hide obeys only that owner, while `s_current` points to the label that was enabled
 * last.
 */
#include "game/SoundNameLabel.h"

#include "engine/SceneObject.h"

void SoundNameLabel::Show(const Engine::RectTransform& above, const std::string& name, const void* owner) {
    Engine::Transform* root = _root.get();
    if (!root) return;
    _owner = owner;
    if (Engine::RichText* text = _txtName.get(); text && text->text() != name) text->SetText(name);
    Engine::Vec3 corners[4];
    above.WorldCorners(corners);
    // Between the top corners, lifted by the gap in this canvas's units.
    const float scale = root->lossyScale().y;
    // Corners 1 and 2 are the top ones: with x at 100 and 180 the label is centred on 140.
    root->SetPosition({(corners[1].x + corners[2].x) / 2, corners[1].y + GAP * scale, corners[1].z});
    root->sceneObject()->SetActive(true);
}

void SoundNameLabel::Hide(const void* owner) {
    // A late Hide from an earlier owner must not remove the name that a newer owner has put up.
    if (owner != _owner) return;
    _owner = nullptr;
    if (Engine::Transform* root = _root.get()) root->sceneObject()->SetActive(false);
}

bool SoundNameLabel::isShown() const {
    const Engine::Transform* root = _root.get();
    return root && root->sceneObject()->activeSelf();
}

void SoundNameLabel::OnEnabled() {
    s_current = this;
}

void SoundNameLabel::OnDisabled() {
    // Passing the current owner makes the ownership test succeed whoever holds the label.
    Hide(_owner);
    if (s_current.get() == this) s_current.Reset();
}

void SoundNameLabel::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_root", _root);
    v.Field("_txtName", _txtName);
}
