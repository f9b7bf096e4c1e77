/*
 * Holds the current Stage as a raw pointer beside a handle to its object, so current() gives null
 * once that object is gone.
 */
#include "game/Stage.h"

namespace {
Stage* s_stage = nullptr;
Engine::Handle<Engine::Object> s_stageObject;
}  // namespace

Stage* Stage::current() { return s_stageObject ? s_stage : nullptr; }

void Stage::SetCurrent(Stage* stage, Engine::Object* self) {
    s_stage = stage;
    s_stageObject = Engine::Handle<Engine::Object>(self);
}

void Stage::ClearCurrent(const Stage* stage) {
    // A stage that has already been replaced must not clear its successor.
    if (s_stage != stage) return;
    s_stage = nullptr;
    s_stageObject.Reset();
}
