/*
 * Applies a versioned list from the built-in rows or from a download. The remote-configuration
 * event starts the LoadCSV routine, which hands the text to ParseCSV and the outcome to
 * OnDownloaded. That either saves the rows and moves the version up, or schedules the same event
 * handler again. ClearCached ends each path that starts no download.
 */
#include "game/shell/RemoteCSV.h"

#include <utility>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "sdk/FirebaseManager.h"
#include "tween/DelayedCall.h"

namespace Game {

using Korvel::FirebaseManager;

void RemoteCSV::OnCreated() {
    _onRemoteConfigLoaded =
        FirebaseManager::eventRemoteConfigLoaded.Listen(this, &RemoteCSV::FirebaseManager_EventRemoteConfigLoaded);
}

void RemoteCSV::OnDestroying() {
    if (_tween) _tween.Kill();
    // The routine dies with the component; its transfer has no one to answer.
    if (auto request = _request.lock()) request->Abort();
}

void RemoteCSV::OnFirstFrame() {
    // The version moves up only after the save returns true; otherwise the list still counts as
    // not applied.
    if (_versionLocal() < _versionDefault && SaveRemoteData()) Set_versionLocal(_versionDefault);
    ClearCached();
}

void RemoteCSV::FirebaseManager_EventRemoteConfigLoaded() {
    const int remote = _versionRemote();
    // With 2 applied, 4 built in and 3 announced nothing is downloaded, since 4 is not below 3; an
    // announced 5 would be.
    if (_versionLocal() < remote && _versionDefault < remote) {
        StartRoutine(LoadCSV());
        return;
    }
    ClearCached();
}

Engine::Routine RemoteCSV::LoadCSV() {
    std::string url = _urlRemote();
    if (url.empty()) url = _urlDefault;
    auto request = Engine::WebRequest::Get(url);
    request->SetRequestHeader("Content-Type", CONTENT_TYPE);
    // A longer answer ends the transfer as it arrives and fails the download.
    request->SetMaxBodyBytes(MAX_CSV_BYTES);
    request->Send();
    // Only a weak reference: the routine's own `request` keeps the transfer alive, and
    // OnDestroying can still reach it.
    _request = request;
    _loading = true;
    co_await Engine::WaitUntilDone(request);
    _loading = false;
    _request.reset();

    bool succeeded = false;
    // An empty answer also leaves `succeeded` false, so it is retried like a network error.
    if (request->result() != Engine::WebResult::Success) {
        Engine::Log::Debug("RemoteCSV: " + url + " failed: " + request->error());
    } else if (!request->text().empty()) {
        ParseCSV(request->text());
        succeeded = true;
    }
    OnDownloaded(succeeded);
}

void RemoteCSV::OnDownloaded(bool succeeded) {
    if (succeeded) {
        // Read again now: a newer load may have arrived while the list was on its way.
        if (SaveRemoteData()) Set_versionLocal(_versionRemote());
    } else if (_reloadAttempCount < _reloadAttempMax) {
        if (_tween) _tween.Kill();
        // The retry runs the whole handler, so the versions are compared afresh and a download no
        // longer needed is not started.
        _tween = Tween::DelayedCall(
                     _reloadInterval, [this] { FirebaseManager_EventRemoteConfigLoaded(); }, Tween::Clock::Real)
                     .StopWith(this);
        // Counted when scheduled: with a maximum of 3, the first three failures each schedule a
        // retry and the fourth does not, so one event leads to at most four downloads.
        ++_reloadAttempCount;
    }
    ClearCached();
}

void RemoteCSV::BindFields(Engine::FieldVisitor& v) {
    v.Field("_versionDefault", _versionDefault);
    v.Field("_urlDefault", _urlDefault);
    v.Field("_reloadAttempMax", _reloadAttempMax);
    v.Field("_reloadInterval", _reloadInterval);
}

}  // namespace Game
