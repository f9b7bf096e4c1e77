#pragma once

#include <string>

#include "engine/Listener.h"
#include "engine/Math.h"
#include "engine/render/DrawTypes.h"
#include "platform/AdNetworkSettings.h"

namespace Platform {

// Where a banner or MREC sits on the screen; the values are the mediation
// interface's own.
enum class AdViewPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

enum class AdFormat { Interstitial, Rewarded, AppOpen, RewardedInterstitial, Banner, MRec };
const char* AdFormatLabel(AdFormat format);  // "INTER", "REWARDED", "APPOPEN", "REWARDED_INTER", "BANNER", "MREC"

// What a notification tells about the ad it concerns.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;     // AdFormatLabel
    std::string networkName;
    std::string placement;    // the placement the show named; the stand-in's shows name none
    double revenue = 0;       // US dollars; 0 until the impression is paid
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// Notifications of a full-screen ad kind. Each carries the ad-unit id first.
struct FullScreenAdEvents {
    Engine::ListenerList<const std::string&, const AdInfo&> eventLoaded;
    Engine::ListenerList<const std::string&, const AdError&> eventLoadFailed;
    Engine::ListenerList<const std::string&, const AdInfo&> eventDisplayed;
    Engine::ListenerList<const std::string&, const AdError&, const AdInfo&> eventDisplayFailed;
    Engine::ListenerList<const std::string&, const AdInfo&> eventClicked;
    Engine::ListenerList<const std::string&, const AdInfo&> eventHidden;
    Engine::ListenerList<const std::string&, const AdInfo&> eventRevenuePaid;
    // Rewarded ads only.
    Engine::ListenerList<const std::string&, const AdReward&, const AdInfo&> eventReceivedReward;
};

// Notifications of a banner or MREC unit.
struct AdViewEvents {
    Engine::ListenerList<const std::string&, const AdInfo&> eventLoaded;
    Engine::ListenerList<const std::string&, const AdError&> eventLoadFailed;
    Engine::ListenerList<const std::string&, const AdInfo&> eventClicked;
    Engine::ListenerList<const std::string&, const AdInfo&> eventRevenuePaid;
};

// Stand-in for an ad-mediation SDK: interstitial, rewarded and app-open ads
// shown as a full-screen card in the game window, a banner strip and an MREC.
// Everything is keyed by ad-unit id and runs on the main thread; notifications
// are raised from a frame hook at the start of a frame, in real time. A
// listener's exception is logged and does not stop the stand-in.
//
// Error codes: -1 not initialised, -2 empty or unknown unit, 204 no fill,
// -23 not ready, -24 another full-screen ad is showing, -25 display failure
// asked for.
class AdNetwork {
public:
    AdNetwork() = delete;

    // Settings in force; the settings asset's (or the defaults) until SetSettings.
    static const AdNetworkSettings& settings();
    static void SetSettings(const AdNetworkSettings& settings);

    // Starts the SDK; eventInitialised follows after the initialise delay.
    // Called again after that, the notification is raised once more.
    static void Initialise();
    static bool isInitialised();
    static Engine::ListenerList<>& eventInitialised();

    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId);
    static void LoadRewarded(const std::string& adUnitId);
    static bool IsRewardedReady(const std::string& adUnitId);
    static void ShowRewarded(const std::string& adUnitId);
    static void LoadAppOpen(const std::string& adUnitId);
    static bool IsAppOpenReady(const std::string& adUnitId);
    static void ShowAppOpen(const std::string& adUnitId);

    // Views are created hidden-or-shown as asked later; each loads at once and
    // keeps itself loaded.
    static void CreateBanner(const std::string& adUnitId, AdViewPosition position);
    static void SetBannerBackgroundColor(const std::string& adUnitId, Engine::Color color);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static void CreateMRec(const std::string& adUnitId, AdViewPosition position);
    static void UpdateMRecPosition(const std::string& adUnitId, AdViewPosition position);
    static void ShowMRec(const std::string& adUnitId);
    static void HideMRec(const std::string& adUnitId);
    static void StartMRecAutoRefresh(const std::string& adUnitId);
    static void StopMRecAutoRefresh(const std::string& adUnitId);

    static FullScreenAdEvents& interstitialEvents();
    static FullScreenAdEvents& rewardedEvents();
    static FullScreenAdEvents& appOpenEvents();
    static FullScreenAdEvents& rewardedInterstitialEvents();
    static AdViewEvents& bannerEvents();
    static AdViewEvents& mrecEvents();

    // Failures on demand: the next `count` loads (or shows) of the unit fail.
    static void FailNextLoads(const std::string& adUnitId, int count);
    static void FailNextDisplays(const std::string& adUnitId, int count);

    // What is on screen, for drawing, input and tests.
    static bool isShowingFullScreen();
    static std::string fullScreenUnit();  // empty when none
    static bool isViewVisible(const std::string& adUnitId);  // shown and loaded
    static Engine::Rect viewRect(const std::string& adUnitId);  // empty when not visible
    // The full-screen card and its close button for the current screen size.
    static Engine::Rect cardRect();
    static Engine::Rect closeButtonRect();
    static bool isCloseEnabled();
    // Closes the full-screen ad as a click on its close button would.
    static void ClickClose();
    static int loadRequestCount(const std::string& adUnitId);
    // Whether the user agreed to personalised ads; without it (the default)
    // every request asks for non-personalised ones. The counts are of load
    // requests of each kind (also written to settings().requestsFile).
    static void SetHasUserConsent(bool consent);
    static bool hasUserConsent();
    static int personalisedRequestCount();
    static int nonPersonalisedRequestCount();

    // Forgets everything (units, listeners, settings) for a clean test.
    static void ResetForTests();
};

}  // namespace Platform
