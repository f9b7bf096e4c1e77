// The enciphered preferences store: the cipher pinned by a known answer, the
// stored entry's shape, a full record through a restart, and damaged entries.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "sdk/server/pref/EncryptUtils.h"
#include "sdk/server/pref/RemotePref.h"

namespace {

using Korvel::Core::Pref::EncryptUtils;
using Korvel::Core::Pref::RemotePref;
using com::korvel::sdk::message::UserInfo;

// Reads two digits per byte, so "e1" becomes the single byte 0xe1. The input needs an even number
// of hex digits; stoi throws when a pair does not start with one.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps both indexes within 0 to 15: byte 0xe1 gives digits[14] and
    // digits[1], "e1". A signed char would turn bytes from 0x80 up into negative indexes.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Checks the alphabet and that there is some text, but not the length or where the padding stands:
// "ab=c" passes here although the decoder refuses it.
bool IsBase64(const std::string& text) {
    return !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
                                std::string::npos;
}

// Starts a test with an empty data folder, the initial cipher key and no record in memory. These
// live in statics, so TearDown puts them back as well.
class PreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/korvel-pref-test-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        _folder = folder;
        Engine::DataFolder::SetOverride(_folder.string());
        Engine::StoredSettings::ReloadForTests();
        // A test may have changed the key with SetKey; without this reset the next one would
        // encipher under that key and find different entry names.
        EncryptUtils::ResetForTests();
        RemotePref::ForgetForTests();
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            if (level == Engine::LogLevel::Warning) _warnings.emplace_back(text);
            // Takes lines of any level, unlike _warnings, so a test can check that a text was
            // logged nowhere.
            _allLines += std::string(text) + "\n";
        });
    }
    void TearDown() override {
        Engine::Log::RemoveSink(_sink);
        RemotePref::ForgetForTests();
        EncryptUtils::ResetForTests();
        Engine::StoredSettings::ReloadForTests();
        Engine::DataFolder::SetOverride("");
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
    // What a new launch sees: the settings file as written, nothing in memory.
    static void Restart() {
        // Drops the record in memory, and unsaved changes with it, before the settings are reread.
        // The cipher key is left as it is.
        RemotePref::ForgetForTests();
        Engine::StoredSettings::ReloadForTests();
    }
    std::string SettingsFileText() const {
        std::ifstream in(_folder / "settings.json");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::filesystem::path _folder;
    int _sink = 0;
    std::vector<std::string> _warnings;
    std::string _allLines;
};

// Compares with a fixed ciphertext as well as going there and back. A change of mode, padding or
// key handling made in both directions would survive the round trip, yet make entries already
// stored unreadable.
TEST_F(PreferencesTest, TripleDesMatchesTheKnownAnswer) {
    const std::string key = FromHex("00112233445566778899aabbccddeeff");
    const std::string cipher = EncryptUtils::EncipherBytes(key, "hello world");
    EXPECT_EQ(ToHex(cipher), "e1e5b73537977cdf63b9dd7fc0d6ee5a");
    EXPECT_EQ(EncryptUtils::DecipherBytes(key, cipher), "hello world");
}

TEST_F(PreferencesTest, EncryptIsBase64OfTheCipherUnderTheDigestOfTheKeyText) {
    const std::string cipher = EncryptUtils::Encrypt("remote_pref");
    // 11 bytes pad to 16, which Base64 carries in 24 characters.
    EXPECT_EQ(cipher.size(), 24u);
    EXPECT_TRUE(IsBase64(cipher));
    EXPECT_EQ(EncryptUtils::Decrypt(cipher), "remote_pref");
    EXPECT_EQ(EncryptUtils::Encrypt("remote_pref"), cipher) << "ECB under a fixed key is deterministic";

    EncryptUtils::SetKey("another key");
    EXPECT_NE(EncryptUtils::Encrypt("remote_pref"), cipher);
    // The wrong key usually shows as bad padding and gives no value, but by chance the last bytes
    // can look like valid padding. The test therefore accepts either nothing or some other text.
    const auto underOtherKey = EncryptUtils::TryDecrypt(cipher);
    EXPECT_TRUE(!underOtherKey || *underOtherKey != "remote_pref");
}

TEST_F(PreferencesTest, Base64RejectsWhatIsNotCanonical) {
    // In turn: a length that is not a multiple of four, padding before the last character, a
    // character outside the alphabet, a trailing newline, padding without data, and padding in the
    // middle.
    for (const char* text : {"abc", "ab=c", "a$cd", "abcd\n", "====", "ab==cd=="})
        EXPECT_FALSE(EncryptUtils::Base64Decode(text)) << text;
    // Three characters carry 18 bits, of which 16 make the two bytes of "hi". Empty text is valid
    // too and decodes to an empty string, which differs from the empty optional of a refusal.
    EXPECT_EQ(EncryptUtils::Base64Decode("aGk="), "hi");
    EXPECT_EQ(EncryptUtils::Base64Decode(""), "");
    EXPECT_THROW(EncryptUtils::Decrypt("not base64!"), std::runtime_error);
}

// Reading the defaults must not create an entry; that is left to Save. The JSON also pins the
// member order and that unset values are written as null, not left out.
TEST_F(PreferencesTest, FirstLaunchGivesDefaultsAndStoresNothing) {
    RemotePref& pref = RemotePref::Instance();
    EXPECT_FALSE(pref.AccessToken());
    EXPECT_EQ(pref.LaunchCount(), 0);
    EXPECT_FALSE(pref.UserInfo());
    EXPECT_EQ(pref.RemoteConfigId(), 0);
    EXPECT_EQ(&RemotePref::Instance(), &pref);
    EXPECT_FALSE(Engine::StoredSettings::HasKey(*RemotePref::prefName()));
    EXPECT_EQ(pref.ToJson(), R"({"AccessToken":null,"LaunchCount":0,"UserInfo":null,"RemoteConfigId":0})");
}

TEST_F(PreferencesTest, SavedRecordComesBackAfterARestartAndIsStoredEnciphered) {
    UserInfo info;
    info.id = "user-7";
    info.rank = 12;
    info.country = "NZ";
    RemotePref& pref = RemotePref::Instance();
    pref.SetAccessToken("token-abc");
    pref.SetLaunchCount(3);
    pref.SetUserInfo(info);
    pref.SetRemoteConfigId(42);
    pref.Save();

    const std::string file = SettingsFileText();
    // Neither the entry's name, nor a value, nor a member name may be readable in the file. The
    // name is enciphered too, which is why the entry is looked up through prefName().
    EXPECT_EQ(file.find("remote_pref"), std::string::npos);
    EXPECT_EQ(file.find("token-abc"), std::string::npos);
    EXPECT_EQ(file.find("AccessToken"), std::string::npos);
    const std::string key = *RemotePref::prefName();
    EXPECT_NE(file.find(key), std::string::npos) << "Save writes the settings file at once";
    EXPECT_TRUE(IsBase64(key));
    EXPECT_TRUE(IsBase64(Engine::StoredSettings::GetString(key)));

    pref.SetLaunchCount(99);  // not saved: lost at the next launch
    Restart();
    RemotePref& loaded = RemotePref::Instance();
    // The restart must build a new record; handing back the old object would return 99 from memory
    // and hide that it was not saved.
    EXPECT_NE(&loaded, &pref);
    EXPECT_EQ(loaded.AccessToken(), "token-abc");
    EXPECT_EQ(loaded.LaunchCount(), 3);
    ASSERT_TRUE(loaded.UserInfo());
    EXPECT_EQ(*loaded.UserInfo(), info);
    EXPECT_TRUE(loaded.UserInfo()->properties.empty());
    EXPECT_EQ(loaded.RemoteConfigId(), 42);
    EXPECT_EQ(_allLines.find("Qx7mTv2LkR9dWp4ZcN8b"), std::string::npos);
}

// Stores one damaged text after another under the real entry name and expects the same outcome:
// defaults, a single warning, and the stored text untouched until Save replaces it.
TEST_F(PreferencesTest, DamagedEntryLoadsFreshWithAWarningAndIsKeptUntilSave) {
    const std::string key = *RemotePref::prefName();
    // The closing brace is left off, so this deciphers well and fails at the JSON step. The next
    // ones parse but do not fit their members: 4555557555.5 is past 2147483647, the top of a
    // 32-bit int, and has a fraction.
    const std::string notJson = EncryptUtils::Encrypt("{\"LaunchCount\": 5");
    const std::string wrongType = EncryptUtils::Encrypt(R"({"LaunchCount":"five"})");
    const std::string outOfRange = EncryptUtils::Encrypt(R"({"LaunchCount":4555557555.5})");
    const std::string userOutOfRange = EncryptUtils::Encrypt(R"({"UserInfo":{"rank":1e300}})");
    EncryptUtils::SetKey("some other install");
    const std::string otherKey = EncryptUtils::Encrypt(R"({"LaunchCount":5})");
    // Back to the initial key before the loop, so that the entry made under the other key is read
    // with the wrong one.
    EncryptUtils::ResetForTests();
    // The second text is valid Base64, but its four characters carry 3 bytes, less than one 8-byte
    // cipher block.
    for (const std::string& stored :
         {std::string("%%% not base64"), std::string("QUJD"), otherKey, notJson, wrongType, outOfRange, userOutOfRange}) {
        Restart();
        // Cleared after the restart and before the load, so the count below belongs to this entry
        // alone.
        _warnings.clear();
        Engine::StoredSettings::SetString(key, stored);
        RemotePref& pref = RemotePref::Instance();
        EXPECT_EQ(pref.LaunchCount(), 0) << stored;
        EXPECT_EQ(_warnings.size(), 1u) << stored;
        EXPECT_EQ(Engine::StoredSettings::GetString(key), stored) << "left as it is until the next save";
        pref.SetLaunchCount(1);
        pref.Save();
        Restart();
        EXPECT_EQ(RemotePref::Instance().LaunchCount(), 1) << stored;
    }
}

}  // namespace
