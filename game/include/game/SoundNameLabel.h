#pragma once

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "framework/core/MonoCached.h"

// The one small label on the stage that names a tray button's sound. It sits
// just above the button it names; one owner at a time, and only that owner
// hides it. `_root` is the visible part (its pivot at its bottom edge), shown
// and hidden, with `_txtName` in it.
class SoundNameLabel : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(SoundNameLabel)

public:
    // Canvas units between the named button's top edge and the label.
    static constexpr float GAP = 8;

    // The enabled label of the stage, or nullptr.
    static SoundNameLabel* Current() { return s_current.get(); }

    void Show(const Engine::RectTransform& above, const std::string& name, const void* owner);
    void Hide(const void* owner);
    bool isShown() const;
    const void* owner() const { return _owner; }
    Engine::RichText* txtName() const { return _txtName.get(); }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static inline Engine::Handle<SoundNameLabel> s_current;

    Engine::Handle<Engine::Transform> _root;
    Engine::Handle<Engine::RichText> _txtName;
    const void* _owner = nullptr;
};
