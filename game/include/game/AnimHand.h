#pragma once

#include "engine/ComponentRegistry.h"
#include "framework/core/MonoCached.h"
#include "tween/Handle.h"

// A pointer hand that bobs: its transform's first child moves up by half a
// unit and back, half a second each way, without end.
class AnimHand : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(AnimHand)

public:
    static constexpr float BOB_HEIGHT = 0.5f;
    static constexpr float BOB_SECONDS = 0.5f;

protected:
    void OnFirstFrame() override;
    void OnDestroying() override;

private:
    Tween::Handle _bob;
};
