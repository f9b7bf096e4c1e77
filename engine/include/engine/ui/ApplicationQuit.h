#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"

namespace Engine {

// Gives content a way to end the app: its operation "Quit" asks the frame loop
// to stop after this frame, so the quit hooks and saves run as on any quit.
class ApplicationQuit : public Component {
    ENGINE_COMPONENT(Engine.ApplicationQuit)

    ApplicationQuit() : Component(false) {}
    void Quit();
};

}  // namespace Engine
