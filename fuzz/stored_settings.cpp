// The stored key-value settings file (settings.json in the data folder). A
// damaged file is logged and set aside; whatever is read must save to a file
// that reads back without a complaint and saves again to the same bytes, or
// settings would drift from run to run.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/StoredSettings.h"

namespace {

// Keys the seeds use, so that the typed getters see stored values too.
constexpr const char* KEYS[] = {"volume", "name", "count", ""};

void ReadSome() {
    for (const char* key : KEYS) {
        Engine::StoredSettings::HasKey(key);
        Engine::StoredSettings::GetString(key, "-");
        Engine::StoredSettings::GetInt(key, -1);
        Engine::StoredSettings::GetFloat(key, -1.0f);
    }
}

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = Engine::DataFolder::Resolve("settings.json");
    std::error_code ec;
    std::filesystem::remove(file.string() + ".damaged", ec);
    Fuzz::WriteFile(file, Fuzz::AsText(data, size));

    Engine::StoredSettings::ReloadForTests();
    ReadSome();
    if (!Engine::StoredSettings::Save()) Fuzz::Fail("settings that were read cannot be saved");
    const std::string saved = Contents(file);

    bool complained = false;
    Engine::StoredSettings::ReloadForTests();
    {
        Fuzz::LogWatch watch([&](Engine::LogLevel level, std::string_view) {
            if (level != Engine::LogLevel::Debug) complained = true;
        });
        ReadSome();
    }
    if (complained) Fuzz::Fail("saved settings do not read back cleanly");
    if (!Engine::StoredSettings::Save()) Fuzz::Fail("settings read back cannot be saved");
    if (Contents(file) != saved) Fuzz::Fail("settings saved twice differ");
    return 0;
}
