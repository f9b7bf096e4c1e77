/*
 * Turns the stored preferences into JSON and back, and moves such text in encrypted form through
 * the engine's settings store. ToJson and FromJson deal with the members, the PrefStorage
 * functions with the entry that holds the text. Text that cannot be read is reported to the
 * caller, so that defaults can stand in while the entry stays untouched.
 */
#include "sdk/server/pref/RemotePref.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "sdk/server/pref/EncryptUtils.h"

namespace Korvel::Core::Pref {

namespace message = com::korvel::sdk::message;
using Json = nlohmann::ordered_json;

namespace PrefStorage {

// An absent or empty entry returns nothing and leaves damaged alone, which tells a first run from
// an entry that fails to decrypt. The flag is raised here but not cleared, so the caller must
// start it at false.
std::optional<std::string> Read(const std::string& prefName, const char* typeName, bool& damaged) {
    const std::string stored = Engine::StoredSettings::GetString(prefName, "");
    if (EncryptUtils::IsNullOrEmpty(stored)) return std::nullopt;
    auto plain = EncryptUtils::TryDecrypt(stored);
    if (!plain) {
        damaged = true;
        WarnUnreadable(typeName, "it is not Base64 or does not decipher under the key");
        return std::nullopt;
    }
    return plain;
}

void Write(const std::string& prefName, const std::string& json) {
    Engine::StoredSettings::SetString(prefName, EncryptUtils::Encrypt(json));
    Engine::StoredSettings::Save();
}

void WarnUnreadable(const char* typeName, const std::string& reason) {
    Engine::Log::Warning(std::string(typeName) + ": stored preferences unreadable (" + reason +
                         "); starting from defaults, the stored entry is kept until the next save");
}

std::string EncryptName(const char* plainName) { return EncryptUtils::Encrypt(plainName); }

}  // namespace PrefStorage

std::string RemotePref::ToJson() const {
    Json json = Json::object();
    json["AccessToken"] = _accessToken ? Json(*_accessToken) : Json(nullptr);
    json["LaunchCount"] = _launchCount;
    // The message arrives as text and is parsed again to nest as an object; assigned directly it
    // would become one quoted string.
    json["UserInfo"] = _userInfo ? Json::parse(message::ToJson(*_userInfo)) : Json(nullptr);
    json["RemoteConfigId"] = _remoteConfigId;
    return json.dump();
}

namespace {
// A stored count or id: a whole number in range. The JSON library's own
// conversion casts any number, which is undefined for one outside the range.
int32_t StoredInt(const Json& json, const char* name) {
    if (json.is_number_integer()) {
        // Unsigned values are compared as uint64_t: read as int64_t, 18446744073709551615 would
        // turn into -1 and pass the range test.
        if (json.is_number_unsigned() ? json.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                      : json.get<int64_t>() >= INT32_MIN && json.get<int64_t>() <= INT32_MAX)
            return json.get<int32_t>();
    } else if (json.is_number_float()) {
        const double d = json.get<double>();
        // 3.0 is accepted as 3, while 3.5 fails the first test and 1e10 the range, so both reach
        // the throw below.
        if (std::trunc(d) == d && d >= INT32_MIN && d <= INT32_MAX) return static_cast<int32_t>(d);
    } else {
        return json.get<int32_t>();  // not a number: the library's type error
    }
    throw std::invalid_argument(std::string(name) + ": " + json.dump() + " is not a whole number in range");
}
}  // namespace

// An absent key leaves its member as it was. A null clears the token or the user info but leaves
// the two numbers unchanged.
void RemotePref::FromJson(const std::string& text) {
    try {
        const Json json = Json::parse(text);
        if (!json.is_object()) throw std::invalid_argument("not a JSON object");
        if (auto it = json.find("AccessToken"); it != json.end())
            _accessToken = it->is_null() ? std::nullopt : std::optional<std::string>(it->get<std::string>());
        if (auto it = json.find("LaunchCount"); it != json.end() && !it->is_null()) _launchCount = StoredInt(*it, "LaunchCount");
        if (auto it = json.find("UserInfo"); it != json.end())
            _userInfo = it->is_null() ? std::nullopt
                                      : std::optional(message::FromJson<message::UserInfo>(it->dump()));
        if (auto it = json.find("RemoteConfigId"); it != json.end() && !it->is_null())
            _remoteConfigId = StoredInt(*it, "RemoteConfigId");
    } catch (const nlohmann::json::exception& error) {
        // Library errors are rethrown as the type the shape and range checks already use, so
        // callers can handle them alike.
        throw std::invalid_argument(error.what());
    }
}

}  // namespace Korvel::Core::Pref
