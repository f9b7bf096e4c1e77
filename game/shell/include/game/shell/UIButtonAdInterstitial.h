#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "framework/core/UIButtonBase.h"
#include "game/shell/AdPlacements.h"

namespace Game {

// A button that asks for an interstitial on click, placed by its authored
// placement's name in small letters ("home_button_horror").
class UIButtonAdInterstitial : public Korvel::Framework::UIButtonBase {
    ENGINE_COMPONENT(Game.UIButtonAdInterstitial)

public:
    InterstitialPlacement placement() const { return _placement; }
    void SetPlacement(InterstitialPlacement placement) { _placement = placement; }

    // The text a placement is sent as.
    static std::string PlacementText(InterstitialPlacement placement);

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void Button_OnClick() override;

private:
    InterstitialPlacement _placement = InterstitialPlacement::Unset;
};

}  // namespace Game
