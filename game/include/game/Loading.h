#pragma once

#include <functional>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "framework/core/MonoSingleton.h"

// A full-screen cover that fades in, lets a callback run behind it, and fades
// out again, on the game clock with the tween package's default ease.
class Loading : public Korvel::Framework::MonoSingleton<Loading> {
    ENGINE_COMPONENT(Loading)

public:
    static constexpr float FADE_IN_SECONDS = 0.5f;
    static constexpr float FADE_OUT_SECONDS = 1;

    // Shows the cover at alpha 0, fades it in, calls `callBack1`, fades it out
    // and hides it. Without an authored cover the callback runs at once. A
    // callback that throws still gets the cover faded out; the exception then
    // goes on to the tween package, which logs it.
    void LoadingScene(std::function<void()> callBack1);

    void BindFields(Engine::FieldVisitor& v) override;

private:
    void FadeOut();

    Engine::Handle<Engine::Image> _loading;
};
