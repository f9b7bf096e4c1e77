/*
 * Keeps one process-wide set of run flags and lets game code read it through Application while
 * ApplicationControl writes it. Quit only raises a flag that stays up until Reset, so the code
 * polling isQuitting decides when the run ends.
 */
#include "engine/Application.h"

#include "engine/DataFolder.h"

namespace Engine {

namespace {
struct AppState {
    bool quitting = false, paused = false, focused = true;
};
AppState& S() {
    static AppState s;
    return s;
}
}  // namespace

namespace Application {
const std::string& version() { return AppInfo::version(); }
const std::string& identifier() { return AppInfo::identifier(); }
const std::string& persistentDataPath() { return DataFolder::path(); }
void Quit() { S().quitting = true; }
bool isQuitting() { return S().quitting; }
bool isPaused() { return S().paused; }
bool isFocused() { return S().focused; }
bool OpenURL(const std::string& url) { return OpenUrl(url); }
}  // namespace Application

namespace ApplicationControl {
// Also clears a pending quit and restores focus to true.
void Reset() { S() = AppState{}; }
void SetPaused(bool paused) { S().paused = paused; }
void SetFocused(bool focused) { S().focused = focused; }
}  // namespace ApplicationControl

}  // namespace Engine
