#include "sdk/server/pref/RemotePref.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "sdk/server/pref/EncryptUtils.h"

namespace Korvel::Core::Pref {

namespace message = com::korvel::sdk::message;
using Json = nlohmann::ordered_json;

namespace PrefStorage {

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
    json["UserInfo"] = _userInfo ? Json::parse(message::ToJson(*_userInfo)) : Json(nullptr);
    json["RemoteConfigId"] = _remoteConfigId;
    return json.dump();
}

void RemotePref::FromJson(const std::string& text) {
    try {
        const Json json = Json::parse(text);
        if (!json.is_object()) throw std::invalid_argument("not a JSON object");
        if (auto it = json.find("AccessToken"); it != json.end())
            _accessToken = it->is_null() ? std::nullopt : std::optional<std::string>(it->get<std::string>());
        if (auto it = json.find("LaunchCount"); it != json.end() && !it->is_null()) _launchCount = it->get<int32_t>();
        if (auto it = json.find("UserInfo"); it != json.end())
            _userInfo = it->is_null() ? std::nullopt
                                      : std::optional(message::FromJson<message::UserInfo>(it->dump()));
        if (auto it = json.find("RemoteConfigId"); it != json.end() && !it->is_null())
            _remoteConfigId = it->get<int32_t>();
    } catch (const nlohmann::json::exception& error) {
        throw std::invalid_argument(error.what());
    }
}

}  // namespace Korvel::Core::Pref
