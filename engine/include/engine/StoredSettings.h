#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// Key-value settings that outlive a run, kept in memory and written to
// settings.json in the data folder on Save(). Each value keeps the type it was
// set with; a getter of another type returns its default. The file is read on
// first access; a damaged file is logged and the settings start empty.
// Safe to call from any thread.
class StoredSettings {
public:
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int32_t value);
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes all settings atomically. Returns false (and logs an error) when
    // the file cannot be written; the settings in memory stay as they are.
    static bool Save();

    // Drops what is in memory; the next access reads the file again from the
    // data folder as it is then.
    static void ReloadForTests();
};

}  // namespace Engine
