/*
 * Turns text into Base64-wrapped Triple DES and back. Encrypt hashes the key text to 16 bytes,
 * enciphers, then encodes; TryDecrypt undoes these steps in reverse, and Decrypt wraps it to throw
 * instead of returning nullopt. Both directions share RunCipher and the key text cached in s_key,
 * so text deciphers only under the key text it was enciphered with.
 */
#include "sdk/server/pref/EncryptUtils.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "sdk/server/SessionConfig.h"

namespace Korvel::Core::Pref {

namespace {

std::optional<std::string> s_key;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::optional<std::string> RunCipher(std::string_view key16, std::string_view input, bool encipher) {
    if (key16.size() != 16) throw std::invalid_argument("Triple DES key must be 16 bytes");
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_des_ede_ecb(), nullptr, Bytes(key16), nullptr,
                                      encipher ? 1 : 0) != 1)
        throw std::runtime_error("Triple DES is not available");
    // Padding adds 1 to 8 bytes, so the output can outgrow the input: 16 bytes become 24, and the
    // buffer here holds 32. The resize below trims it to what was written.
    std::string output(input.size() + 16, '\0');
    int written = 0, tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    if (EVP_CipherUpdate(context.get(), out, &written, Bytes(input), static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // When deciphering, this call checks and strips the padding, so damaged text or a wrong key
    // typically shows up here as nullopt.
    if (EVP_CipherFinal_ex(context.get(), out + written, &tail) != 1) return std::nullopt;
    output.resize(static_cast<size_t>(written + tail));
    return output;
}

// The 16-byte MD5 digest is exactly the key size RunCipher demands. It is computed on each call,
// so a SetKey takes effect with the next one.
std::string DeriveKey() {
    const std::string key = EncryptUtils::Key();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
        throw std::runtime_error("MD5 is not available");
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace

std::string EncryptUtils::Key() {
    // Resolved once: the entry names are enciphered under it and must not change mid-run.
    if (!s_key) {
        const SessionConfig* config = SessionConfig::Load();
        s_key = config && !config->prefKey.empty() ? config->prefKey : std::string(DEFAULT_KEY);
    }
    return *s_key;
}

// Replaces a key that was already resolved, too. An empty string counts as set, so Key then
// returns it without consulting the settings asset.
void EncryptUtils::SetKey(std::string key) { s_key = std::move(key); }

void EncryptUtils::ResetForTests() { s_key.reset(); }

std::string EncryptUtils::EncipherBytes(std::string_view key16, std::string_view plain) {
    auto cipher = RunCipher(key16, plain, true);
    if (!cipher) throw std::runtime_error("Triple DES encipher failed");
    return *cipher;
}

std::optional<std::string> EncryptUtils::DecipherBytes(std::string_view key16, std::string_view cipher) {
    // Padded output is never empty and fills whole 8-byte blocks; even empty text enciphers to 8
    // bytes.
    if (cipher.empty() || cipher.size() % 8 != 0) return std::nullopt;
    return RunCipher(key16, cipher, false);
}

std::string EncryptUtils::Base64Encode(std::string_view bytes) {
    // The extra byte takes the terminating NUL that EVP_EncodeBlock writes; 8 bytes give 12
    // characters plus that NUL, which the resize cuts off.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), Bytes(bytes),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::optional<std::string> EncryptUtils::Base64Decode(std::string_view text) {
    // EVP_DecodeBlock skips surrounding blanks and accepts a length that is not
    // a multiple of four by guessing; only canonical padded text is taken here.
    if (text.size() % 4 != 0) return std::nullopt;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=';
        if (!ok) return std::nullopt;
    }
    size_t padding = 0;
    while (padding < text.size() && padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    if (text.substr(0, text.size() - padding).find('=') != std::string_view::npos) return std::nullopt;
    std::string bytes(3 * (text.size() / 4), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()), Bytes(text),
                                       static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes: "QQ==" returns 3, and taking off 2
    // leaves the single byte "A".
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

std::string EncryptUtils::Encrypt(std::string_view text) { return Base64Encode(EncipherBytes(DeriveKey(), text)); }

// Only bad input gives nullopt; a failure to derive the key or set up the cipher still throws.
std::optional<std::string> EncryptUtils::TryDecrypt(std::string_view cipher) {
    auto bytes = Base64Decode(cipher);
    if (!bytes) return std::nullopt;
    return DecipherBytes(DeriveKey(), *bytes);
}

std::string EncryptUtils::Decrypt(std::string_view cipher) {
    // Decoded here only to tell the two errors apart, since TryDecrypt answers nullopt for both.
    if (!Base64Decode(cipher)) throw std::runtime_error("enciphered text is not Base64");
    auto plain = TryDecrypt(cipher);
    if (!plain) throw std::runtime_error("enciphered text does not decipher under the key");
    return *plain;
}

}  // namespace Korvel::Core::Pref
