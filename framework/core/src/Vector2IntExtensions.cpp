/*
 * Picks a random integer using the vector's x and y as bounds.
 */
#include "framework/core/Vector2IntExtensions.h"

#include "engine/Random.h"

namespace Korvel::Framework {

int Vector2IntExtensions::RandomWithin(Vector2Int v) { return Engine::Random::Range(v.x, v.y); }

}  // namespace Korvel::Framework
