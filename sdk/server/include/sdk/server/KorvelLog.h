#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "sdk/server/KorvelLogAnswers.h"
#include "sdk/server/LogValue.h"

namespace Korvel {

// The application version is not "major.minor" with a numeric minor part.
class VersionFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Client of the maker's HTTP log service. Every call is one GET whose path
// names the operation, the app and the device and whose query carries the
// call's parameters in the service's typed text encoding. Calls wait in a
// queue until a session is open (and until the player has allowed sharing,
// see DataSharing; refused, nothing is queued or sent); failed ones are retried a few times and then
// set aside for the next run.
//
// Every call not yet answered (queued, in flight or set aside) is also kept in
// the data folder (KorvelLogQueueFile) and queued again by the next run, so a
// run that ends while the service is unreachable loses nothing. The kept calls
// are bounded (MAX_ENTRIES calls, MAX_BYTES of URLs): past that the oldest are
// dropped with a warning. A call the service recorded just before a failure
// may arrive twice; that is accepted.
//
// Lives on its own scene object for the whole run, main thread only. Requests
// and waits are routines on this component and the transfers are pumped by
// the frame loop, so no frame ever waits on the network. Waits run on game
// time: they stand still while the time scale is 0.
class KorvelLog : public Engine::Component {
    ENGINE_COMPONENT(Korvel.KorvelLog)

    static constexpr const char* CLIENT_ID = "KorvelSdk.Log.clientId";
    static constexpr int32_t SESSION_START_RETRY_TIME = 5;
    // Session redirects followed at once in a row; after that the next start
    // waits SESSION_START_RETRY_TIME like a failed one.
    static constexpr int32_t MAX_SESSION_REDIRECTS = 5;
    static constexpr int32_t MAX_LOG_RETRIES = 5;
    static constexpr int32_t LOG_RETRY_TIME = 2;
    static constexpr const char* CHARS = "abcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int32_t CLIENT_ID_LENGTH = 24;
    // With this app token the client writes its debug lines; with any other it is silent.
    static constexpr const char* DEBUG_TOKEN = "vuzo";
    static constexpr const char* OBJECT_NAME = "KorvelLog";
    static constexpr int32_t PLATFORM = 4;
    static constexpr const char* SESSION_NULL_MESSAGE = "Session null. Call Start first";
    static constexpr const char* VERSION_FORMAT_MESSAGE =
        "Version Code format invalid. You murst use format: 1.1, 1.2, 1.3, ...";

    // Prefix of every request URL; a redirect answer replaces it.
    std::string baseUrl;
    // Empty until a session start succeeds; never cleared.
    std::string sessionId;
    std::string clientId;
    std::string appToken = DEBUG_TOKEN;
    int32_t appVersion = 1;
    int32_t platform = 0;
    bool autoStart = true;
    // True while one queued call is in flight.
    bool processPending = false;
    // Finished URLs waiting to be sent, oldest first.
    std::deque<UrlEntry> pendingRequests;

    // --- Static operations; they act on Instance(). ---

    // The one client, or nullptr before Init() and after it was destroyed.
    static KorvelLog* Instance();
    // Creates the scene object "KorvelLog" with the client on it. A second call
    // while the client lives returns the existing one instead of opening a
    // second session.
    static KorvelLog* Init();
    // Recomputed on every call; errors are logged and give 1.
    static int32_t GetAppVersion();
    // Sends or queues the event; `keyValues` is read in pairs (missing: none).
    static void Log(const std::string& eventName, const KeyValues& keyValues = {});
    static void SetProperties(const KeyValues& keyValues);
    // The player's data-sharing answer changed (DataSharing): a yes opens the
    // session and sends what waited; a no drops every call not yet answered,
    // stored ones included, and nothing is queued or sent from then on.
    static void SharingChanged();
    // Asks for stored properties. Without a session `done` gets status 1 and
    // SESSION_NULL_MESSAGE at once; with no keys nothing happens; otherwise
    // `done` gets the answer, or nothing when the request failed. Not queued.
    template <Engine::FieldRecord T>
    static void GetProperties(std::function<void(std::optional<GetPropertiesResponse<T>>)> done,
                              const std::vector<std::string>& keys);

    // The facade above this library supplies the app token (its settings
    // asset) and the A/B test group (-1: none). Read when a client is created
    // and by GetAppVersion; without them the debug token and no group apply.
    static void SetAppTokenSource(std::function<std::string()> source);
    static void SetAbTestIdSource(std::function<int32_t()> source);

    // --- Wire format, exposed for tests and benchmarks. ---

    // "{base}/{path}?{params}", without the "?" when there are no parameters.
    // Path parts are inserted as they are.
    static std::string BuildUrl(std::string_view baseUrl, std::string_view path, const LogParams& parameters);
    // key=encoded value for each entry in order, joined by "&"; keys as they are.
    static std::string BuildParams(const LogParams& parameters);
    // The typed text encoding ("_i3", "_bTrue", "_Sa;b", escaped text...).
    static std::string ConvertValue(const LogValue& value);
    // CLIENT_ID_LENGTH characters drawn from CHARS with the engine's generator.
    static std::string NewClientId();
    // The version rule on a given version string and A/B group; throws
    // VersionFormatError (or std::invalid_argument for a non-number part).
    static int32_t ComputeAppVersion(std::string_view version, int32_t abTestId);

    // --- Instance operations. ---

    // Opens a session unless one is open or an attempt is already under way;
    // retries every SESSION_START_RETRY_TIME seconds without limit.
    void SessionStart();
    // Sends the next queued call unless one is in flight.
    void ProcessPending();
    // Waits `seconds` of game time, then runs `action`.
    void DelayCall(double seconds, std::function<void()> action);
    bool hasSession() const { return !sessionId.empty(); }
    bool isDebug() const { return appToken == DEBUG_TOKEN; }
    // Calls not answered yet, in or out of the queue, oldest first: what the
    // data folder holds once the next save has run.
    std::vector<std::string> undeliveredCalls() const;

    // Removals alone (answers arriving) are written at most this often; a new
    // call is written at the end of its frame.
    static constexpr double STORE_SAVE_INTERVAL = 1.0;

protected:
    void OnCreated() override;
    void OnLateFrame() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;
    void OnDestroying() override;

private:
    struct PropertiesAnswer {
        enum class Outcome { NoSession, Failed, Answered };
        Outcome outcome = Outcome::Failed;
        Response response;
        const ClientDataReader* clientData = nullptr;  // valid during the callback only
    };
    static void RequestProperties(const std::vector<std::string>& keys,
                                  std::function<void(const PropertiesAnswer&)> done);

    void LogCall(const std::string& eventName, const KeyValues& keyValues);
    void SetPropertiesCall(const KeyValues& keyValues);
    void PropertiesCall(const std::vector<std::string>& keys, std::function<void(const PropertiesAnswer&)> done);
    void SendOrQueue(std::string url);
    // The stored calls: Track gives the new call's id, or 0 when the bound
    // dropped it at once (a call larger than the whole bound).
    uint64_t Track(const std::string& url);
    void Untrack(uint64_t id);
    bool IsTracked(uint64_t id) const { return id != 0 && _undelivered.count(id) != 0; }
    void LoadStoredCalls();
    void SaveStoredCalls();
    void ApplySharing();
    void DropUndelivered();
    void ReportDropped();
    void Request(std::string_view path, const LogParams& parameters, std::function<void(const std::string*)> done);
    void Request(std::string url, std::function<void(const std::string*)> done);
    std::string LoadOrCreateClientId() const;
    void Debug(std::string_view text) const;

    Engine::Routine SessionStartRoutine();
    Engine::Routine SendDirectRoutine(std::string url, uint64_t id);
    Engine::Routine SendQueuedRoutine(UrlEntry entry);
    Engine::Routine DelayRoutine(double seconds, std::function<void()> action);
    // Calls `done` with the body of a 2xx answer, or with nullptr.
    Engine::Routine DoRequest(std::string url, std::function<void(const std::string*)> done);

    int _requestTimeout = 0;
    bool _sessionStarting = false;

    std::string _storePath;
    std::map<uint64_t, std::string> _undelivered;  // by id: oldest first
    size_t _undeliveredBytes = 0;
    uint64_t _nextId = 1;
    size_t _droppedUnreported = 0;
    bool _storeChanged = false;
    bool _storeGrew = false;
    double _lastStoreSave = 0;

    static Engine::Handle<KorvelLog> s_instance;
    static std::function<std::string()> s_appTokenSource;
    static std::function<int32_t()> s_abTestIdSource;
};

template <Engine::FieldRecord T>
void KorvelLog::GetProperties(std::function<void(std::optional<GetPropertiesResponse<T>>)> done,
                              const std::vector<std::string>& keys) {
    RequestProperties(keys, [done = std::move(done)](const PropertiesAnswer& answer) {
        if (!done) return;
        if (answer.outcome == PropertiesAnswer::Outcome::NoSession) {
            done(GetPropertiesResponse<T>(1, SESSION_NULL_MESSAGE));
            return;
        }
        if (answer.outcome != PropertiesAnswer::Outcome::Answered || answer.clientData == nullptr) {
            done(std::nullopt);
            return;
        }
        GetPropertiesResponse<T> response(answer.response.status, answer.response.message);
        const bool read = answer.clientData->Read(
            [&response](Engine::FieldVisitor& visitor) { Engine::BindRecordFields(visitor, response.clientData); });
        if (read) done(std::move(response));
        else done(std::nullopt);
    });
}

}  // namespace Korvel
