#pragma once

#include <array>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/RichText.h"
#include "framework/core/MonoCached.h"
#include "tween/Ease.h"
#include "tween/Sequence.h"

namespace Game {

// A short message over everything: FactoryPrefab's toast template, copied
// once and reused, placed on top of the popup layer for each message. It pops
// in (scale and fade) while rising a little, waits, fades out and hides,
// on real time: 0.4 s + 0.5 s + 0.9 s with the defaults. A message pushed
// while one shows replaces its text and starts the animation again.
//
// The template: a rectangle transform and a canvas group on the root (the
// whole toast's alpha), the content as its first child (rectangle transform;
// it rises and scales), `_txtMain` somewhere inside.
class UINotificationText : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(Game.UINotificationText)

public:
    static constexpr size_t POOL_SIZE = 1;

    // Shows `msg` as a toast. Without a toast template or a popup layer the
    // message goes to the debug log instead.
    static void Push(const std::string& msg);
    // Makes GameHelper's toasts appear as these.
    static void InstallAsToastPusher();

    void Show(const std::string& msg);

    const Tween::Sequence& sequence() const { return _sequence; }
    Engine::RichText* txtMain() const { return _txtMain.get(); }

    // Tests only: forgets the pool.
    static void ResetForTests();

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnDestroying() override;

private:
    void BuildSequence();

    static inline std::array<Engine::Handle<UINotificationText>, POOL_SIZE> _pool{};
    static inline int _poolIndex = 0;

    Engine::Handle<Engine::RichText> _txtMain;
    float _fadeInDuration = 0.35f;
    float _scaleDuration = 0.25f;
    Tween::Ease _scaleEase = Tween::Ease::Linear;
    // Start and end height of the content, as fractions of the toast's height.
    Engine::Vec2 _anchorY{0.7f, 0.75f};
    float _moveDuration = 0.4f;
    Tween::Ease _moveEase = Tween::Ease::Linear;
    float _fadeOutDelay = 0.5f;
    float _fadeOutDuration = 0.9f;
    Tween::Sequence _sequence;
};

}  // namespace Game
