/*
 * Shows an interstitial when clicked, naming the placement by its enum name in lower case.
 */
#include "game/shell/UIButtonAdInterstitial.h"

#include <cctype>

#include "game/shell/GameHelper.h"

namespace Game {

std::string UIButtonAdInterstitial::PlacementText(InterstitialPlacement placement) {
    std::string text = ToString(placement);
    // tolower is undefined for negative values, which a plain char may hold, hence the unsigned
    // char step.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void UIButtonAdInterstitial::Button_OnClick() { GameHelper::ShowInterstitial(PlacementText(_placement)); }

void UIButtonAdInterstitial::BindFields(Engine::FieldVisitor& v) {
    UIButtonBase::BindFields(v);
    v.Field("_placement", _placement, INTERSTITIAL_PLACEMENT_NAMES);
}

}  // namespace Game
