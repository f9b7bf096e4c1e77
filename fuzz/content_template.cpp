// Object template files: loaded (the loader checks the whole file), then, when
// accepted, copied into the scene twice, once at the root and once under the
// first copy, the way spawners and pools use them. A template the check
// accepted may still fail to copy only with a ContentError.

#include <cstdint>

#include "ContentFixture.h"
#include "engine/ContentError.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SetUpContent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::WriteFile(Fuzz::ContentFolder() / "templates" / "Fuzz.json", Fuzz::AsText(data, size));
    {
        Engine::World::BuildScope noHooks;
        if (auto* objectTemplate = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Fuzz")) {
            try {
                Engine::SceneObject* first = Engine::Instantiate(objectTemplate);
                Engine::Instantiate(objectTemplate, first);
            } catch (const Engine::ContentError& e) {
                Engine::Log::Error(e.what());
            }
        }
    }
    Fuzz::ClearContent();
    return 0;
}
