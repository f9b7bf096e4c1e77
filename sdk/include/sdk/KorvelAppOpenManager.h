#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"

namespace Korvel {

// Asks for an app-open ad each time the app comes back to the foreground, and
// once per run as soon as the first app-open ad has loaded when remote
// configuration asks for it (show-first). Whether an ad shows is the ads
// facade's and the provider's call.
class KorvelAppOpenManager : public Engine::Component {
    ENGINE_COMPONENT(Korvel.KorvelAppOpenManager)

public:
    // The trigger; set when the component is created.
    static inline Engine::Handle<KorvelAppOpenManager> INSTANCE;
    // Cleared by the first CheckShowAppOpenFirst of the run.
    static inline bool needShowAppOpenFirst = true;

    // Called by the provider each time an app-open ad has loaded.
    void CheckShowAppOpenFirst();

    static void ResetForTests();

protected:
    void OnCreated() override;
    void OnAppPause(bool pauseStatus) override;
};

}  // namespace Korvel
