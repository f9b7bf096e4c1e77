#pragma once

#include <functional>

namespace Korvel {

// Where a banner or MREC goes; the values are passed to the mediation SDK unchanged.
enum class AdsViewPosition {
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

// An ad provider as the ads facade drives it. Readiness is the facade's to
// check; the show operations call back when the ad closes.
class IAdsManager {
public:
    virtual ~IAdsManager() = default;

    virtual void ShowInterstitial(std::function<void()> onClosed) = 0;
    virtual bool IsInterstitialReady() = 0;
    // `onRewarded` gets whether the reward was earned.
    virtual void ShowRewarded(std::function<void(bool)> onRewarded) = 0;
    virtual bool IsRewardedReady() = 0;
    virtual void ShowAppOpen(std::function<void()> onClosed) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ReloadBanner() = 0;
    virtual void ShowMREC(AdsViewPosition position) = 0;
    virtual void HideMREC() = 0;
    // An interstitial, rewarded or app-open ad covers the game right now.
    // Providers that show nothing of their own never do.
    virtual bool IsShowingFullScreen() { return false; }
};

}  // namespace Korvel
