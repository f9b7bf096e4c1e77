#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Listener.h"
#include "engine/Object.h"
#include "sdk/server/ILogger.h"
#include "sdk/server/message/Messages.h"
#include "sdk/server/socket/SocketConnection.h"

namespace Korvel {

// The session and leaderboard client: opens an app session on connect, reports
// play-session totals when the app loses focus or pauses, sends logs, property
// updates and queries, and announces the service's answers on its events.
class ServerLogger : public SocketConnection, public ILogger {
public:
    static constexpr const char* OBJECT_NAME = "Korvel.ServerLogger";
    static constexpr int32_t PLATFORM = 4;

    std::vector<int32_t> sessionActions;
    float sessionTime = 0;
    std::optional<std::string> sessionId;
    int32_t appVersion = 1;
    int32_t appId = 1;
    std::optional<std::vector<std::string>> userProperties;
    Engine::ListenerList<const com::korvel::sdk::message::SCLeaderBoard&> OnLeaderBoard;
    Engine::ListenerList<const com::korvel::sdk::message::SCMyRank&> OnMyRank;
    Engine::ListenerList<const com::korvel::sdk::message::SCRangeBoard&> OnRangeBoard;
    Engine::ListenerList<const com::korvel::sdk::message::SCRankNotify&> OnRankNotify;
    Engine::ListenerList<const com::korvel::sdk::message::SCUpdateRank&> OnUpdateRank;
    Engine::ListenerList<const com::korvel::sdk::message::SCUserInfo&> OnUserInfo;
    std::vector<EventCache> listEventLogOffline;

    static ServerLogger* Instance() { return s_instance.get(); }
    // The game's one client, on an object kept across scenes, pointed at the
    // settings' service address. Nothing is made when that address is empty.
    static ServerLogger* CreateFromSettings();

    static void Init();
    static int32_t GetAppVersion();
    // Where the app version and the device id come from (the SDK sets them;
    // tests replace them). The device id answers asynchronously; empty means none.
    static void SetAppVersionSource(std::function<int32_t()> source);
    static void SetDeviceIdSource(std::function<void(std::function<void(const std::string&)>)> source);

    void BindFields(Engine::FieldVisitor& visitor) override;
    void OnConnectionCreated() override;
    void OnConnectionFirstFrame() override;
    void OnConnectionFrame() override;
    void OnAppFocus(bool focused) override;
    void OnAppPause(bool paused) override;
    void OnConnectionDestroying() override;
    void DeclareSocketHandlers(SocketHandlerDeclaration& declaration) override;

    void AddGameSession(const std::vector<int32_t>& actions);
    void Log(const std::string& eventName, const KeyValues& parameters) override;
    void LogAdRevenue(const std::string& source, double revenue, const std::string& currencyCode,
                      const KeyValues& otherParameters) override;
    void LogIAP(const std::string& productId, double revenue, const std::string& currencyCode,
                const std::string& receipt, const KeyValues& otherParameters) override;
    void UpdateProperty(const KeyValues& keyValues);
    void UpdateProperty(const std::optional<std::vector<std::string>>& properties, const KeyValues& keyValues);
    void GetLeaderBoard(int32_t leaderBoardId, int32_t from, int32_t to,
                        const std::optional<std::vector<std::string>>& properties);
    void GetMyRank(int32_t leaderBoardId, int32_t above, int32_t below,
                   const std::optional<std::vector<std::string>>& properties);
    void FetchRank(int32_t leaderBoardId, const std::optional<std::string>& userId);
    void GetRangeBoard(int32_t leaderBoardId, double startScore, bool startScoreInclusive, double endScore,
                       bool endScoreInclusive, int32_t offset, int32_t count,
                       const std::optional<std::vector<std::string>>& properties);
    void GetUserInfo(const std::optional<std::string>& userId, const std::optional<std::vector<std::string>>& properties);

    void OnInitSession(const com::korvel::sdk::message::SCInitSession& answer);
    void OnGameSession(const com::korvel::sdk::message::SCGameSession& answer);
    void ReceiveLeaderBoard(const com::korvel::sdk::message::SCLeaderBoard& answer);
    void ReceiveMyRank(const com::korvel::sdk::message::SCMyRank& answer);
    void ReceiveRankNotify(const com::korvel::sdk::message::SCRankNotify& answer);
    void ReceiveUpdateRank(const com::korvel::sdk::message::SCUpdateRank& answer);
    void ReceiveRangeBoard(const com::korvel::sdk::message::SCRangeBoard& answer);
    void ReceiveUserInfo(const com::korvel::sdk::message::SCUserInfo& answer);

    void SendInitSession();
    void SendGameSession();

    static void ResetForTests();

protected:
    void OnServerConnect(const std::string& nsp) override;
    void OnReconnect() override;

private:
    static Engine::Handle<ServerLogger> s_instance;
    bool _hadSession = false;
    uint64_t _appSessionRequest = 0;  // the app session whose device id is awaited
};

}  // namespace Korvel
