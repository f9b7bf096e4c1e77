#pragma once

#include <optional>
#include <string>

#include "sdk/server/message/Messages.h"
#include "sdk/server/pref/BasePref.h"

namespace Korvel::Core::Pref {

// What the session client keeps across launches: the service's access token,
// the launches it counted, the user record and the remote configuration id.
class RemotePref : public BasePref<RemotePref> {
public:
    static constexpr const char* PREF_NAME = "remote_pref";
    static constexpr const char* TYPE_NAME = "Korvel.Core.Pref.RemotePref";

    const std::optional<std::string>& AccessToken() const { return _accessToken; }
    void SetAccessToken(std::optional<std::string> token) { _accessToken = std::move(token); }
    int32_t LaunchCount() const { return _launchCount; }
    void SetLaunchCount(int32_t count) { _launchCount = count; }
    const std::optional<com::korvel::sdk::message::UserInfo>& UserInfo() const { return _userInfo; }
    void SetUserInfo(std::optional<com::korvel::sdk::message::UserInfo> info) { _userInfo = std::move(info); }
    int32_t RemoteConfigId() const { return _remoteConfigId; }
    void SetRemoteConfigId(int32_t id) { _remoteConfigId = id; }

    // Members "AccessToken", "LaunchCount", "UserInfo", "RemoteConfigId" in this order.
    std::string ToJson() const;
    // Throws std::invalid_argument when `json` is not a JSON object of these members.
    void FromJson(const std::string& json);

private:
    std::optional<std::string> _accessToken;
    int32_t _launchCount = 0;
    std::optional<com::korvel::sdk::message::UserInfo> _userInfo;
    int32_t _remoteConfigId = 0;
};

}  // namespace Korvel::Core::Pref
