#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/SettingsAsset.h"

namespace Korvel::Framework {

// A settings asset of which the app uses one, loaded from the built-in
// resources at "SingletonScriptableObjects/<T::TYPE_NAME>" on first read and
// kept. T derives from ScriptableObjectSingleton<T>, names itself with
// ENGINE_SETTINGS_ASSET and is registered with Engine::ComponentRegistry.
//
// A missing asset reads as nullptr and is looked for again on the next read.
// The asset is held by handle, so one the engine has unloaded is loaded anew.
template <class T>
class ScriptableObjectSingleton : public Engine::SettingsAsset {
public:
    static constexpr const char* s_rootFolderName = "SingletonScriptableObjects";

    static T* instance() {
        if (!s_instance) s_instance = Engine::Resources::Load<T>(ResourcePath());
        return s_instance.get();
    }

protected:
    ScriptableObjectSingleton() = default;

private:
    // "{0}/{1}": the folder, then the full type name.
    static std::string ResourcePath() { return std::string(s_rootFolderName) + "/" + T::TYPE_NAME; }

    static inline Engine::Handle<T> s_instance;
};

}  // namespace Korvel::Framework
