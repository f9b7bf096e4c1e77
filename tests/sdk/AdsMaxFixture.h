#pragma once

// The ad-mediation adapter over the real ad-network stand-in, with the SDK's
// fakes for analytics and attribution; frames run on the virtual clock.

#include <memory>
#include <string>

#include "SdkTestSupport.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "platform/AdNetwork.h"
#include "sdk/AdsMax.h"
#include "sdk/KorvelAppOpenManager.h"
#include "tween/Tween.h"

namespace SdkTest {

class AdsMaxFixture : public SdkFixture {
protected:
    static inline const Korvel::AdsMax::AdUnits UNITS{"u-inter", "u-rewarded", "u-banner", "u-mrec", "u-app-open"};

    void SetUp() override {
        SdkFixture::SetUp();
        Tween::Reset();
        Engine::InputFeed::Reset();
        Engine::Screen::SetSize(800, 600);
        Korvel::KorvelAppOpenManager::ResetForTests();
        Platform::AdNetwork::ResetForTests();
        Platform::AdNetworkSettings s;
        s.initialiseDelaySeconds = 0;
        s.loadLatencySeconds = 0;
        s.interstitialCountdownSeconds = 1;
        s.rewardedCountdownSeconds = 2;
        s.appOpenCountdownSeconds = 1;
        s.impressionRevenue = 0.004;
        s.networkName = "Net";
        Platform::AdNetwork::SetSettings(s);
    }
    void TearDown() override {
        adsMax.reset();
        Tween::Reset();
        Platform::AdNetwork::ResetForTests();
        Korvel::KorvelAppOpenManager::ResetForTests();
        Engine::InputFeed::Reset();
        SdkFixture::TearDown();
    }

    // The adapter, initialised and with its first loads answered.
    Korvel::AdsMax& Adapter(const Korvel::AdsMax::AdUnits& units = UNITS) {
        adsMax = std::make_unique<Korvel::AdsMax>(units);
        Frames(3);
        return *adsMax;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Engine::InputFeed::BeginFrame();
            Engine::World::instance().Step();
        }
    }
    static void RealSeconds(double seconds) {
        double until = Engine::Time::unscaledTime() + seconds;
        while (Engine::Time::unscaledTime() < until - 1e-6) Frames(1);
    }
    // Closes the full-screen ad on screen as the player would, and lets the notifications arrive.
    static void CloseAd() {
        Platform::AdNetwork::ClickClose();
        Frames(2);
    }

    std::unique_ptr<Korvel::AdsMax> adsMax;
};

}  // namespace SdkTest
