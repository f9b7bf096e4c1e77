#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Korvel::Core::Pref {

// Enciphers the preferences entries: two-key Triple DES (ECB, PKCS#7) under
// the MD5 digest of the key text, carried as standard Base64.
class EncryptUtils {
public:
    // The key text every install has used so far; changing it makes what
    // earlier installs stored unreadable.
    static constexpr const char* DEFAULT_KEY = "Qx7mTv2LkR9dWp4ZcN8b";

    // The key text, resolved on first use: the one set here, else the settings asset's "prefKey"
    // when it has one, else DEFAULT_KEY. Never logged.
    static std::string Key();
    static void SetKey(std::string key);

    static std::string Encrypt(std::string_view text);
    // Throws std::runtime_error when `cipher` is not Base64 or does not
    // decipher under the key (wrong key, damaged text).
    static std::string Decrypt(std::string_view cipher);
    // nullopt instead of the error above.
    static std::optional<std::string> TryDecrypt(std::string_view cipher);


    static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }

    // The cipher on raw bytes under a raw 16-byte key (the derivation left out).
    static std::string EncipherBytes(std::string_view key16, std::string_view plain);
    static std::optional<std::string> DecipherBytes(std::string_view key16, std::string_view cipher);
    static std::string Base64Encode(std::string_view bytes);
    static std::optional<std::string> Base64Decode(std::string_view text);

    // Tests: back to the settings asset or the default key.
    static void ResetForTests();
};

}  // namespace Korvel::Core::Pref
