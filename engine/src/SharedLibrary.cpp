/*
 * Tries library names in order with dlopen, joining each failure's text with "; " and falling back
 * to the name when dlerror gives none.
 */
#ifndef __EMSCRIPTEN__

#include "SharedLibrary.h"

namespace Engine::SharedLibrary {

void* OpenFirst(const std::vector<std::string>& fileNames, std::string& why) {
    why.clear();
    for (const std::string& name : fileNames) {
        if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        const char* said = dlerror();
        why += (why.empty() ? "" : "; ") + (said != nullptr ? std::string(said) : name);
    }
    return nullptr;
}

}  // namespace Engine::SharedLibrary

#endif
