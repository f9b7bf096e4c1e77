/*
 * Runs the client's single logging connection: it reports app sessions, game sessions, events and
 * property changes, and hands leaderboard and user answers to subscribers. On connect or reconnect
 * it asks for a device id, then sends the app session ahead of the messages kept while offline.
 * The access token in the answer is saved in RemotePref and goes out with the next app session.
 * Play time and actions gather in the component and are reported when the app loses focus or
 * pauses. The static instance is set when the connection is created, and Init has no effect before
 * that.
 */
#include "sdk/server/ServerLogger.h"

#include <nlohmann/json.hpp>

#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "platform/Attribution.h"
#include "sdk/server/SessionConfig.h"
#include "sdk/server/pref/RemotePref.h"

namespace Korvel {

namespace message = com::korvel::sdk::message;
using Core::Pref::RemotePref;

Engine::Handle<ServerLogger> ServerLogger::s_instance;

namespace {

// Optional replacements set by the host. While they are empty, the version is 1 and the device id
// comes from Platform::Attribution.
std::function<int32_t()> s_appVersionSource;
std::function<void(std::function<void(const std::string&)>)> s_deviceIdSource;

bool IsPresent(const LogValue& value) { return !value.isNone(); }

}  // namespace

// Returns the existing logger if there is one. With no config asset the default address is used,
// but a config whose address is empty yields null and creates nothing.
ServerLogger* ServerLogger::CreateFromSettings() {
    if (ServerLogger* existing = Instance()) return existing;
    const SessionConfig* config = SessionConfig::Load();
    const std::string address = config ? config->serverAddress : std::string(SessionConfig::DEFAULT_SERVER_ADDRESS);
    if (address.empty()) return nullptr;
    Engine::SceneObject* object = Engine::SceneObject::Create(OBJECT_NAME);
    // The object stays inactive until the address and the CA file are set, so that the component
    // is fully configured by the time it is activated.
    object->SetActive(false);
    auto* logger = object->AddComponent<ServerLogger>();
    logger->serverAddress = address;
    if (config) logger->caFile = config->caFile;
    object->SetActive(true);
    return logger;
}

void ServerLogger::Init() {
    Engine::Log::Debug("Init ServerLogger");
    if (ServerLogger* logger = Instance()) {
        logger->appId = -1;
        logger->appVersion = GetAppVersion();
    }
}

int32_t ServerLogger::GetAppVersion() { return s_appVersionSource ? s_appVersionSource() : 1; }

void ServerLogger::SetAppVersionSource(std::function<int32_t()> source) { s_appVersionSource = std::move(source); }

void ServerLogger::SetDeviceIdSource(std::function<void(std::function<void(const std::string&)>)> source) {
    s_deviceIdSource = std::move(source);
}

void ServerLogger::ResetForTests() {
    s_instance = nullptr;
    s_appVersionSource = nullptr;
    s_deviceIdSource = nullptr;
}

void ServerLogger::BindFields(Engine::FieldVisitor& visitor) {
    SocketConnection::BindFields(visitor);
    visitor.Field("appVersion", appVersion);
    visitor.Field("appId", appId);
}

void ServerLogger::OnConnectionCreated() {
    s_instance = this;
}

// Counting here and not on connect keeps a reconnect from passing as another launch. Both session
// messages read the count back from RemotePref.
void ServerLogger::OnConnectionFirstFrame() {
    RemotePref& pref = RemotePref::Instance();
    pref.SetLaunchCount(pref.LaunchCount() + 1);
    pref.Save();
}

// A running total in the engine's time units; sending a game session does not reset it.
void ServerLogger::OnConnectionFrame() {
    sessionTime += Engine::Time::deltaTime();
}

void ServerLogger::OnAppFocus(bool focused) {
    if (!focused) SendGameSession();
}

void ServerLogger::OnAppPause(bool paused) {
    if (paused) SendGameSession();
}

// The check leaves the static handle alone when another logger has since taken this one's place.
void ServerLogger::OnConnectionDestroying() {
    if (s_instance.get() == this) s_instance = nullptr;
}

void ServerLogger::DeclareSocketHandlers(SocketHandlerDeclaration& d) {
    d.On(this, &ServerLogger::OnInitSession);
    d.On(this, &ServerLogger::OnGameSession);
    d.On(this, &ServerLogger::ReceiveLeaderBoard);
    d.On(this, &ServerLogger::ReceiveMyRank);
    d.On(this, &ServerLogger::ReceiveRankNotify);
    d.On(this, &ServerLogger::ReceiveUpdateRank);
    d.On(this, &ServerLogger::ReceiveRangeBoard);
    d.On(this, &ServerLogger::ReceiveUserInfo);
}

void ServerLogger::OnServerConnect(const std::string&) {
    // Later sessions are announced as "reconnect", which sends the app session
    // itself; one app session per connection.
    if (_hadSession) return;
    _hadSession = true;
    SendInitSession();
}

void ServerLogger::OnReconnect() {
    SendInitSession();
}

// Fills the record at once but sends it only when the device id arrives, which may be after this
// method has returned. The record is shared so that the copyable callback can keep it alive and
// add the id. Token, counts and properties are therefore those of the moment of the call.
void ServerLogger::SendInitSession() {
    auto record = std::make_shared<message::CSInitSession>();
    const RemotePref& pref = RemotePref::Instance();
    record->appId = appId;
    record->accessToken = pref.AccessToken();
    record->platform = PLATFORM;
    record->properties = userProperties;
    record->version = appVersion;
    record->launchCount = pref.LaunchCount();
    record->remoteConfigId = pref.RemoteConfigId();
    // What was kept while offline belongs to this player: the service must
    // hear the app session first, so the kept emits wait for the device id.
    if (socketManager) socketManager->HoldKept();
    // Numbers the requests so that only the newest answer counts. If a reconnect makes request 2
    // while 1 is still waiting, the answer to 1 finds 2 in the field and stops, neither sending a
    // session nor releasing the kept emits.
    const uint64_t request = ++_appSessionRequest;
    // A handle instead of a bare this, because the answer may come after the component is gone;
    // get() is tested for null before use.
    Engine::Handle<ServerLogger> self(this);
    auto answer = [self, record, request](const std::string& deviceId) {
        ServerLogger* logger = self.get();
        if (!logger || request != logger->_appSessionRequest || !logger->socketManager) return;  // a later session asked again
        if (deviceId.empty()) {  // no device id: no app session
            // Without this the emits held above would go on waiting for an app session that this
            // request will not send.
            logger->socketManager->ReleaseKept();
            return;
        }
        record->advertId = deviceId;
        logger->socketManager->EmitFirst(message::CSInitSession::EVENT_IO, message::ToJson(*record));
    };
    if (s_deviceIdSource) s_deviceIdSource(answer);
    else Platform::Attribution::GetDeviceId(answer);
}

// Reports totals so far, not the change since the last report, so a focus loss followed by a pause
// sends the same actions twice. The session id is the one OnGameSession last stored from an
// answer.
void ServerLogger::SendGameSession() {
    message::CSGameSession record;
    record.sessionTime = sessionTime;
    record.launchCount = RemotePref::Instance().LaunchCount();
    record.sessionId = sessionId;
    record.actions = sessionActions;
    Send(record);
}

void ServerLogger::AddGameSession(const std::vector<int32_t>& actions) {
    sessionActions.insert(sessionActions.end(), actions.begin(), actions.end());
}

// The list alternates keys and values. An empty list, an odd count or a missing socket manager
// drops the whole event, while a none value drops just its own pair: {"level", 3, "skin", none}
// sends level and the event name.
void ServerLogger::Log(const std::string& eventName, const KeyValues& parameters) {
    if (parameters.empty() || parameters.size() % 2 != 0 || !socketManager) return;
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
        if (!IsPresent(parameters[i]) || !IsPresent(parameters[i + 1])) continue;
        const std::string key = parameters[i].ToText();
        // "event" is the client's own member; a later duplicate key keeps the first place, last value.
        if (key == "event") continue;
        map[key] = parameters[i + 1].ToText();
    }
    map["event"] = eventName;
    Send(message::Events::LOG, map.dump());
}

// The caller's pairs follow the fixed ones, so a second "revenue" among them replaces the value
// given here. An odd number of extra entries makes the whole list odd, and Log then drops the
// event.
void ServerLogger::LogAdRevenue(const std::string& source, double revenue, const std::string& currencyCode,
                                const KeyValues& otherParameters) {
    KeyValues values = {"source", source, "revenue", revenue, "currency", currencyCode};
    values.insert(values.end(), otherParameters.begin(), otherParameters.end());
    Log("ad_revenue", values);
}

void ServerLogger::LogIAP(const std::string& productId, double revenue, const std::string& currencyCode,
                          const std::string& receipt, const KeyValues& otherParameters) {
    // These eight entries are four whole pairs; one stray extra entry makes nine, which Log
    // refuses.
    KeyValues values = {"product_id", productId, "receipt", receipt, "revenue", revenue, "currency", currencyCode};
    values.insert(values.end(), otherParameters.begin(), otherParameters.end());
    Log("in_app_purchase", values);
}

void ServerLogger::UpdateProperty(const KeyValues& keyValues) { UpdateProperty(std::nullopt, keyValues); }

// Unlike Log, this accepts an odd count: the loop bound skips a trailing key, so three entries
// give one pair. The record is sent even if each pair was skipped for a none value.
void ServerLogger::UpdateProperty(const std::optional<std::vector<std::string>>& properties,
                                  const KeyValues& keyValues) {
    if (keyValues.empty()) return;
    message::CSUpdateProperty record;
    for (size_t i = 0; i + 1 < keyValues.size(); i += 2) {
        if (!IsPresent(keyValues[i]) || !IsPresent(keyValues[i + 1])) continue;
        record.keyValues[keyValues[i].ToText()] = keyValues[i + 1].ToText();
    }
    record.properties = properties;
    Send(record);
}

// The result does not come back from this call; it reaches OnLeaderBoard subscribers through
// ReceiveLeaderBoard.
void ServerLogger::GetLeaderBoard(int32_t leaderBoardId, int32_t from, int32_t to,
                                  const std::optional<std::vector<std::string>>& properties) {
    Send(message::CSLeaderBoard{leaderBoardId, from, to, properties});
}

void ServerLogger::GetMyRank(int32_t leaderBoardId, int32_t above, int32_t below,
                             const std::optional<std::vector<std::string>>& properties) {
    Send(message::CSMyRank{leaderBoardId, above, below, properties});
}

void ServerLogger::FetchRank(int32_t leaderBoardId, const std::optional<std::string>& userId) {
    Send(message::CSFetchRank{leaderBoardId, userId});
}

void ServerLogger::GetRangeBoard(int32_t leaderBoardId, double startScore, bool startScoreInclusive, double endScore,
                                 bool endScoreInclusive, int32_t offset, int32_t count,
                                 const std::optional<std::vector<std::string>>& properties) {
    // Values fill the message by position, so their order must follow its members; a swap of the
    // two scores or the two flags would still compile.
    Send(message::CSRangeBoard{leaderBoardId, startScore, startScoreInclusive, endScore, endScoreInclusive, offset,
                               count, properties});
}

void ServerLogger::GetUserInfo(const std::optional<std::string>& userId,
                               const std::optional<std::vector<std::string>>& properties) {
    Send(message::CSUserInfo{userId, properties});
}

void ServerLogger::OnInitSession(const message::SCInitSession& answer) {
    RemotePref& pref = RemotePref::Instance();
    pref.SetAccessToken(answer.accessToken);
    pref.SetUserInfo(answer.userInfo);
    pref.Save();
    // Works on a parsed copy, so erasing the token changes the log text alone and not the answer.
    auto logged = nlohmann::ordered_json::parse(message::ToJson(answer));
    logged.erase("accessToken");  // a credential: never in the log
    Engine::Log::Debug("OnInitSession: " + logged.dump());
}

void ServerLogger::OnGameSession(const message::SCGameSession& answer) {
    Engine::Log::Debug("ServerLogger: OnGameSession, sessionId=" + answer.id.value_or(""));
    sessionId = answer.id;
    // The loop runs over a copy, so a change to the member list while Log runs cannot invalidate
    // the iteration.
    const auto offline = listEventLogOffline;
    for (const auto& entry : offline) Log(entry.eventName, entry.parameters);
}

// Subscribers hear the answer before it is logged; the receivers below keep the same order.
void ServerLogger::ReceiveLeaderBoard(const message::SCLeaderBoard& answer) {
    OnLeaderBoard.Invoke(answer);
    Engine::Log::Debug("ReceiveLeaderBoard: " + message::ToJson(answer));
}
void ServerLogger::ReceiveMyRank(const message::SCMyRank& answer) {
    OnMyRank.Invoke(answer);
    Engine::Log::Debug("ReceiveMyRank: " + message::ToJson(answer));
}
void ServerLogger::ReceiveRankNotify(const message::SCRankNotify& answer) {
    OnRankNotify.Invoke(answer);
    Engine::Log::Debug("ReceiveRankNotify: " + message::ToJson(answer));
}
void ServerLogger::ReceiveUpdateRank(const message::SCUpdateRank& answer) {
    OnUpdateRank.Invoke(answer);
    Engine::Log::Debug("ReceiveUpdateRank: " + message::ToJson(answer));
}
void ServerLogger::ReceiveRangeBoard(const message::SCRangeBoard& answer) {
    OnRangeBoard.Invoke(answer);
    Engine::Log::Debug("ReceiveRangeBoard: " + message::ToJson(answer));
}
void ServerLogger::ReceiveUserInfo(const message::SCUserInfo& answer) {
    OnUserInfo.Invoke(answer);
    Engine::Log::Debug("ReceiveUserInfo: " + message::ToJson(answer));
}

}  // namespace Korvel
