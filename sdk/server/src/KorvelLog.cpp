#include "sdk/server/KorvelLog.h"

#include <algorithm>
#include <memory>

#include "LogAnswers.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/StoredSettings.h"
#include "engine/WebRequest.h"
#include "engine/World.h"
#include "engine/Time.h"
#include "sdk/server/DataSharing.h"
#include "sdk/server/KorvelLogConfig.h"
#include "sdk/server/KorvelLogQueueFile.h"

namespace Korvel {

Engine::Handle<KorvelLog> KorvelLog::s_instance;
std::function<std::string()> KorvelLog::s_appTokenSource;
std::function<int32_t()> KorvelLog::s_abTestIdSource;

namespace {

bool IsClientIdChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A stored id goes into request paths unescaped, so one edited into
// something else is replaced rather than sent.
bool IsUsableClientId(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), IsClientIdChar);
}

}  // namespace

// --- Static operations ---

KorvelLog* KorvelLog::Instance() { return s_instance.get(); }

KorvelLog* KorvelLog::Init() {
    if (KorvelLog* existing = Instance()) return existing;
    Engine::SceneObject* object = Engine::SceneObject::Create(OBJECT_NAME);
    return object->AddComponent<KorvelLog>();
}

void KorvelLog::Log(const std::string& eventName, const KeyValues& keyValues) {
    if (KorvelLog* log = Instance()) log->LogCall(eventName, keyValues);
    else Engine::Log::Warning("KorvelLog: not started, \"" + eventName + "\" dropped");
}

void KorvelLog::SetProperties(const KeyValues& keyValues) {
    if (KorvelLog* log = Instance()) log->SetPropertiesCall(keyValues);
    else Engine::Log::Warning("KorvelLog: not started, property update dropped");
}

void KorvelLog::RequestProperties(const std::vector<std::string>& keys,
                                  std::function<void(const PropertiesAnswer&)> done) {
    KorvelLog* log = Instance();
    // Without the player's leave a query would tell the service about the device.
    if (log == nullptr || !log->hasSession() || !DataSharing::allowed()) {
        PropertiesAnswer answer;
        answer.outcome = PropertiesAnswer::Outcome::NoSession;
        done(answer);
        return;
    }
    log->PropertiesCall(keys, std::move(done));
}

void KorvelLog::SharingChanged() {
    if (KorvelLog* log = Instance()) log->ApplySharing();
}

void KorvelLog::SetAppTokenSource(std::function<std::string()> source) { s_appTokenSource = std::move(source); }

void KorvelLog::SetAbTestIdSource(std::function<int32_t()> source) { s_abTestIdSource = std::move(source); }

std::string KorvelLog::NewClientId() {
    static constexpr std::string_view ALPHABET = CHARS;
    std::string id;
    id.reserve(CLIENT_ID_LENGTH);
    for (int32_t i = 0; i < CLIENT_ID_LENGTH; ++i)
        id += ALPHABET[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(ALPHABET.size())))];
    return id;
}

// --- Lifecycle ---

void KorvelLog::OnCreated() {
    s_instance = this;
    Engine::KeepAcrossScenes(sceneObject());
    platform = PLATFORM;

    const KorvelLogConfig* config = KorvelLogConfig::Load();
    // A base URL set on the component before it came alive wins over the asset.
    if (baseUrl.empty()) baseUrl = config ? config->baseUrl : KorvelLogConfig::DEFAULT_BASE_URL;
    _requestTimeout = config ? config->requestTimeout : KorvelLogConfig::DEFAULT_REQUEST_TIMEOUT;
    if (_requestTimeout < 0) _requestTimeout = KorvelLogConfig::DEFAULT_REQUEST_TIMEOUT;

    clientId = LoadOrCreateClientId();
    if (s_appTokenSource) appToken = s_appTokenSource();
    appVersion = GetAppVersion();
    LoadStoredCalls();
    if (autoStart) SessionStart();
}

void KorvelLog::OnLateFrame() {
    if (_storeGrew || (_storeChanged && Engine::Time::unscaledTime() - _lastStoreSave >= STORE_SAVE_INTERVAL))
        SaveStoredCalls();
}

void KorvelLog::OnAppPause(bool paused) {
    // A paused phone app may be killed without another word.
    if (paused && _storeChanged) SaveStoredCalls();
}

void KorvelLog::OnAppQuit() {
    if (_storeChanged) SaveStoredCalls();
}

void KorvelLog::OnDestroying() {
    // Requests still in flight are abandoned with the client; their calls stay stored.
    if (_storeChanged) SaveStoredCalls();
    if (s_instance == this) s_instance.Reset();
}

std::string KorvelLog::LoadOrCreateClientId() const {
    std::string id = Engine::StoredSettings::GetString(CLIENT_ID, "");
    if (IsUsableClientId(id)) return id;
    if (!id.empty()) Engine::Log::Warning("KorvelLog: stored client id is not usable in a URL; a new one is made");
    id = NewClientId();
    Engine::StoredSettings::SetString(CLIENT_ID, id);
    // Written at once: an id lost to a crash would count this device twice.
    Engine::StoredSettings::Save();
    return id;
}

void KorvelLog::Debug(std::string_view text) const {
    if (isDebug()) Engine::Log::Debug(text);
}

// --- Stored calls ---

void KorvelLog::LoadStoredCalls() {
    _storePath = KorvelLogQueueFile::DefaultPath();
    std::vector<std::string> stored = KorvelLogQueueFile::Load(_storePath);
    if (DataSharing::refused()) {
        // Kept from a run before the player said no: they must never go.
        _storeChanged = !stored.empty();
        return;
    }
    for (std::string& url : stored) {
        if (const uint64_t id = Track(url)) pendingRequests.emplace_back(std::move(url), 0, id);
    }
    // Loading alone changes nothing on disk unless the bound dropped some.
    _storeGrew = false;
    _storeChanged = _droppedUnreported > 0;
    ReportDropped();
}

uint64_t KorvelLog::Track(const std::string& url) {
    const uint64_t id = _nextId++;
    _undelivered.emplace(id, url);
    _undeliveredBytes += url.size();
    _storeChanged = true;
    _storeGrew = true;
    while (_undelivered.size() > KorvelLogQueueFile::MAX_ENTRIES || _undeliveredBytes > KorvelLogQueueFile::MAX_BYTES) {
        const auto oldest = _undelivered.begin();
        const uint64_t dropped = oldest->first;
        _undeliveredBytes -= oldest->second.size();
        _undelivered.erase(oldest);
        std::erase_if(pendingRequests, [dropped](const UrlEntry& entry) { return entry.id == dropped; });
        ++_droppedUnreported;
    }
    return IsTracked(id) ? id : 0;
}

void KorvelLog::Untrack(uint64_t id) {
    const auto found = _undelivered.find(id);
    if (found == _undelivered.end()) return;
    _undeliveredBytes -= found->second.size();
    _undelivered.erase(found);
    _storeChanged = true;
}

std::vector<std::string> KorvelLog::undeliveredCalls() const {
    std::vector<std::string> urls;
    urls.reserve(_undelivered.size());
    for (const auto& [id, url] : _undelivered) urls.push_back(url);
    return urls;
}

void KorvelLog::SaveStoredCalls() {
    ReportDropped();
    if (_storePath.empty()) return;
    // A failed save stays due, so the next frame tries again.
    if (!KorvelLogQueueFile::Save(_storePath, undeliveredCalls())) return;
    _storeChanged = false;
    _storeGrew = false;
    _lastStoreSave = Engine::Time::unscaledTime();
}

void KorvelLog::ReportDropped() {
    if (_droppedUnreported == 0) return;
    Engine::Log::Warning("KorvelLog: pending calls over their bound of " + std::to_string(KorvelLogQueueFile::MAX_ENTRIES) +
                         " calls or " + std::to_string(KorvelLogQueueFile::MAX_BYTES) + " bytes: the " +
                         std::to_string(_droppedUnreported) + " oldest were dropped");
    _droppedUnreported = 0;
}

void KorvelLog::DropUndelivered() {
    if (_undelivered.empty() && pendingRequests.empty()) return;
    Debug("sharing refused: " + std::to_string(_undelivered.size()) + " calls dropped");
    pendingRequests.clear();
    _undelivered.clear();
    _undeliveredBytes = 0;
    _storeChanged = true;
    // At once: a kill before the next save must not leave them for the next run.
    SaveStoredCalls();
}

void KorvelLog::ApplySharing() {
    switch (DataSharing::choice()) {
        case SharingChoice::Allowed:
            SessionStart();
            if (hasSession()) ProcessPending();
            break;
        case SharingChoice::Refused: DropUndelivered(); break;
        case SharingChoice::Undecided: break;
    }
}

// --- Session ---

void KorvelLog::SessionStart() {
    // Even the session start names the app and the device.
    if (!DataSharing::allowed()) return;
    if (hasSession() || _sessionStarting) return;
    _sessionStarting = true;
    StartRoutine(SessionStartRoutine());
}

Engine::Routine KorvelLog::SessionStartRoutine() {
    // Redirects followed in a row. A service that keeps redirecting (to
    // itself, or round a loop) would otherwise be asked again at once for
    // ever and no call would ever leave the queue.
    int32_t redirects = 0;
    while (!hasSession()) {
        // The player withdrew while a retry waited; a later yes starts afresh.
        if (!DataSharing::allowed()) break;
        const std::string path = "session_start/" + appToken + "/" + clientId + "?version=_i" +
                                 std::to_string(appVersion) + "&platform=_i" + std::to_string(platform);
        std::optional<SessionStartResponse> answer;
        co_await DoRequest(BuildUrl(baseUrl, path, {}), [&answer](const std::string* body) {
            if (body != nullptr) answer = Detail::ReadSessionStartResponse(*body);
        });
        if (answer && answer->status == SessionStartResponse::STATUS_REDIRECT) {
            if (const std::string refusal = Engine::RedirectRefusal(baseUrl, answer->baseUrl); refusal.empty()) {
                baseUrl = answer->baseUrl;
                if (++redirects < MAX_SESSION_REDIRECTS) continue;
                Engine::Log::Warning("KorvelLog: " + std::to_string(redirects) +
                                     " session redirects in a row; the next session start waits " +
                                     std::to_string(SESSION_START_RETRY_TIME) + " s");
            } else {
                Engine::Log::Warning("KorvelLog: session redirect to \"" + answer->baseUrl + "\" ignored: " + refusal);
            }
        } else if (answer && answer->status == SessionStartResponse::STATUS_OK) {
            if (!answer->sessionId.empty()) {
                sessionId = answer->sessionId;
                Debug("sessionId: " + sessionId);
                _sessionStarting = false;
                ProcessPending();
                co_return;
            }
            // Taking this answer as a session would leave every call queued for
            // the rest of the run, so it is retried like a failure.
            Engine::Log::Warning("KorvelLog: session start answered OK without a session id");
        }
        redirects = 0;
        co_await Engine::WaitGameSeconds(SESSION_START_RETRY_TIME);
    }
    _sessionStarting = false;
}

// --- Calls ---

void KorvelLog::LogCall(const std::string& eventName, const KeyValues& keyValues) {
    const std::string path = "log/" + appToken + "/" + clientId + "/" + eventName;
    SendOrQueue(BuildUrl(baseUrl, path, LogParams::FromKeyValues(keyValues)));
}

void KorvelLog::SetPropertiesCall(const KeyValues& keyValues) {
    const std::string path = "set/" + appToken + "/" + clientId;
    SendOrQueue(BuildUrl(baseUrl, path, LogParams::FromKeyValues(keyValues)));
}

void KorvelLog::PropertiesCall(const std::vector<std::string>& keys, std::function<void(const PropertiesAnswer&)> done) {
    if (keys.empty()) {
        Debug("Empty keys. Ignore request!");
        return;
    }
    LogParams parameters;
    parameters.Set("keys", LogValue(keys));
    Request("get/" + appToken + "/" + clientId, parameters, [done = std::move(done)](const std::string* body) {
        PropertiesAnswer answer;
        answer.outcome = PropertiesAnswer::Outcome::Failed;
        if (body != nullptr) {
            Detail::ReadPropertiesAnswer(*body, [&](const Response& response, const ClientDataReader& data) {
                answer.outcome = PropertiesAnswer::Outcome::Answered;
                answer.response = response;
                answer.clientData = &data;
                done(answer);
            });
            if (answer.outcome == PropertiesAnswer::Outcome::Answered) return;
        }
        done(answer);
    });
}

void KorvelLog::SendOrQueue(std::string url) {
    if (DataSharing::refused()) return;
    const uint64_t id = Track(url);
    if (id == 0) return;
    // Undecided: the call waits in the queue for the player's answer.
    if (hasSession() && DataSharing::allowed()) {
        StartRoutine(SendDirectRoutine(std::move(url), id));
        return;
    }
    Debug("add queue: " + url);
    pendingRequests.emplace_back(std::move(url), 0, id);
}

Engine::Routine KorvelLog::SendDirectRoutine(std::string url, uint64_t id) {
    bool delivered = false;
    // Any readable answer counts as delivered, whatever its status.
    co_await DoRequest(url, [&delivered](const std::string* body) {
        delivered = body != nullptr && Detail::ReadResponse(*body).has_value();
    });
    if (delivered) {
        Untrack(id);
        co_return;
    }
    // Dropped by the bound while it was in flight: nothing left to retry.
    if (!IsTracked(id)) co_return;
    pendingRequests.emplace_back(std::move(url), 1, id);
    ProcessPending();
}

// --- Queue ---

void KorvelLog::ProcessPending() {
    if (processPending || !DataSharing::allowed()) return;
    Debug("queue: " + std::to_string(pendingRequests.size()));
    if (pendingRequests.empty()) return;
    UrlEntry entry = std::move(pendingRequests.front());
    pendingRequests.pop_front();
    processPending = true;
    StartRoutine(SendQueuedRoutine(std::move(entry)));
}

Engine::Routine KorvelLog::SendQueuedRoutine(UrlEntry entry) {
    bool delivered = false;
    co_await DoRequest(entry.url, [&delivered](const std::string* body) {
        delivered = body != nullptr && Detail::ReadResponse(*body).has_value();
    });
    processPending = false;
    if (delivered) {
        Untrack(entry.id);
    } else if (IsTracked(entry.id) || entry.id == 0) {
        entry.retryCount += 1;
        if (entry.retryCount <= MAX_LOG_RETRIES) {
            pendingRequests.push_front(std::move(entry));
            DelayCall(LOG_RETRY_TIME, [this] { ProcessPending(); });
            co_return;
        }
        // Out of this run's queue, but still stored: the next run sends it
        // again, so a long outage after the session opened loses nothing.
        Debug("discard log: " + entry.url);
    }
    ProcessPending();
}

void KorvelLog::DelayCall(double seconds, std::function<void()> action) {
    StartRoutine(DelayRoutine(seconds, std::move(action)));
}

Engine::Routine KorvelLog::DelayRoutine(double seconds, std::function<void()> action) {
    co_await Engine::WaitGameSeconds(seconds);
    if (action) action();
}

// --- Requests ---

void KorvelLog::Request(std::string_view path, const LogParams& parameters, std::function<void(const std::string*)> done) {
    Request(BuildUrl(baseUrl, path, parameters), std::move(done));
}

void KorvelLog::Request(std::string url, std::function<void(const std::string*)> done) {
    StartRoutine(DoRequest(std::move(url), std::move(done)));
}

Engine::Routine KorvelLog::DoRequest(std::string url, std::function<void(const std::string*)> done) {
    Debug(url);
    std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(url);
    request->SetTimeout(_requestTimeout);
    request->Send();
    co_await Engine::WaitUntilDone(std::shared_ptr<const Engine::AsyncOperation>(request));
    const long code = request->responseCode();
    if (request->result() == Engine::WebResult::Success && code >= 200 && code < 300) {
        Debug(request->text());
        if (done) done(&request->text());
    } else if (done) {
        done(nullptr);
    }
}

}  // namespace Korvel
