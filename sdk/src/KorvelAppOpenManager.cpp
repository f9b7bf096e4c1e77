/*
 * Asks for an app-open ad whenever the app resumes, and once on request for the first opening.
 * KorvelAdsSdk decides whether it shows.
 */
#include "sdk/KorvelAppOpenManager.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/RemoteConfig.h"

namespace Korvel {

void KorvelAppOpenManager::OnCreated() {
    INSTANCE = this;
    // Without this a scene change would end the resume trigger.
    Engine::KeepAcrossScenes(sceneObject());
}

void KorvelAppOpenManager::OnAppPause(bool pauseStatus) {
    if (!pauseStatus) KorvelAdsSdk::ShowAppOpen(nullptr);
}

void KorvelAppOpenManager::CheckShowAppOpenFirst() {
    Engine::Log::Debug("CheckShowAppOpenFirst");
    if (!needShowAppOpenFirst) return;
    // Cleared before the configuration is read, so a "no" there uses up the only chance.
    needShowAppOpenFirst = false;
    if (RemoteConfig::CONFIG && RemoteConfig::CONFIG->IsShowAppOpenFirst()) KorvelAdsSdk::ShowAppOpen(nullptr);
}

void KorvelAppOpenManager::ResetForTests() {
    INSTANCE = nullptr;
    needShowAppOpenFirst = true;
}

}  // namespace Korvel
