/*
 * Runs the mediation SDK's interstitial, rewarded, banner, MREC and app-open ads for the game.
 * Construction subscribes to the initialised event, and that event sets up the formats that have a
 * unit id. Interstitial and rewarded ads load ahead, retry after a growing delay when loading
 * fails, and load again once hidden. A show stores the caller's callback, which the hidden event
 * later runs. Paid impressions of all formats meet in one handler that passes them to analytics
 * and attribution through SharingGate.
 */
#include "sdk/AdsMax.h"

#include <algorithm>
#include <exception>

#include "engine/Log.h"
#include "SharingGate.h"
#include "platform/AdNetwork.h"
#include "platform/Analytics.h"
#include "platform/Attribution.h"
#include "sdk/AdjustManager.h"
#include "sdk/FirebaseManager.h"
#include "sdk/KorvelAppOpenManager.h"
#include "sdk/KorvelConfig.h"
#include "tween/DelayedCall.h"

namespace Korvel {

using Platform::AdNetwork;

namespace {

// Identity of the listener a show stores, so that a later show's replaces it.
constexpr char SHOW_KEY = 0;

AdsMax::AdUnits UnitsFromConfig() {
    const KorvelConfig& config = KorvelConfig::Require();
    // The ids are matched to AdUnits by position, so this order has to follow the order of its
    // fields.
    return {config.maxInterstitial, config.maxRewarded, config.maxBanner, config.maxMREC, config.maxAppOpen};
}

// Searches from the back and removes one entry: taking A out of A, B, A leaves A, B. A listener
// that is not in the list changes nothing.
template <class... Args>
void RemoveLast(std::vector<Engine::Listener<Args...>>& list, const Engine::Listener<Args...>& listener) {
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == listener) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Runs a copy of the stored callbacks, then `after` also when a callback
// throws, so that a failing close handler cannot leave the unit unloaded.
template <class... Args, class After>
void RunThen(const std::vector<Engine::Listener<Args...>>& stored, After after, Args... args) {
    // A callback may start the next show, which clears the stored list; looping over the copy
    // keeps the iteration valid.
    std::vector<Engine::Listener<Args...>> snapshot = stored;
    try {
        for (const auto& l : snapshot) l(args...);
    } catch (...) {
        // The callbacks after the failing one are skipped, the reload still happens, and the
        // caller then sees the exception.
        after();
        throw;
    }
    after();
}

}  // namespace

AdsMax::AdsMax() : AdsMax(UnitsFromConfig()) {}

AdsMax::AdsMax(AdUnits units) : _units(std::move(units)) {
    // Subscribed before Initialise, so that an event raised during that call is not missed.
    _subscriptions.push_back(AdNetwork::eventInitialised().Listen(this, &AdsMax::MaxSdk_OnSdkInitializedEvent));
    AdNetwork::Initialise();
}

AdsMax::~AdsMax() {
    // Nothing may reach a half-destroyed adapter; the members would end the
    // subscriptions only after the tweens below.
    _subscriptions.clear();
    // A pending retry holds this object's pointer and would call a load on it after its
    // destruction.
    _tweenInterstitial.Kill();
    _tweenRewardedVideo.Kill();
}

float AdsMax::RetryDelaySeconds(int attempt) {
    // Doubles with the attempt: 1 gives 2 seconds, 2 gives 4, 3 gives 8, up to the ceiling set by
    // MAX_RETRY_EXPONENT. The clamp also keeps the shift count in range, so a negative attempt
    // counts as 0 and gives 1 second.
    return static_cast<float>(1 << std::clamp(attempt, 0, MAX_RETRY_EXPONENT));
}

void AdsMax::MaxSdk_OnSdkInitializedEvent() {
    // The SDK may report initialised more than once; the units are set up once.
    if (_initialized) return;
    _initialized = true;
    Log("mediation SDK initialised");
    InitializeInterstitial();
    InitializeRewarded();
    InitializeBanner();
    InitializeAppOpen();
    InitializeMRec();
    // One bound listener serves six event sources, so a paid impression is reported in the same
    // way whatever its format. These subscriptions do not depend on which unit ids are set.
    Revenue revenue = Revenue::Bind(this, &AdsMax::MaxSDK_OnAdRevenuePaidEvent);
    _subscriptions.push_back(AdNetwork::interstitialEvents().eventRevenuePaid.Listen(revenue));
    _subscriptions.push_back(AdNetwork::rewardedEvents().eventRevenuePaid.Listen(revenue));
    _subscriptions.push_back(AdNetwork::bannerEvents().eventRevenuePaid.Listen(revenue));
    _subscriptions.push_back(AdNetwork::appOpenEvents().eventRevenuePaid.Listen(revenue));
    _subscriptions.push_back(AdNetwork::mrecEvents().eventRevenuePaid.Listen(revenue));
    _subscriptions.push_back(AdNetwork::rewardedInterstitialEvents().eventRevenuePaid.Listen(revenue));
}

void AdsMax::ScheduleRetry(Tween::Handle& tween, int attempt, void (AdsMax::*load)()) {
    float delay = RetryDelaySeconds(attempt);
    // Ends a retry that is still waiting, so that a format has no more than one load scheduled.
    tween.Kill();
    tween = Tween::DelayedCall(delay, [this, load] { (this->*load)(); }, Tween::Clock::Real);
}

// ---- interstitial ---------------------------------------------------------------------

void AdsMax::InitializeInterstitial() {
    // An empty id switches the format off: no subscriptions and no first load, hence no retries
    // either.
    if (_units.interstitial.empty()) return;
    auto& e = AdNetwork::interstitialEvents();
    _subscriptions.push_back(e.eventLoaded.Listen(this, &AdsMax::Interstitial_OnAdLoaded));
    _subscriptions.push_back(e.eventLoadFailed.Listen(this, &AdsMax::Interstitial_OnAdLoadFailed));
    _subscriptions.push_back(e.eventDisplayFailed.Listen(this, &AdsMax::Interstitial_OnAdDisplayFailed));
    _subscriptions.push_back(e.eventHidden.Listen(this, &AdsMax::Interstitial_OnAdHidden));
    // Comes after the subscriptions, so that the outcome of the first load already finds its
    // handlers.
    LoadInterstitial();
}

void AdsMax::LoadInterstitial() { AdNetwork::LoadInterstitial(_units.interstitial); }

// A successful load ends the run of failures, so the next failure waits 2 seconds again.
void AdsMax::Interstitial_OnAdLoaded(const std::string&, const Platform::AdInfo&) { _interstitialRetryAttempt = 0; }

void AdsMax::Interstitial_OnAdLoadFailed(const std::string&, const Platform::AdError& error) {
    // Counted before the delay is worked out, so the first failure passes 1 and not 0.
    ++_interstitialRetryAttempt;
    LogWarning("interstitial load failed (" + error.message + "), retry " + std::to_string(_interstitialRetryAttempt));
    ScheduleRetry(_tweenInterstitial, _interstitialRetryAttempt, &AdsMax::LoadInterstitial);
}

void AdsMax::Interstitial_OnAdDisplayFailed(const std::string&, const Platform::AdError& error, const Platform::AdInfo&) {
    LogWarning("interstitial display failed: " + error.message);
    // A failed display asks for a new ad at once; only failed loads go through the growing delay.
    LoadInterstitial();
}

void AdsMax::Interstitial_OnAdHidden(const std::string&, const Platform::AdInfo&) {
    RunThen(_eventInterstitialClosed, [this] { LoadInterstitial(); });
}

void AdsMax::ShowInterstitial(std::function<void()> onClosed) {
    // Clears the whole list, including listeners added through AddInterstitialClosed. A listener
    // meant for this show has to be added after this call.
    _eventInterstitialClosed.clear();
    // Without a callback nothing is stored, and closing the ad then just loads the next one.
    if (onClosed) _eventInterstitialClosed.push_back(Engine::Listener<>::Make(this, &SHOW_KEY, std::move(onClosed)));
    AdNetwork::ShowInterstitial(_units.interstitial);
}

bool AdsMax::IsInterstitialReady() { return AdNetwork::IsInterstitialReady(_units.interstitial); }

// ---- rewarded -------------------------------------------------------------------------

void AdsMax::InitializeRewarded() {
    if (_units.rewarded.empty()) return;
    auto& e = AdNetwork::rewardedEvents();
    _subscriptions.push_back(e.eventLoaded.Listen(this, &AdsMax::Rewarded_OnAdLoaded));
    _subscriptions.push_back(e.eventLoadFailed.Listen(this, &AdsMax::Rewarded_OnAdLoadFailed));
    _subscriptions.push_back(e.eventDisplayFailed.Listen(this, &AdsMax::Rewarded_OnAdDisplayFailed));
    _subscriptions.push_back(e.eventDisplayed.Listen(this, &AdsMax::Rewarded_OnAdDisplayed));
    _subscriptions.push_back(e.eventClicked.Listen(this, &AdsMax::Rewarded_OnAdClicked));
    _subscriptions.push_back(e.eventHidden.Listen(this, &AdsMax::Rewarded_OnAdHidden));
    _subscriptions.push_back(e.eventReceivedReward.Listen(this, &AdsMax::Rewarded_OnAdReceivedReward));
    LoadRewarded();
}

void AdsMax::LoadRewarded() { AdNetwork::LoadRewarded(_units.rewarded); }

void AdsMax::Rewarded_OnAdLoaded(const std::string&, const Platform::AdInfo&) { _rewardedRetryAttempt = 0; }

void AdsMax::Rewarded_OnAdLoadFailed(const std::string&, const Platform::AdError& error) {
    ++_rewardedRetryAttempt;
    LogWarning("rewarded load failed (" + error.message + "), retry " + std::to_string(_rewardedRetryAttempt));
    ScheduleRetry(_tweenRewardedVideo, _rewardedRetryAttempt, &AdsMax::LoadRewarded);
}

void AdsMax::Rewarded_OnAdDisplayFailed(const std::string&, const Platform::AdError& error, const Platform::AdInfo&) {
    LogWarning("rewarded display failed: " + error.message);
    LoadRewarded();
}

void AdsMax::Rewarded_OnAdDisplayed(const std::string&, const Platform::AdInfo&) {}
void AdsMax::Rewarded_OnAdClicked(const std::string&, const Platform::AdInfo&) {}

void AdsMax::Rewarded_OnAdReceivedReward(const std::string&, const Platform::AdReward&, const Platform::AdInfo&) {
    // Only records that the reward was earned; the game hears of it when the ad is hidden.
    _isRewarded = true;
}

void AdsMax::Rewarded_OnAdHidden(const std::string&, const Platform::AdInfo&) {
    // The flag is passed by value, so a callback that starts another show, and thereby resets it,
    // does not change what the remaining callbacks receive. It is false when the ad was closed
    // without a reward.
    RunThen<bool>(_eventRewarded, [this] { LoadRewarded(); }, _isRewarded);
}

void AdsMax::ShowRewarded(std::function<void(bool)> onRewarded) {
    _eventRewarded.clear();
    if (onRewarded) _eventRewarded.push_back(Engine::Listener<bool>::Make(this, &SHOW_KEY, std::move(onRewarded)));
    // Reset before the show, so that a reward earned in an earlier ad cannot count for this one.
    _isRewarded = false;
    AdNetwork::ShowRewarded(_units.rewarded);
}

bool AdsMax::IsRewardedReady() { return AdNetwork::IsRewardedReady(_units.rewarded); }

// ---- banner and MREC ------------------------------------------------------------------

void AdsMax::InitializeBanner() {
    if (_units.banner.empty()) return;
    auto& e = AdNetwork::bannerEvents();
    _subscriptions.push_back(e.eventLoaded.Listen(this, &AdsMax::Banner_OnAdLoaded));
    _subscriptions.push_back(e.eventLoadFailed.Listen(this, &AdsMax::Banner_OnAdLoadFailed));
    _subscriptions.push_back(e.eventClicked.Listen(this, &AdsMax::Banner_OnAdClicked));
    // The banner is created up front with a fully transparent background and hidden at once, so it
    // stays out of sight until ShowBanner.
    AdNetwork::CreateBanner(_units.banner, Platform::AdViewPosition::BottomCenter);
    AdNetwork::SetBannerBackgroundColor(_units.banner, Engine::Color{0, 0, 0, 0});
    AdNetwork::HideBanner(_units.banner);
}

// The mediation SDK refreshes banners by itself.
void AdsMax::Banner_OnAdLoaded(const std::string&, const Platform::AdInfo&) {}
void AdsMax::Banner_OnAdLoadFailed(const std::string&, const Platform::AdError&) {}
void AdsMax::Banner_OnAdClicked(const std::string&, const Platform::AdInfo&) {}

void AdsMax::ShowBanner() { AdNetwork::ShowBanner(_units.banner); }
void AdsMax::HideBanner() { AdNetwork::HideBanner(_units.banner); }
void AdsMax::ReloadBanner() {}

void AdsMax::InitializeMRec() {
    if (_units.mrec.empty()) return;
    AdNetwork::CreateMRec(_units.mrec, Platform::AdViewPosition::TopCenter);
    auto& e = AdNetwork::mrecEvents();
    _subscriptions.push_back(e.eventLoaded.Listen(this, &AdsMax::MRec_OnAdLoadedEvent));
    _subscriptions.push_back(e.eventLoadFailed.Listen(this, &AdsMax::MRec_OnAdLoadFailedEvent));
    // Created ahead like the banner and kept hidden until ShowMREC picks a position.
    AdNetwork::HideMRec(_units.mrec);
}

void AdsMax::MRec_OnAdLoadedEvent(const std::string&, const Platform::AdInfo&) {}
void AdsMax::MRec_OnAdLoadFailedEvent(const std::string&, const Platform::AdError&) {}

void AdsMax::ShowMREC(AdsViewPosition position) {
    if (_units.mrec.empty()) return;
    // The cast carries over the bare number, so AdsViewPosition and Platform::AdViewPosition must
    // keep the same numbering. The position is set before showing, so the ad does not first appear
    // at its old place.
    AdNetwork::UpdateMRecPosition(_units.mrec, static_cast<Platform::AdViewPosition>(position));
    AdNetwork::ShowMRec(_units.mrec);
    AdNetwork::StartMRecAutoRefresh(_units.mrec);
}

void AdsMax::HideMREC() {
    if (_units.mrec.empty()) return;
    AdNetwork::HideMRec(_units.mrec);
    // Counterpart of the start in ShowMREC, so that a hidden ad does not go on refreshing.
    AdNetwork::StopMRecAutoRefresh(_units.mrec);
}

bool AdsMax::IsShowingFullScreen() { return AdNetwork::isShowingFullScreen(); }

// ---- app-open -------------------------------------------------------------------------

void AdsMax::InitializeAppOpen() {
    if (_units.appOpen.empty()) return;
    auto& e = AdNetwork::appOpenEvents();
    _subscriptions.push_back(e.eventHidden.Listen(this, &AdsMax::AppOpen_OnAdHiddenEvent));
    _subscriptions.push_back(e.eventDisplayFailed.Listen(this, &AdsMax::AppOpen_OnAdDisplayFailedEvent));
    _subscriptions.push_back(e.eventLoaded.Listen(this, &AdsMax::AppOpen_OnAdLoadedEvent));
    LoadAppOpen();
}

void AdsMax::LoadAppOpen() { AdNetwork::LoadAppOpen(_units.appOpen); }

void AdsMax::AppOpen_OnAdLoadedEvent(const std::string&, const Platform::AdInfo&) {
    // Runs after each app-open load, including the reload that follows a closed ad, so the trigger
    // has to decide by itself whether a show is still due. It may not exist yet, hence the null
    // check.
    if (KorvelAppOpenManager* trigger = KorvelAppOpenManager::INSTANCE.get()) trigger->CheckShowAppOpenFirst();
}

void AdsMax::AppOpen_OnAdHiddenEvent(const std::string&, const Platform::AdInfo&) {
    RunThen(_eventAppOpenClosed, [this] { LoadAppOpen(); });
}

void AdsMax::AppOpen_OnAdDisplayFailedEvent(const std::string&, const Platform::AdError&, const Platform::AdInfo&) {}

void AdsMax::ShowAppOpen(std::function<void()> onClosed) {
    if (_units.appOpen.empty()) {
        // With the format switched off, the callback runs before this call returns, so a caller
        // that waits for the close can go on.
        if (onClosed) onClosed();
        return;
    }
    if (AdNetwork::IsAppOpenReady(_units.appOpen)) {
        // The stored listeners are replaced only when a show really follows; a call that merely
        // loads leaves them alone.
        _eventAppOpenClosed.clear();
        if (onClosed) _eventAppOpenClosed.push_back(Engine::Listener<>::Make(this, &SHOW_KEY, std::move(onClosed)));
        AdNetwork::ShowAppOpen(_units.appOpen);
    } else {
        LoadAppOpen();
    }
}

// ---- callbacks' add and remove --------------------------------------------------------

void AdsMax::AddInterstitialClosed(const Engine::Listener<>& l) { if (l) _eventInterstitialClosed.push_back(l); }
void AdsMax::RemoveInterstitialClosed(const Engine::Listener<>& l) { RemoveLast(_eventInterstitialClosed, l); }
void AdsMax::AddRewarded(const Engine::Listener<bool>& l) { if (l) _eventRewarded.push_back(l); }
void AdsMax::RemoveRewarded(const Engine::Listener<bool>& l) { RemoveLast(_eventRewarded, l); }
void AdsMax::AddAppOpenClosed(const Engine::Listener<>& l) { if (l) _eventAppOpenClosed.push_back(l); }
void AdsMax::RemoveAppOpenClosed(const Engine::Listener<>& l) { RemoveLast(_eventAppOpenClosed, l); }

// ---- paid impressions -----------------------------------------------------------------

void AdsMax::MaxSDK_OnAdRevenuePaidEvent(const std::string&, const Platform::AdInfo& adInfo) {
    std::vector<AnalyticsParameter> impression = {
        {"ad_platform", AD_PLATFORM},
        {"ad_source", adInfo.networkName},
        {"ad_unit_name", adInfo.adUnitIdentifier},
        {"ad_format", adInfo.placement},
        {"value", adInfo.revenue},
        {"currency", CURRENCY},
    };
    // Analytics and attribution are served independently: if one client is missing, the other
    // still gets the impression. Each closure owns its data, because adInfo is only a reference to
    // the event's argument.
    if (auto analytics = FirebaseManager::client())
        SharingGate::Send([analytics, impression = std::move(impression)] {
            analytics->LogEvent(EVENT_AD_IMPRESSION, impression);
        });
    Platform::AdRevenueRecord record(REVENUE_SOURCE);
    record.SetRevenue(adInfo.revenue, CURRENCY);
    record.adRevenueNetwork = adInfo.networkName;
    record.adRevenueUnit = adInfo.adUnitIdentifier;
    record.adRevenuePlacement = adInfo.placement;
    if (auto attribution = AdjustManager::client())
        SharingGate::Send([attribution, record = std::move(record)] { attribution->TrackAdRevenue(record); });
}

// ---- development-build lines ----------------------------------------------------------

void AdsMax::Log([[maybe_unused]] const std::string& message) {
#ifndef NDEBUG
    // Builds with NDEBUG leave this body empty, which is why the parameter is marked maybe_unused.
    // Callers still build the message text.
    Engine::Log::Debug("AdsMAX: " + message);
#endif
}

void AdsMax::LogWarning([[maybe_unused]] const std::string& message) {
#ifndef NDEBUG
    Engine::Log::Warning("AdsMAX: " + message);
#endif
}

}  // namespace Korvel
