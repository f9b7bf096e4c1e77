#pragma once

#include <string>

namespace Engine::Web {

// Opens `url` in a new browser tab that has no handle back to the game's
// page. The caller has checked that it is a web address. False when the
// browser refused (a blocked pop-up).
bool OpenInNewTab(const std::string& url);

}  // namespace Engine::Web
