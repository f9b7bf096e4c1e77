#pragma once

#include <string>

namespace Engine {

// The running app as game code sees it.
namespace Application {
const std::string& version();
const std::string& identifier();
const std::string& persistentDataPath();
// Asks the frame loop to stop after this frame; the quit hooks and saves run then.
void Quit();
bool isQuitting();
bool isPaused();
bool isFocused();
bool OpenURL(const std::string& url);
}  // namespace Application

// Used by the frame loop only.
namespace ApplicationControl {
void Reset();
void SetPaused(bool paused);
void SetFocused(bool focused);
}  // namespace ApplicationControl

}  // namespace Engine
