/*
 * Covers a change of scene with the graphic `_loading`: LoadingScene fades it in, runs the
 * caller's callback once it is fully opaque, then FadeOut fades it away and disables it.
 */
#include "game/Loading.h"

#include <utility>

#include "engine/ui/UiGraphic.h"
#include "tween/Ease.h"
#include "tween/UiTweens.h"

void Loading::LoadingScene(std::function<void()> callBack1) {
    if (!_loading) {
        // With no graphic to fade, the callback still runs, at once and without a cover.
        if (callBack1) callBack1();
        return;
    }
    _loading->SetEnabled(true);
    _loading->color.a = 0;
    Tween::Fade(Engine::Handle<Engine::UiGraphic>(_loading), 1, FADE_IN_SECONDS)
        .SetEasing(Tween::DEFAULT_EASE)
        .StopWith(this)
        .WhenCompleted([this, callBack = std::move(callBack1)] {
            try {
                if (callBack) callBack();
            } catch (...) {
                // Uncovering starts before the rethrow, so a failing callback does not leave the
                // screen covered.
                FadeOut();
                throw;
            }
            FadeOut();
        });
}

void Loading::FadeOut() {
    if (!_loading) return;
    Tween::Fade(Engine::Handle<Engine::UiGraphic>(_loading), 0, FADE_OUT_SECONDS)
        .SetEasing(Tween::DEFAULT_EASE)
        .StopWith(this)
        .WhenCompleted([this] {
            if (_loading) _loading->SetEnabled(false);
        });
}

void Loading::BindFields(Engine::FieldVisitor& v) { v.Field("_loading", _loading); }
