#pragma once

// Libraries loaded at run time instead of linked (the web request library at
// the first request, the font library on a thread at start-up), so that they
// and what they pull in are not mapped and relocated before main.

#include <dlfcn.h>

#include <string>
#include <vector>

namespace Engine::SharedLibrary {

// The first of `fileNames` that loads, never closed (what it keeps stays
// with the process, as it would linked in); nullptr when none does, with
// what each attempt said in `why`.
void* OpenFirst(const std::vector<std::string>& fileNames, std::string& why);

// Points `slot` at the library's `name`; the first name missing is kept in `missing`.
template <typename Function>
bool Bind(void* handle, const char* name, Function& slot, std::string& missing) {
    slot = reinterpret_cast<Function>(dlsym(handle, name));
    if (slot == nullptr && missing.empty()) missing = name;
    return slot != nullptr;
}

}  // namespace Engine::SharedLibrary
