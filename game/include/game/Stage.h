#pragma once

#include <vector>

#include "engine/Object.h"
#include "game/Mode.h"

class Character;

// What a performer asks of the stage it stands on: the mode being played, its
// fellow performers and who is soloed; and what it tells it: that its sound
// changed. The conductor answers; a performer
// reaches it through Stage::current() and so needs nothing of the conductor's
// own type, which drives the performers in turn.
class Stage {
public:
    virtual Mode mode() const = 0;
    // Every performer of the stage, in stage order.
    virtual const std::vector<Engine::Handle<Character>>& characters() const = 0;
    // Mutes or unmutes every performer holding a sound; ends the solo of
    // every performer but `character`.
    virtual void MuteAll(bool isMute, Character* character) = 0;
    virtual bool IsHeadPhone() const = 0;
    // The first performer, in stage order, that is soloed; none when nobody is.
    virtual Character* IsCharacterHeadPhone() const = 0;
    // A performer took, lost or muted its sound on the current moment's sample.
    virtual void NoteSoundChange() = 0;

    // The stage of the loaded game scene, or none while no conductor lives.
    static Stage* current();

protected:
    ~Stage() = default;
    // The conductor's creation and destruction hooks. `self` is the engine
    // object behind `stage`, so a stage that is gone reads as none.
    static void SetCurrent(Stage* stage, Engine::Object* self);
    static void ClearCurrent(const Stage* stage);
};
