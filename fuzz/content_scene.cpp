// Scene files of the content loader. A bad file must be a ContentError naming
// it; anything else escaping is a fault.

#include <cstdint>

#include "ContentFixture.h"
#include "engine/ContentError.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SetUpContent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::WriteFile(Fuzz::ContentFolder() / "scenes" / "Fuzz.json", Fuzz::AsText(data, size));
    {
        Engine::World::BuildScope noHooks;
        try {
            Engine::Content::BuildScene("Fuzz");
        } catch (const Engine::ContentError& e) {
            // As the game reports bad content; hidden by -close_fd_mask=2.
            Engine::Log::Error(e.what());
        }
    }
    Fuzz::ClearContent();
    return 0;
}
