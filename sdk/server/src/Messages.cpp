/*
 * Converts message records to JSON text and back. ToJson and FromJson go through the library,
 * which finds the to_json and from_json functions defined here for each record; these pass every
 * member to Put or Get. Writing emits empty optionals as null, and reading treats null like a
 * missing member. Integers take a stricter path than the library's own, so fractions and values
 * out of range are refused. The property getters of UserInfo parse text values on demand and fall
 * back to the caller's default.
 */
#include "sdk/server/message/Messages.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "engine/DataFolder.h"

// Optional members and list elements travel as null when empty.
namespace nlohmann {
// Templated on the JSON type as well, so it also serves the ordered_json used below. It must be
// declared before the first conversion that needs it.
template <class T>
struct adl_serializer<std::optional<T>> {
    template <class J>
    static void to_json(J& json, const std::optional<T>& value) {
        if (value) json = *value;
        else json = nullptr;
    }
    template <class J>
    static void from_json(const J& json, std::optional<T>& value) {
        if (json.is_null()) value.reset();
        else value = json.template get<T>();
    }
};
}  // namespace nlohmann

namespace com::korvel::sdk::message {

namespace {

using Json = nlohmann::ordered_json;

// The zone's standard name ("Europe/Berlin"): TZ when it names one, else the
// zone file /etc/localtime points into, else /etc/timezone, else "UTC".
std::string DeviceTimeZone() {
    // An empty TZ counts as unset. ":Europe/Paris" loses its colon, and an absolute path names a
    // file rather than a zone, so it falls through to the next source.
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        if (!name.empty() && name[0] != '/') return name;
    }
    std::error_code error;
    // Sets the error when the path is missing or is no symlink, which leads on to /etc/timezone. A
    // target of "/usr/share/zoneinfo/Europe/Berlin" gives "Europe/Berlin".
    const auto target = std::filesystem::read_symlink("/etc/localtime", error);
    if (!error) {
        const std::string text = target.string();
        const std::string marker = "zoneinfo/";
        if (auto at = text.find(marker); at != std::string::npos) return text.substr(at + marker.size());
    }
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file >> name && !name.empty()) return name;
    return "UTC";
}

// Preferred over the general overload for optionals, being more specialised. The key is written
// even when there is no value.
template <class T>
void Put(Json& json, const char* name, const std::optional<T>& value) {
    if (value) json[name] = *value;
    else json[name] = nullptr;
}
template <class T>
void Put(Json& json, const char* name, const T& value) {
    json[name] = value;
}

template <class T>
inline constexpr bool IS_SIGNED_INTEGER = std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, bool>;
template <class T>
struct IsIntegerList : std::false_type {};
template <class T>
struct IsIntegerList<std::vector<T>> : std::bool_constant<IS_SIGNED_INTEGER<T>> {};

// A whole number within T's range. The JSON library's own conversion casts any
// number, which is undefined for a double outside the range and silently cuts
// fractions or wraps large values.
template <class T>
T WholeNumber(const Json& json, const char* name) {
    // The upper bound for doubles is written as d < -LOW because the largest int64_t has no exact
    // double; converted, it would round up to 2^63 and let that value through. For int32_t,
    // 2147483647.0 passes and 2147483648.0 does not. Likewise 5.0 reads as 5, while 5.5 is
    // refused.
    constexpr double LOW = static_cast<double>(std::numeric_limits<T>::min());  // -2^(bits-1), exact
    // Tested first because is_number_integer is also true for unsigned values, and one above the
    // int64_t range would wrap if read as signed.
    if (json.is_number_unsigned()) {
        const auto u = json.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(u);
    } else if (json.is_number_integer()) {
        const auto i = json.get<int64_t>();
        if (i >= std::numeric_limits<T>::min() && i <= std::numeric_limits<T>::max()) return static_cast<T>(i);
    } else if (json.is_number_float()) {
        const double d = json.get<double>();
        if (std::trunc(d) == d && d >= LOW && d < -LOW) return static_cast<T>(d);
    } else {
        return json.template get<T>();  // not a number: the library's type error
    }
    // Reached when a number of any kind failed its range or fraction test.
    throw std::invalid_argument(std::string("\"") + name + "\": " + json.dump() + " is not a whole number in range");
}

// Chooses the conversion by type at compile time. Integer lists are converted element by element
// so that the range check applies inside them too; other types use the library's conversion.
template <class T>
T Read(const Json& json, const char* name) {
    if constexpr (IS_SIGNED_INTEGER<T>) {
        return WholeNumber<T>(json, name);
    } else if constexpr (IsIntegerList<T>::value) {
        // Not an array: the library's conversion is called for its type error.
        if (!json.is_array()) return json.template get<T>();
        T list;
        list.reserve(json.size());
        for (const Json& element : json) list.push_back(WholeNumber<typename T::value_type>(element, name));
        return list;
    } else {
        return json.template get<T>();
    }
}

// Missing and null members keep the default; a member of another type throws.
template <class T>
void Get(const Json& json, const char* name, T& value) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return;
    value = Read<T>(*it, name);
}
// Unlike the plain overload, a missing or null member clears the old value here.
template <class T>
void Get(const Json& json, const char* name, std::optional<T>& value) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) {
        value.reset();
        return;
    }
    value = Read<T>(*it, name);
}

}  // namespace

// Members appear in the text in the order of these calls, since ordered_json keeps insertion
// order.
void to_json(Json& json, const UserInfo& info) {
    json = Json::object();
    Put(json, "id", info.id);
    Put(json, "rank", info.rank);
    Put(json, "country", info.country);
    Put(json, "properties", info.properties);
}
void from_json(const Json& json, UserInfo& info) {
    // Needed because find on a non-object simply finds nothing, so an array or number would
    // otherwise read as a record of defaults.
    if (!json.is_object()) throw std::invalid_argument("a user record must be a JSON object");
    Get(json, "id", info.id);
    Get(json, "rank", info.rank);
    Get(json, "country", info.country);
    Get(json, "properties", info.properties);
}

namespace {

// Succeeds only if the whole text is consumed: "12" passes, while "12x", " 12" and "+12" fail. out
// may be changed even on failure, as with "12x", so callers must look at the result first.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// The default covers a missing key, malformed text and overflow alike; "3.0" also gives it,
// because parsing stops at the point.
int32_t UserInfo::GetIntProperty(const std::string& key, int32_t def) const {
    auto it = properties.find(key);
    int32_t value = 0;
    return it != properties.end() && ParseNumber(it->second, value) ? value : def;
}
// from_chars ignores the locale, so the decimal sign is a point on any device: "1.5" parses and
// "1,5" gives the default.
float UserInfo::GetFloatProperty(const std::string& key, float def) const {
    auto it = properties.find(key);
    float value = 0;
    return it != properties.end() && ParseNumber(it->second, value) ? value : def;
}
double UserInfo::GetDoubleProperty(const std::string& key, double def) const {
    auto it = properties.find(key);
    double value = 0;
    return it != properties.end() && ParseNumber(it->second, value) ? value : def;
}
// Compares with ASCII letters lowered, so "TRUE" works. Other texts, "1" and "0" included, give
// the default.
bool UserInfo::GetBooleanProperty(const std::string& key, bool def) const {
    auto it = properties.find(key);
    if (it == properties.end()) return def;
    std::string lower;
    for (char c : it->second) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true") return true;
    if (lower == "false") return false;
    return def;
}
// A stored empty string is returned as it is; only a missing key gives the default.
std::string UserInfo::GetProperty(const std::string& key, const std::string& def) const {
    auto it = properties.find(key);
    return it != properties.end() ? it->second : def;
}

// FromJson default-constructs the record, so a session being read also starts with these values
// before its members are applied.
CSInitSession::CSInitSession() : timeZone(DeviceTimeZone()), packageName(Engine::AppInfo::identifier()) {}

// One list of members per record, used in both directions.
#define KORVEL_RECORD_JSON(Type, ...)                                                   \
    void to_json(Json& json, const Type& r) {                                           \
        json = Json::object();                                                          \
        auto put = [&](const char* name, const auto& value) { Put(json, name, value); }; \
        auto& record = r;                                                               \
        __VA_ARGS__                                                                     \
    }
// The member's name becomes the JSON key, so renaming a member in the struct changes the message
// format.
#define M(name) put(#name, record.name);

// The order in each list is the order in the output. The read lists further down are separate, so
// a new member has to be added to both or it travels in one direction only.
KORVEL_RECORD_JSON(CSInitSession, M(accessToken) M(platform) M(version) M(timeZone) M(advertId) M(remoteConfigId)
                                      M(launchCount) M(packageName) M(appId) M(properties))
KORVEL_RECORD_JSON(CSGameSession, M(sessionTime) M(launchCount) M(sessionId) M(actions))
KORVEL_RECORD_JSON(CSUpdateProperty, M(keyValues) M(properties))
KORVEL_RECORD_JSON(CSLeaderBoard, M(leaderBoardId) M(from) M(to) M(properties))
KORVEL_RECORD_JSON(CSMyRank, M(leaderBoardId) M(above) M(below) M(properties))
KORVEL_RECORD_JSON(CSFetchRank, M(leaderBoardId) M(userId))
KORVEL_RECORD_JSON(CSRangeBoard, M(leaderBoardId) M(startScore) M(startScoreInclusive) M(endScore)
                                     M(endScoreInclusive) M(offset) M(count) M(properties))
KORVEL_RECORD_JSON(CSUserInfo, M(userId) M(properties))
KORVEL_RECORD_JSON(SCInitSession, M(accessToken) M(userInfo))
KORVEL_RECORD_JSON(SCGameSession, M(id))
KORVEL_RECORD_JSON(SCLeaderBoard, M(userInfos) M(leaderBoardId))
KORVEL_RECORD_JSON(SCMyRank, M(userInfos) M(leaderBoardId))
KORVEL_RECORD_JSON(SCRangeBoard, M(userInfos) M(leaderBoardId) M(offset) M(count))
KORVEL_RECORD_JSON(SCRankNotify, M(rankBelowFrom) M(rankBelowTo) M(below) M(above) M(rankAboveFrom) M(rankAboveTo)
                                     M(leaderBoardId))
KORVEL_RECORD_JSON(SCUpdateRank, M(id) M(rank) M(total) M(leaderBoardId))
KORVEL_RECORD_JSON(SCUserInfo, M(userInfo) M(userId))
#undef M
#undef KORVEL_RECORD_JSON

#define KORVEL_RECORD_READ(Type, ...)                                                  \
    void from_json(const Json& json, Type& r) {                                        \
        if (!json.is_object()) throw std::invalid_argument(#Type " must be a JSON object"); \
        auto& record = r;                                                              \
        __VA_ARGS__                                                                    \
    }
#define M(name) Get(json, #name, record.name);

KORVEL_RECORD_READ(SCInitSession, M(accessToken) M(userInfo))
KORVEL_RECORD_READ(SCGameSession, M(id))
KORVEL_RECORD_READ(SCLeaderBoard, M(userInfos) M(leaderBoardId))
KORVEL_RECORD_READ(SCMyRank, M(userInfos) M(leaderBoardId))
KORVEL_RECORD_READ(SCRangeBoard, M(userInfos) M(leaderBoardId) M(offset) M(count))
KORVEL_RECORD_READ(SCRankNotify, M(rankBelowFrom) M(rankBelowTo) M(below) M(above) M(rankAboveFrom) M(rankAboveTo)
                                     M(leaderBoardId))
KORVEL_RECORD_READ(SCUpdateRank, M(id) M(rank) M(total) M(leaderBoardId))
KORVEL_RECORD_READ(SCUserInfo, M(userInfo) M(userId))
KORVEL_RECORD_READ(CSInitSession, M(accessToken) M(platform) M(version) M(timeZone) M(advertId) M(remoteConfigId)
                                      M(launchCount) M(packageName) M(appId) M(properties))
KORVEL_RECORD_READ(CSGameSession, M(sessionTime) M(launchCount) M(sessionId) M(actions))
KORVEL_RECORD_READ(CSUpdateProperty, M(keyValues) M(properties))
KORVEL_RECORD_READ(CSLeaderBoard, M(leaderBoardId) M(from) M(to) M(properties))
KORVEL_RECORD_READ(CSMyRank, M(leaderBoardId) M(above) M(below) M(properties))
KORVEL_RECORD_READ(CSFetchRank, M(leaderBoardId) M(userId))
KORVEL_RECORD_READ(CSRangeBoard, M(leaderBoardId) M(startScore) M(startScoreInclusive) M(endScore)
                                     M(endScoreInclusive) M(offset) M(count) M(properties))
KORVEL_RECORD_READ(CSUserInfo, M(userId) M(properties))
#undef M
#undef KORVEL_RECORD_READ

template <class T>
std::string ToJson(const T& record) {
    // dump without arguments gives compact text and is strict: a string that is not valid UTF-8
    // throws the library's exception.
    return Json(record).dump();
}

template <class T>
T FromJson(const std::string& text) {
    // Turns the library's parse and type errors into std::invalid_argument. The checks in
    // WholeNumber and the from_json functions already throw that type and pass through, so callers
    // have one type to catch for a bad message.
    try {
        return Json::parse(text).get<T>();
    } catch (const nlohmann::json::exception& error) {
        throw std::invalid_argument(error.what());
    }
}

// The template bodies exist only in this source file, so other sources can link only against the
// types instantiated here. A new record needs its own line, or its ToJson and FromJson calls
// elsewhere fail at link time.
#define KORVEL_RECORD_INSTANTIATE(Type)                      \
    template std::string ToJson<Type>(const Type& record); \
    template Type FromJson<Type>(const std::string& text);
KORVEL_RECORD_INSTANTIATE(UserInfo)
KORVEL_RECORD_INSTANTIATE(CSInitSession)
KORVEL_RECORD_INSTANTIATE(CSGameSession)
KORVEL_RECORD_INSTANTIATE(CSUpdateProperty)
KORVEL_RECORD_INSTANTIATE(CSLeaderBoard)
KORVEL_RECORD_INSTANTIATE(CSMyRank)
KORVEL_RECORD_INSTANTIATE(CSFetchRank)
KORVEL_RECORD_INSTANTIATE(CSRangeBoard)
KORVEL_RECORD_INSTANTIATE(CSUserInfo)
KORVEL_RECORD_INSTANTIATE(SCInitSession)
KORVEL_RECORD_INSTANTIATE(SCGameSession)
KORVEL_RECORD_INSTANTIATE(SCLeaderBoard)
KORVEL_RECORD_INSTANTIATE(SCMyRank)
KORVEL_RECORD_INSTANTIATE(SCRangeBoard)
KORVEL_RECORD_INSTANTIATE(SCRankNotify)
KORVEL_RECORD_INSTANTIATE(SCUpdateRank)
KORVEL_RECORD_INSTANTIATE(SCUserInfo)
#undef KORVEL_RECORD_INSTANTIATE

}  // namespace com::korvel::sdk::message
