#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>

namespace Korvel::Core::Pref {

// A preferences class names its stored entry with PREF_NAME (the plain name;
// the entry's key is its enciphered form).
template <class T>
concept HasPrefName = requires {
    { T::PREF_NAME } -> std::convertible_to<const char*>;
};

namespace PrefStorage {
// The deciphered JSON text stored under `prefName`, or nullopt when nothing is
// stored. A stored value that does not decipher is reported as `damaged`
// (with a warning naming `typeName`) and left as it is.
std::optional<std::string> Read(const std::string& prefName, const char* typeName, bool& damaged);
// Enciphers `json`, stores it under `prefName` and writes the stored settings to disk.
void Write(const std::string& prefName, const std::string& json);
void WarnUnreadable(const char* typeName, const std::string& reason);
std::string EncryptName(const char* plainName);
}  // namespace PrefStorage

// One typed preferences object per class T, loaded from the stored settings on
// first use and written back, enciphered, by Save. T provides
//   static constexpr const char* PREF_NAME, TYPE_NAME;
//   std::string ToJson() const;  void FromJson(const std::string&) (throws when unreadable).
// A class without PREF_NAME has no entry: it loads fresh and Save stores nothing.
template <class T>
class BasePref {
public:
    virtual ~BasePref() = default;

    static T& Instance() {
        if (mInstance) return *mInstance;
        auto loaded = std::make_unique<T>();
        bool fresh = true;
        if (const auto& name = prefName()) {
            bool damaged = false;
            if (auto json = PrefStorage::Read(*name, T::TYPE_NAME, damaged)) {
                try {
                    loaded->FromJson(*json);
                    fresh = false;
                } catch (const std::exception& error) {
                    // The entry stays as stored until the next Save replaces it.
                    PrefStorage::WarnUnreadable(T::TYPE_NAME, error.what());
                    loaded = std::make_unique<T>();
                }
            }
        }
        mInstance = std::move(loaded);
        if (fresh) mInstance->Init();
        return *mInstance;
    }

    // Writes the loaded object and flushes the stored settings at once.
    void Save() {
        if (!mInstance) return;
        if (const auto& name = prefName()) PrefStorage::Write(*name, mInstance->ToJson());
    }

    // Hook for a newly made object (nothing was stored, or it was unreadable).
    virtual void Init() {}

    // Enciphered once per class, the first time it is needed.
    static const std::optional<std::string>& prefName() {
        static const std::optional<std::string> s_name = [] {
            if constexpr (HasPrefName<T>) return std::optional<std::string>(PrefStorage::EncryptName(T::PREF_NAME));
            else return std::optional<std::string>();
        }();
        return s_name;
    }

    // Tests: forget the loaded object so the next Instance reads the settings again.
    static void ForgetForTests() { mInstance.reset(); }

protected:
    static inline std::unique_ptr<T> mInstance;
};

}  // namespace Korvel::Core::Pref
