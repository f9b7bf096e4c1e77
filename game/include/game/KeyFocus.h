#pragma once

#include <cstddef>
#include <vector>

#include "engine/ui/RectTransform.h"

// What the keyboard's two screens share: the focus ring drawn round a
// control, the rule that a key reaches only what a tap would, and moving the
// focus over a grid of controls.
namespace KeyFocus {

// Puts `ring` (a rectangle centred on its pivot) round `target`, `margin`
// units of the ring's own space outside it on every side.
void PlaceRing(Engine::RectTransform& ring, const Engine::RectTransform& target, float margin);

// Whether something lies over `target`'s centre that a tap there would hit
// instead (a popup, the settings or pause screen, the first-start question,
// a full-screen ad).
bool Covered(const Engine::RectTransform& target);

enum class Move { Left, Right, Up, Down };

// The control the focus goes to from `from` among `targets` (nullptr entries
// are skipped). Left and right step through the list's order; up and down go
// to the nearest control in the next row above or below by centre. Where
// there is none, the focus stays.
size_t Step(const std::vector<const Engine::RectTransform*>& targets, size_t from, Move move);

}  // namespace KeyFocus
