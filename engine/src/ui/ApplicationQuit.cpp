/*
 * Passes a quit request on to the application as a whole.
 */
#include "engine/ui/ApplicationQuit.h"

#include "engine/Application.h"

namespace Engine {

void ApplicationQuit::Quit() { Application::Quit(); }

}  // namespace Engine
