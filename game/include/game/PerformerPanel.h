#pragma once

#include "framework/core/MonoCached.h"

class Character;

// What a performer tells its control panel: show yourself for me (or hide),
// and redraw the sound and headphone icons after my mute or solo changed. The
// panel (GroupButton) reads those flags from the performer, which keeps them.
class PerformerPanel : public Korvel::Framework::MonoCached {
public:
    // Shows or hides the panel and remembers `character` (none when hiding).
    virtual void Show(bool show, Character* character) = 0;
    virtual void SetUISound() = 0;
    virtual void SetUIHeadphone() = 0;
};
