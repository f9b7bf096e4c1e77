#pragma once

// The records of the session and leaderboard service. On the wire each is one
// JSON object with these member names in this order; a string or array that
// was never set travels as null, which is why those fields are optional.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace com::korvel::sdk::message {

using Text = std::optional<std::string>;
using TextList = std::optional<std::vector<std::string>>;
using TextMap = std::map<std::string, std::string>;

// Socket event names.
namespace Events {
inline constexpr const char* INIT_SESSION = "init_session";
inline constexpr const char* LOG = "log";
inline constexpr const char* GAME_SESSION = "game_session";
inline constexpr const char* UPDATE_PROPERTY = "update_property";
inline constexpr const char* LEADER_BOARD = "leader_board";
inline constexpr const char* MY_RANK = "my_rank";
inline constexpr const char* FETCH_RANK = "fetch_rank";
inline constexpr const char* RANK_NOTIFY = "rank_notify";
inline constexpr const char* UPDATE_RANK = "update_rank";
inline constexpr const char* RANGE_BOARD = "range_board";
inline constexpr const char* USER_INFO = "user_info";
}  // namespace Events

// A record type's socket event name is its EVENT_IO constant.
template <class T>
concept HasEventIO = requires {
    { T::EVENT_IO } -> std::convertible_to<const char*>;
};

struct UserInfo {
    Text id;
    int32_t rank = 0;
    Text country;
    TextMap properties;

    // The property text read as that type; `def` when missing or unreadable.
    int32_t GetIntProperty(const std::string& key, int32_t def) const;
    float GetFloatProperty(const std::string& key, float def) const;
    double GetDoubleProperty(const std::string& key, double def) const;
    bool GetBooleanProperty(const std::string& key, bool def) const;
    std::string GetProperty(const std::string& key, const std::string& def) const;

    bool operator==(const UserInfo&) const = default;
};

// Client to server.
struct CSInitSession {
    static constexpr const char* EVENT_IO = Events::INIT_SESSION;
    // Fills timeZone and packageName from the device and the app.
    CSInitSession();
    Text accessToken;
    int32_t platform = 0;
    int32_t version = 0;
    Text timeZone;
    Text advertId;
    int32_t remoteConfigId = 0;
    int32_t launchCount = 0;
    Text packageName;
    int32_t appId = 0;
    TextList properties;
};

struct CSGameSession {
    static constexpr const char* EVENT_IO = Events::GAME_SESSION;
    float sessionTime = 0;
    int32_t launchCount = 0;
    Text sessionId;
    std::optional<std::vector<int32_t>> actions;
};

struct CSUpdateProperty {
    static constexpr const char* EVENT_IO = Events::UPDATE_PROPERTY;
    TextMap keyValues;
    TextList properties;
};

struct CSLeaderBoard {
    static constexpr const char* EVENT_IO = Events::LEADER_BOARD;
    int32_t leaderBoardId = 0;
    int32_t from = 0;
    int32_t to = 0;
    TextList properties;
};

struct CSMyRank {
    static constexpr const char* EVENT_IO = Events::MY_RANK;
    int32_t leaderBoardId = 0;
    int32_t above = 0;
    int32_t below = 0;
    TextList properties;
};

struct CSFetchRank {
    static constexpr const char* EVENT_IO = Events::FETCH_RANK;
    int32_t leaderBoardId = 0;
    Text userId;
};

struct CSRangeBoard {
    static constexpr const char* EVENT_IO = Events::RANGE_BOARD;
    int32_t leaderBoardId = 0;
    double startScore = 0;
    bool startScoreInclusive = false;
    double endScore = 0;
    bool endScoreInclusive = false;
    int32_t offset = 0;
    int32_t count = 0;
    TextList properties;
};

struct CSUserInfo {
    static constexpr const char* EVENT_IO = Events::USER_INFO;
    Text userId;
    TextList properties;
};

// Server to client.
struct SCInitSession {
    static constexpr const char* EVENT_IO = Events::INIT_SESSION;
    Text accessToken;
    std::optional<UserInfo> userInfo;
};

struct SCGameSession {
    static constexpr const char* EVENT_IO = Events::GAME_SESSION;
    Text id;
};

using UserInfoList = std::optional<std::vector<std::optional<UserInfo>>>;

struct SCLeaderBoard {
    static constexpr const char* EVENT_IO = Events::LEADER_BOARD;
    UserInfoList userInfos;
    int32_t leaderBoardId = 0;
};

struct SCMyRank {
    static constexpr const char* EVENT_IO = Events::MY_RANK;
    UserInfoList userInfos;
    int32_t leaderBoardId = 0;
};

struct SCRangeBoard {
    static constexpr const char* EVENT_IO = Events::RANGE_BOARD;
    UserInfoList userInfos;
    int32_t leaderBoardId = 0;
    int32_t offset = 0;
    int32_t count = 0;
};

struct SCRankNotify {
    static constexpr const char* EVENT_IO = Events::RANK_NOTIFY;
    int64_t rankBelowFrom = 0;
    int64_t rankBelowTo = 0;
    std::optional<UserInfo> below;
    std::optional<UserInfo> above;
    int64_t rankAboveFrom = 0;
    int64_t rankAboveTo = 0;
    int32_t leaderBoardId = 0;
};

struct SCUpdateRank {
    static constexpr const char* EVENT_IO = Events::UPDATE_RANK;
    Text id;
    int64_t rank = 0;
    int64_t total = 0;
    int32_t leaderBoardId = 0;
};

struct SCUserInfo {
    static constexpr const char* EVENT_IO = Events::USER_INFO;
    std::optional<UserInfo> userInfo;
    Text userId;
};

// JSON text of a record (members in declaration order) and back. Reading
// throws std::invalid_argument when the text is not JSON or a member has the
// wrong type; members the text lacks keep their defaults, unknown ones are
// ignored.
template <class T>
std::string ToJson(const T& record);
template <class T>
T FromJson(const std::string& text);

}  // namespace com::korvel::sdk::message
