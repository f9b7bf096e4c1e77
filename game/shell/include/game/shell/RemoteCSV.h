#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Component.h"
#include "engine/FieldVisitor.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "tween/Handle.h"

namespace Engine {
class WebRequest;
}

namespace Game {

// A list shipped with the game under a version number, replaced by a newer one
// downloaded as CSV when remote configuration announces a higher version.
// This base keeps the versions, downloads and retries; a derived list says
// where its versions live, how its text reads and where its rows go.
//
// The built-in list is applied on the first frame when the applied version is
// older. Each remote-configuration load compares the announced version with
// both the applied and the built-in one and downloads only when it is newer
// than both. A failed download is retried up to `_reloadAttempMax` times,
// `_reloadInterval` seconds of real time apart; the count is never reset, so
// once it is used up each remote-configuration load gets a single attempt.
class RemoteCSV : public Engine::Component {
    ENGINE_COMPONENT(Game.RemoteCSV)

public:
    // A list is held in memory whole, so a bigger answer (a wrong file, a
    // server that never stops sending) counts as a failed download.
    static constexpr size_t MAX_CSV_BYTES = 1 << 20;
    // Sent with the download, as the list's server expects.
    static constexpr const char* CONTENT_TYPE = "application/json";

    void BindFields(Engine::FieldVisitor& v) override;

    virtual int _versionLocal() const { return _versionLocalStored; }
    virtual void Set_versionLocal(int version) { _versionLocalStored = version; }
    virtual int _versionRemote() const { return 0; }
    virtual std::string _urlRemote() const { return {}; }
    virtual void ParseCSV(const std::string& data) { (void)data; }
    virtual bool SaveRemoteData() { return false; }
    virtual void ClearCached() {}

    // The remote-configuration-loaded handler; also what a retry runs.
    void FirebaseManager_EventRemoteConfigLoaded();

    int versionDefault() const { return _versionDefault; }
    const std::string& urlDefault() const { return _urlDefault; }
    int reloadAttempCount() const { return _reloadAttempCount; }
    // Whether a retry is waiting.
    bool isRetryPending() const { return _tween.isActive(); }
    // Whether a download is on the network.
    bool isLoading() const { return _loading; }

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroying() override;

    int _versionDefault = 0;
    std::string _urlDefault;
    int _reloadAttempMax = 3;
    float _reloadInterval = 3;

private:
    Engine::Routine LoadCSV();
    void OnDownloaded(bool succeeded);

    Tween::Handle _tween;
    int _reloadAttempCount = 0;
    int _versionLocalStored = 0;
    bool _loading = false;
    // The download in flight, so that destruction can stop it.
    std::weak_ptr<Engine::WebRequest> _request;
    Engine::Subscription _onRemoteConfigLoaded;
};

}  // namespace Game
