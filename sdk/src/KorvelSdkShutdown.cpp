#include "SharingGate.h"
#include "sdk/AdjustManager.h"
#include "sdk/FirebaseManager.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/KorvelSdk.h"
#include "engine/MainThreadQueue.h"

namespace Korvel {

void KorvelSdk::Shutdown() {
    isInitialized = false;
    // The provider first: its reload timers are tweens and its handlers sit on
    // the ad network's events.
    KorvelAdsSdk::Shutdown();
    // Held sends keep the clients alive.
    SharingGate::Drop();
    FirebaseManager::ReleaseClient();
    AdjustManager::ReleaseClient();
    // Continuations posted for a frame that will not come.
    Engine::MainThreadQueue::Discard();
}

}  // namespace Korvel
