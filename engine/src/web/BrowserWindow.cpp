#include "BrowserWindow.h"

#include <emscripten.h>

namespace Engine::Web {

bool OpenInNewTab(const std::string& url) {
    // noopener: the opened page cannot reach or redirect the game's page.
    return EM_ASM_INT(
               {
                   try {
                       window.open(UTF8ToString($0), '_blank', 'noopener');
                       return 1;
                   } catch (e) {
                       return 0;
                   }
               },
               url.c_str()) != 0;
}

}  // namespace Engine::Web
