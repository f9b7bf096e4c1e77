#pragma once

#include "framework/core/IEvent.h"

// Opens the settings and pause screens; posted as nullptr. It lives with the
// shell, whose screens listen for it, and reaches the stage's records through
// game/GameEvents.h.
class EventSettings : public Korvel::Framework::IEvent {};
