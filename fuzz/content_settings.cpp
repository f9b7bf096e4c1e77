// Settings assets ({"type": ..., "fields": {...}}) of every type the game
// registers, loaded through the resource cache as the game loads its own.

#include <cstdint>

#include "ContentFixture.h"
#include "engine/SettingsAsset.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SetUpContent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::WriteFile(Fuzz::ContentFolder() / "resources" / "Settings" / "Fuzz.json", Fuzz::AsText(data, size));
    Engine::Resources::Load<Engine::SettingsAsset>("Settings/Fuzz");
    Fuzz::ClearContent();
    return 0;
}
