/*
 * Simulates an ad network in memory, with timers in place of a real service. Requests to load,
 * show or create an ad change a per-unit record in one shared State and queue notifications; they
 * do not call listeners themselves. A per-frame Update moves everything on: it finishes
 * initialisation, resolves loads that are due, runs the full-screen ad and the views, then
 * delivers the queue. Initialise has to be called and its delay has to pass before a full-screen
 * ad can load or show. Everything here works on unguarded shared state, so calls belong on the
 * thread that runs the frame.
 */
#include "platform/AdNetwork.h"
#include "platform/AdOverlay.h"
#include "engine/Drawing.h"
#include "engine/InputCapture.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"
#include <nlohmann/json.hpp>

#include "AdNetworkState.h"
#include "JsonLines.h"
#include "platform/StandInSettings.h"
#include "platform/Task.h"

namespace Platform {

using Detail::AdUnit;
using Detail::FullScreenAd;
using Detail::LoadState;

namespace {

// Due times compare as now >= due, which is false for infinity at every finite time, so a timer
// that is off needs no flag of its own.
constexpr double NEVER = std::numeric_limits<double>::infinity();

// The first code is used by loads, view creation and shows alike; the last three are reported only
// by Show.
constexpr int ERROR_NOT_INITIALISED = -1;
constexpr int ERROR_BAD_UNIT = -2;
constexpr int ERROR_NO_FILL = 204;
constexpr int ERROR_NOT_READY = -23;
constexpr int ERROR_BUSY = -24;
constexpr int ERROR_DISPLAY_ASKED = -25;

// Everything that changes apart from the listeners. ResetForTests assigns a fresh value over it,
// so a new field is reset without extra code, provided its initialiser is the right starting
// state.
struct State {
    AdNetworkSettings settings;
    // Set once the settings asset has been looked for or SetSettings was called; from then on the
    // asset is not consulted.
    bool settingsChosen = false;
    bool initialised = false;
    double initialiseDue = NEVER;
    // Pointers and references to a unit are held across calls. That works because adding entries
    // to a std::map does not move existing ones; a container that relocates its elements would
    // break it.
    std::map<std::string, AdUnit> units;
    // A single slot, so a second Show is refused while this one is active.
    FullScreenAd fullScreen;
    // Notifications in the order they were posted, held until the end of Update. Listeners
    // therefore do not run inside the request that caused them.
    std::vector<std::function<void()>> outbox;
    bool hookInstalled = false;
    // Without the user's consent the network serves non-personalised ads.
    bool userConsent = false;
    int personalisedRequests = 0;
    int nonPersonalisedRequests = 0;
};

// Built on first use, so it does not depend on the order in which other files' static objects are
// constructed.
State& S() {
    static State state;
    return state;
}

// Kept apart from State because the listener lists must outlive static destruction, while State is
// destroyed at exit.
struct Events {
    Engine::ListenerList<> initialised;
    FullScreenAdEvents interstitial, rewarded, appOpen, rewardedInterstitial;
    AdViewEvents banner, mrec;
};

// Never destroyed: listeners may still be removed by objects torn down at exit.
std::unique_ptr<Events>& TheEvents() {
    // The outer pointer is leaked on purpose; the inner unique_ptr can still be replaced, which is
    // how ResetForTests drops all listeners at once.
    static auto* events = new std::unique_ptr<Events>(std::make_unique<Events>());
    return *events;
}

// All due times and shownAt are taken from this clock, so they can be compared with each other
// directly.
double Now() { return Engine::Time::unscaledTime(); }

// Callers capture copies of the id, format and info, not references, because the unit or the
// full-screen slot may have changed by the time the notification runs.
void Post(std::function<void()> notification) { S().outbox.push_back(std::move(notification)); }

// The batch has already left the outbox when this runs, so an exception that escaped would lose
// the notifications after it. Catching it here lets the rest go out.
void RaiseGuarded(const std::function<void()>& notification) {
    try {
        notification();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("ad network listener failed: ") + e.what());
    } catch (...) {
        Engine::Log::Error("ad network listener failed");
    }
}

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Leaves the revenue untouched; PayImpression and Show fill it in for the notifications that
// report an amount.
AdInfo InfoFor(const AdUnit& unit) {
    AdInfo info;
    info.adUnitIdentifier = unit.id;
    info.adFormat = AdFormatLabel(unit.format);
    info.networkName = AdNetwork::settings().networkName;
    return info;
}

// View formats would fall into the default and reach the interstitial listeners, so callers that
// may hold a banner or MREC test IsView first.
FullScreenAdEvents& EventsOf(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded: return AdNetwork::rewardedEvents();
        case AdFormat::AppOpen: return AdNetwork::appOpenEvents();
        case AdFormat::RewardedInterstitial: return AdNetwork::rewardedInterstitialEvents();
        default: return AdNetwork::interstitialEvents();
    }
}
AdViewEvents& ViewEventsOf(AdFormat format) {
    return format == AdFormat::MRec ? AdNetwork::mrecEvents() : AdNetwork::bannerEvents();
}
bool IsView(AdFormat format) { return format == AdFormat::Banner || format == AdFormat::MRec; }

void PostLoadFailed(AdFormat format, const std::string& id, AdError error) {
    if (IsView(format))
        Post([format, id, error] { ViewEventsOf(format).eventLoadFailed.Invoke(id, error); });
    else
        Post([format, id, error] { EventsOf(format).eventLoadFailed.Invoke(id, error); });
}

// Declared ahead because the lambda in InstallHook calls it, while its body needs the helpers
// below.
void Update();

// Runs at the start of each entry point that begins work, so nothing is registered with the engine
// until ads are used. The flag must hold for the whole run: a second registration would run Update
// and draw the overlays twice per frame.
void InstallHook() {
    State& s = S();
    if (s.hookInstalled) return;
    s.hookInstalled = true;
    Engine::MainThreadQueue::Install();
    Engine::World::instance().AddSystem(Engine::FrameStage::BeforeHooks, [] { Update(); });
    Engine::AddOverlayPass([](Engine::DrawContext& context) { DrawAdOverlays(context); });
    Engine::InputCapture::SetOverlayQuery([] { return AdOverlayCapturesInput(); });
}

// The unit for `id`, made on first use with `format`; nullptr (with a
// warning) for an empty id or one already used for another kind of ad.
AdUnit* UnitFor(const std::string& id, AdFormat format, const char* operation) {
    if (id.empty()) {
        Engine::Log::Warning(std::string("ad network: ") + operation + " without an ad-unit id");
        return nullptr;
    }
    // try_emplace leaves an existing record alone. A record with formatPending was made by
    // FailNextLoads or FailNextDisplays before the kind of ad was known: it takes the format of
    // this first real use and keeps its failure counts.
    auto [it, made] = S().units.try_emplace(id);
    AdUnit& unit = it->second;
    if (made || unit.formatPending) {
        unit.id = id;
        unit.format = format;
        unit.formatPending = false;
    } else if (unit.format != format) {
        Engine::Log::Warning(std::string("ad network: ") + operation + ": unit '" + id + "' is a " +
                             AdFormatLabel(unit.format) + " unit");
        return nullptr;
    }
    return &unit;
}

// Looks up without creating or warning. A pending unit counts as unknown, since its format field
// has not been chosen yet.
AdUnit* FindUnit(const std::string& id, AdFormat format) {
    auto it = S().units.find(id);
    if (it == S().units.end() || it->second.formatPending || it->second.format != format) return nullptr;
    return &it->second;
}

// Every load request is counted and recorded with the kind of ads it asked for.
void CountRequest(AdUnit& unit) {
    ++unit.loadRequests;
    State& s = S();
    ++(s.userConsent ? s.personalisedRequests : s.nonPersonalisedRequests);
    // ordered_json writes the keys in the order they are added here; the plain json type would
    // sort them.
    nlohmann::ordered_json line;
    line["time_ms"] = Detail::WallClockMs();
    line["unit"] = unit.id;
    line["format"] = AdFormatLabel(unit.format);
    line["personalised"] = s.userConsent;
    // An empty file name turns the recording off. The replace handler substitutes invalid UTF-8 in
    // a unit id, where the default handler would make dump throw.
    if (!s.settings.requestsFile.empty() &&
        !Detail::AppendLine(s.settings.requestsFile, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
        Engine::Log::Warning("ad network: cannot write to " + s.settings.requestsFile);
}

// A request made while another is in flight is counted but shares the first one's answer. With a
// latency of 1 s, requests at 10.0 and 10.4 give two counts, one due time of 11.0 and one
// notification.
void StartLoad(AdUnit& unit) {
    CountRequest(unit);
    if (unit.load == LoadState::Loading) return;  // one request in flight per unit
    unit.load = LoadState::Loading;
    // A latency of zero or less still waits for a later pass of the load loop in Update, so the
    // answer does not come within the request.
    unit.loadDue = Now() + std::max(0.0f, S().settings.loadLatencySeconds);
    unit.retryDue = NEVER;
}

void Load(const std::string& id, AdFormat format) {
    InstallHook();
    AdUnit* unit = UnitFor(id, format, "load");
    if (!unit) {
        // The failure goes to the listeners of the format that was asked for, not those of the
        // format the unit really has. An empty id gets just the warning from UnitFor.
        if (!id.empty()) PostLoadFailed(format, id, {ERROR_BAD_UNIT, "unit belongs to another ad format"});
        return;
    }
    if (!S().initialised) {
        // Requests refused for lack of initialisation are still counted and recorded.
        CountRequest(*unit);
        PostLoadFailed(format, id, {ERROR_NOT_INITIALISED, "the ad network is not initialised"});
        return;
    }
    if (unit->load == LoadState::Ready) {
        // Already loaded: the request is answered with the ad it has.
        CountRequest(*unit);
        AdInfo info = InfoFor(*unit);
        // Load is reached only from the interstitial, rewarded and app-open methods, so EventsOf
        // is enough here without an IsView test.
        Post([format, id, info] { EventsOf(format).eventLoaded.Invoke(id, info); });
        return;
    }
    StartLoad(*unit);
}

void PayImpression(const AdUnit& unit) {
    AdInfo info = InfoFor(unit);
    info.revenue = S().settings.impressionRevenue;
    const std::string id = unit.id;
    AdFormat format = unit.format;
    if (IsView(format)) Post([format, id, info] { ViewEventsOf(format).eventRevenuePaid.Invoke(id, info); });
    else Post([format, id, info] { EventsOf(format).eventRevenuePaid.Invoke(id, info); });
}

bool RefreshesItself(const AdUnit& unit) { return unit.format == AdFormat::Banner || unit.autoRefresh; }

// Restarts the full interval or switches the timer off, depending on the unit's present state.
// With 30 s, a banner shown at 100 reloads at 130; hidden, it gets NEVER. The floor of 0.1 s keeps
// a zero setting from reloading on every frame.
void ScheduleRefresh(AdUnit& unit) {
    unit.refreshDue = unit.shown && RefreshesItself(unit) ? Now() + std::max(0.1f, S().settings.viewRefreshSeconds)
                                                          : NEVER;
}

// A view that is shown and has an ad it has not been paid for yet pays now.
void PayViewIfShown(AdUnit& unit) {
    // Besides preventing a second payment for the same ad, paid marks that the view has something
    // on screen: isViewVisible reads it.
    if (!unit.shown || unit.load != LoadState::Ready || unit.paid) return;
    unit.paid = true;
    PayImpression(unit);
}

// Decides the outcome of a load that is due. Failures asked for by count come first, then the
// settings' list, then the fill rate, so a count is used up even for a unit that is listed anyway.
void ResolveLoad(AdUnit& unit) {
    const AdNetworkSettings& cfg = S().settings;
    AdError error;
    bool filled = false;
    if (unit.failLoads > 0) {
        --unit.failLoads;
        error = {ERROR_NO_FILL, "no fill (failure asked for)"};
    } else if (Contains(cfg.failLoadUnits, unit.id)) {
        // A random number is drawn only for rates strictly between 0 and 1, so 0 and 1 give the
        // same result every time. At a rate of 0.25, a draw of 0.1 fills and 0.6 does not.
        error = {ERROR_NO_FILL, "no fill (unit set to fail)"};
    } else if (cfg.fillRate >= 1.0f || (cfg.fillRate > 0.0f && Engine::Random::value() < cfg.fillRate)) {
        filled = true;
    } else {
        error = {ERROR_NO_FILL, "no fill"};
    }
    const std::string id = unit.id;
    AdFormat format = unit.format;
    if (filled) {
        unit.load = LoadState::Ready;
        // A new ad is a new impression. A shown view is paid again just below, after its loaded
        // notification has been posted; a hidden one waits for SetShown.
        unit.paid = false;
        AdInfo info = InfoFor(unit);
        if (IsView(format)) {
            Post([format, id, info] { ViewEventsOf(format).eventLoaded.Invoke(id, info); });
            PayViewIfShown(unit);
            ScheduleRefresh(unit);
        } else {
            Post([format, id, info] { EventsOf(format).eventLoaded.Invoke(id, info); });
        }
        return;
    }
    // A view keeps showing the ad it had while the next one fails.
    unit.load = IsView(format) && unit.paid ? LoadState::Ready : LoadState::None;
    // UpdateViews switched refreshDue off before a refresh load, so this timer is what keeps a
    // failing view going; the next fill schedules refreshes again.
    if (IsView(format)) unit.retryDue = Now() + std::max(0.1f, cfg.viewRetrySeconds);
    PostLoadFailed(format, id, error);
}

void Show(const std::string& id, AdFormat format) {
    InstallHook();
    State& s = S();
    AdUnit* unit = FindUnit(id, format);
    AdInfo info;
    // Filled from the arguments and not by InfoFor, because the unit may be null when the failure
    // is reported.
    info.adUnitIdentifier = id;
    info.adFormat = AdFormatLabel(format);
    info.networkName = s.settings.networkName;
    auto fail = [&](int code, const char* message) {
        AdError error{code, message};
        Post([format, id, error, info] { EventsOf(format).eventDisplayFailed.Invoke(id, error, info); });
    };
    // These three refusals come before the ad is taken, so a loaded ad stays ready for a later
    // Show.
    if (!s.initialised) return fail(ERROR_NOT_INITIALISED, "the ad network is not initialised");
    if (!unit || unit->load != LoadState::Ready) return fail(ERROR_NOT_READY, "no ad is ready for this unit");
    if (s.fullScreen.active) return fail(ERROR_BUSY, "another full-screen ad is showing");
    unit->load = LoadState::None;  // a shown ad is used up, also when it fails to show
    if (unit->failDisplays > 0 || Contains(s.settings.failDisplayUnits, id)) {
        // The count drops only while it is positive; a unit in failDisplayUnits goes on failing
        // after its count has run out.
        if (unit->failDisplays > 0) --unit->failDisplays;
        return fail(ERROR_DISPLAY_ASKED, "display failure asked for");
    }
    FullScreenAd& ad = s.fullScreen;
    // Clears what the previous ad left behind, above all rewardGranted, which would otherwise
    // withhold the new ad's reward.
    ad = {};
    ad.active = true;
    ad.unit = id;
    ad.format = format;
    ad.shownAt = Now();
    // Fixed at the moment of showing, so a later SetSettings does not change an ad that is already
    // up. Formats other than rewarded and app-open use the interstitial time.
    ad.countdown = std::max(0.0f, format == AdFormat::Rewarded  ? s.settings.rewardedCountdownSeconds
                                  : format == AdFormat::AppOpen ? s.settings.appOpenCountdownSeconds
                                                                : s.settings.interstitialCountdownSeconds);
    ad.info = InfoFor(*unit);
    ad.info.revenue = s.settings.impressionRevenue;
    AdInfo shown = ad.info;
    // Posted before PayImpression, so listeners hear that the ad is displayed before they hear of
    // its revenue.
    Post([format, id, shown] { EventsOf(format).eventDisplayed.Invoke(id, shown); });
    PayImpression(*unit);
}

void CloseFullScreen() {
    FullScreenAd& ad = S().fullScreen;
    // Makes a repeated close harmless: each shown ad yields at most one hidden notification.
    if (!ad.active) return;
    ad.active = false;
    AdFormat format = ad.format;
    std::string id = ad.unit;
    AdInfo info = ad.info;
    Post([format, id, info] { EventsOf(format).eventHidden.Invoke(id, info); });
}

void UpdateFullScreen(double now) {
    State& s = S();
    FullScreenAd& ad = s.fullScreen;
    if (!ad.active) return;
    bool countdownOver = now - ad.shownAt >= ad.countdown;
    // The reward is tested before any closing below, so with autoClose both happen in one frame
    // and the reward is posted first. With a 15 s countdown and a show at 100, the first update at
    // 115 or later grants it; an ad closed at 110 grants none, because the early return above then
    // applies.
    if (ad.format == AdFormat::Rewarded && countdownOver && !ad.rewardGranted) {
        ad.rewardGranted = true;
        AdReward reward{s.settings.rewardLabel, s.settings.rewardAmount};
        std::string id = ad.unit;
        AdInfo info = ad.info;
        Post([id, reward, info] { AdNetwork::rewardedEvents().eventReceivedReward.Invoke(id, reward, info); });
    }
    if (s.settings.autoClose && countdownOver) return CloseFullScreen();

    Engine::ScreenPoint p = Engine::Input::PointerPosition();
    bool pressed = Engine::Input::PointerWentDown(0);
    // A press on the close button takes this branch even while closing is not enabled yet, so it
    // is not counted as a click on the card.
    if ((pressed && AdNetwork::closeButtonRect().Contains({p.x, p.y})) || Engine::Input::KeyWentDown(Engine::Key::Escape)) {
        if (AdNetwork::isCloseEnabled()) CloseFullScreen();
    } else if (pressed && AdNetwork::cardRect().Contains({p.x, p.y})) {
        AdFormat format = ad.format;
        std::string id = ad.unit;
        AdInfo info = ad.info;
        Post([format, id, info] { EventsOf(format).eventClicked.Invoke(id, info); });
    }
}

void UpdateViews(double now) {
    // Views take no presses while a full-screen ad is up.
    bool pressed = !S().fullScreen.active && Engine::Input::PointerWentDown(0);
    Engine::ScreenPoint p = Engine::Input::PointerPosition();
    for (auto& [id, unit] : S().units) {
        if (!IsView(unit.format) || !unit.created) continue;
        // Retries run for hidden views too, so an ad can be ready when the view is shown; the
        // refresh below requires the view to be shown.
        if (unit.load != LoadState::Loading && now >= unit.retryDue) StartLoad(unit);
        if (unit.shown && now >= unit.refreshDue) {
            // Switched off before the load, otherwise each frame until the answer would count
            // another request. A fill sets the next time.
            unit.refreshDue = NEVER;
            StartLoad(unit);
        }
        if (pressed && AdNetwork::isViewVisible(id) && AdNetwork::viewRect(id).Contains({p.x, p.y})) {
            AdFormat format = unit.format;
            AdInfo info = InfoFor(unit);
            std::string unitId = id;
            Post([format, unitId, info] { ViewEventsOf(format).eventClicked.Invoke(unitId, info); });
        }
    }
}

// Due work is settled before input is read, and listeners run last, so they see the state after
// the whole frame's changes.
void Update() {
    State& s = S();
    double now = Now();
    if (now >= s.initialiseDue) {
        s.initialiseDue = NEVER;
        s.initialised = true;
        Post([] { AdNetwork::eventInitialised().Invoke(); });
    }
    for (auto& [id, unit] : s.units)
        if (unit.load == LoadState::Loading && now >= unit.loadDue) ResolveLoad(unit);
    UpdateFullScreen(now);
    UpdateViews(now);
    std::vector<std::function<void()>> notifications;
    // Listeners may call Load or Show, which post again. Those entries land in the emptied outbox
    // and go out next frame; walking the outbox itself would break when it grows.
    notifications.swap(s.outbox);
    for (const auto& n : notifications) RaiseGuarded(n);
}

// Creating a view again for the same unit hides it, stops its auto-refresh and starts another
// load, but keeps the ad record.
void CreateView(const std::string& id, AdFormat format, AdViewPosition position) {
    InstallHook();
    AdUnit* unit = UnitFor(id, format, "create view");
    if (!unit) return;
    unit->created = true;
    unit->position = position;
    unit->shown = false;
    unit->autoRefresh = false;
    unit->refreshDue = NEVER;
    if (!S().initialised) {
        PostLoadFailed(format, id, {ERROR_NOT_INITIALISED, "the ad network is not initialised"});
        // The view does not need creating again: UpdateViews starts its load when this time comes.
        // Unlike Load, this path does not count a request.
        unit->retryDue = Now() + std::max(0.1f, S().settings.viewRetrySeconds);
        return;
    }
    StartLoad(*unit);
}

AdUnit* ViewFor(const std::string& id, AdFormat format, const char* operation) {
    AdUnit* unit = FindUnit(id, format);
    if (!unit || !unit->created) {
        Engine::Log::Warning(std::string("ad network: ") + operation + ": no " + AdFormatLabel(format) +
                             " view for unit '" + id + "'");
        return nullptr;
    }
    return unit;
}

void SetShown(const std::string& id, AdFormat format, bool shown) {
    AdUnit* unit = ViewFor(id, format, shown ? "show" : "hide");
    // Showing a view that is already up ends here, so it neither pays a second impression nor
    // pushes the refresh back.
    if (!unit || unit->shown == shown) return;
    unit->shown = shown;
    if (shown) {
        // Each time the view comes up with an ad it counts as an impression.
        unit->paid = false;
        // Pays nothing if no ad has loaded yet; ResolveLoad then pays when one fills.
        PayViewIfShown(*unit);
    }
    ScheduleRefresh(*unit);
}

}  // namespace

const char* AdFormatLabel(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::AppOpen: return "APPOPEN";
        case AdFormat::RewardedInterstitial: return "REWARDED_INTER";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::MRec: return "MREC";
    }
    // Reached only by a value outside the enumerators, for example from a bad cast.
    return "UNKNOWN";
}

const AdNetworkSettings& AdNetwork::settings() {
    State& s = S();
    if (!s.settingsChosen) {
        // Set before the lookup, so a missing asset is looked for once and the defaults then stay.
        s.settingsChosen = true;
        if (const StandInSettings* asset = StandInSettings::Find()) s.settings = asset->adNetwork;
    }
    return s.settings;
}

// Overrides the asset from here on. Due times already set are kept; new values count from the next
// time they are read.
void AdNetwork::SetSettings(const AdNetworkSettings& settings) {
    S().settings = settings;
    S().settingsChosen = true;
}

void AdNetwork::Initialise() {
    InstallHook();
    // Called for its effect: it brings in the asset's values, which the lines below read straight
    // from State.
    settings();
    State& s = S();
    // Calling again before the delay has passed restarts it: with 0.5 s, calls at 2.0 and 2.3
    // finish at 2.8. Once initialised, a further call just repeats the notification at the next
    // Update.
    s.initialiseDue = Now() + (s.initialised ? 0.0 : std::max(0.0f, s.settings.initialiseDelaySeconds));
}

bool AdNetwork::isInitialised() { return S().initialised; }

Engine::ListenerList<>& AdNetwork::eventInitialised() { return TheEvents()->initialised; }

void AdNetwork::LoadInterstitial(const std::string& id) { Load(id, AdFormat::Interstitial); }
void AdNetwork::LoadRewarded(const std::string& id) { Load(id, AdFormat::Rewarded); }
void AdNetwork::LoadAppOpen(const std::string& id) { Load(id, AdFormat::AppOpen); }

// An unknown unit, one of another format and one still loading all read as not ready, without a
// warning.
static bool IsReady(const std::string& id, AdFormat format) {
    const AdUnit* unit = FindUnit(id, format);
    return S().initialised && unit && unit->load == LoadState::Ready;
}
bool AdNetwork::IsInterstitialReady(const std::string& id) { return IsReady(id, AdFormat::Interstitial); }
bool AdNetwork::IsRewardedReady(const std::string& id) { return IsReady(id, AdFormat::Rewarded); }
bool AdNetwork::IsAppOpenReady(const std::string& id) { return IsReady(id, AdFormat::AppOpen); }

void AdNetwork::ShowInterstitial(const std::string& id) { Show(id, AdFormat::Interstitial); }
void AdNetwork::ShowRewarded(const std::string& id) { Show(id, AdFormat::Rewarded); }
void AdNetwork::ShowAppOpen(const std::string& id) { Show(id, AdFormat::AppOpen); }

void AdNetwork::CreateBanner(const std::string& id, AdViewPosition position) { CreateView(id, AdFormat::Banner, position); }
void AdNetwork::SetBannerBackgroundColor(const std::string& id, Engine::Color color) {
    if (AdUnit* unit = ViewFor(id, AdFormat::Banner, "set background colour")) unit->background = color;
}
void AdNetwork::ShowBanner(const std::string& id) { SetShown(id, AdFormat::Banner, true); }
void AdNetwork::HideBanner(const std::string& id) { SetShown(id, AdFormat::Banner, false); }

void AdNetwork::CreateMRec(const std::string& id, AdViewPosition position) { CreateView(id, AdFormat::MRec, position); }
void AdNetwork::UpdateMRecPosition(const std::string& id, AdViewPosition position) {
    // viewRect reads the position on each call, so a view that is up moves without a reload.
    if (AdUnit* unit = ViewFor(id, AdFormat::MRec, "update position")) unit->position = position;
}
void AdNetwork::ShowMRec(const std::string& id) { SetShown(id, AdFormat::MRec, true); }
void AdNetwork::HideMRec(const std::string& id) { SetShown(id, AdFormat::MRec, false); }
void AdNetwork::StartMRecAutoRefresh(const std::string& id) {
    if (AdUnit* unit = ViewFor(id, AdFormat::MRec, "start auto-refresh")) {
        unit->autoRefresh = true;
        // A timer already running is left alone, so repeated starts do not postpone the refresh.
        // For a hidden view it stays off until SetShown schedules it.
        if (unit->refreshDue == NEVER) ScheduleRefresh(*unit);
    }
}
void AdNetwork::StopMRecAutoRefresh(const std::string& id) {
    if (AdUnit* unit = ViewFor(id, AdFormat::MRec, "stop auto-refresh")) {
        unit->autoRefresh = false;
        // A load already in flight still completes and replaces the ad; its fill then schedules no
        // further refresh.
        unit->refreshDue = NEVER;
    }
}

// ResetForTests destroys the lists behind these references, so fetch them anew after a reset.
FullScreenAdEvents& AdNetwork::interstitialEvents() { return TheEvents()->interstitial; }
FullScreenAdEvents& AdNetwork::rewardedEvents() { return TheEvents()->rewarded; }
FullScreenAdEvents& AdNetwork::appOpenEvents() { return TheEvents()->appOpen; }
FullScreenAdEvents& AdNetwork::rewardedInterstitialEvents() { return TheEvents()->rewardedInterstitial; }
AdViewEvents& AdNetwork::bannerEvents() { return TheEvents()->banner; }
AdViewEvents& AdNetwork::mrecEvents() { return TheEvents()->mrec; }

void AdNetwork::FailNextLoads(const std::string& id, int count) {
    auto it = S().units.find(id);
    if (it == S().units.end()) {
        // Not known yet: keep the request for the unit's first load.
        it = S().units.try_emplace(id).first;
        it->second.id = id;
        it->second.formatPending = true;
    }
    // Replaces any earlier count. It is used up by resolved loads, not by requests: after a count
    // of 2, the next two loads to resolve fail and the third goes by the settings.
    it->second.failLoads = std::max(0, count);
}

void AdNetwork::FailNextDisplays(const std::string& id, int count) {
    auto it = S().units.find(id);
    if (it == S().units.end()) {
        it = S().units.try_emplace(id).first;
        it->second.id = id;
        it->second.formatPending = true;
    }
    // Used up only by a Show that gets past the initialised, ready and busy checks; each such
    // failure also costs the loaded ad.
    it->second.failDisplays = std::max(0, count);
}

bool AdNetwork::isShowingFullScreen() { return S().fullScreen.active; }
// The slot keeps the last unit's name after closing, hence the test of active.
std::string AdNetwork::fullScreenUnit() { return S().fullScreen.active ? S().fullScreen.unit : std::string(); }

bool AdNetwork::isViewVisible(const std::string& id) {
    auto it = S().units.find(id);
    if (it == S().units.end()) return false;
    const AdUnit& unit = it->second;
    // Tests paid and not the load state, so a view stays visible with its old ad while a refresh
    // is loading.
    return IsView(unit.format) && unit.created && unit.shown && unit.paid;
}

Engine::Rect AdNetwork::viewRect(const std::string& id) {
    // Besides giving hidden views an empty rectangle, this keeps at() from throwing for an unknown
    // id.
    if (!isViewVisible(id)) return {};
    const AdUnit& unit = S().units.at(id);
    return Detail::ViewRectFor(unit.format, unit.position, Engine::Screen::width(), Engine::Screen::height());
}

Engine::Rect AdNetwork::cardRect() { return Detail::CardRectFor(Engine::Screen::width(), Engine::Screen::height()); }
Engine::Rect AdNetwork::closeButtonRect() {
    return Detail::CloseRectFor(Engine::Screen::width(), Engine::Screen::height());
}

bool AdNetwork::isCloseEnabled() {
    const FullScreenAd& ad = S().fullScreen;
    if (!ad.active) return false;
    // A rewarded ad may be closed early at the cost of its reward; the others must wait for their
    // countdown.
    return ad.format == AdFormat::Rewarded || Now() - ad.shownAt >= ad.countdown;
}

void AdNetwork::ClickClose() {
    if (isCloseEnabled()) CloseFullScreen();
}

int AdNetwork::loadRequestCount(const std::string& id) {
    auto it = S().units.find(id);
    return it == S().units.end() ? 0 : it->second.loadRequests;
}

// Read at each load request, so a change affects later requests and leaves the counts already made
// as they are.
void AdNetwork::SetHasUserConsent(bool consent) { S().userConsent = consent; }
bool AdNetwork::hasUserConsent() { return S().userConsent; }
int AdNetwork::personalisedRequestCount() { return S().personalisedRequests; }
int AdNetwork::nonPersonalisedRequestCount() { return S().nonPersonalisedRequests; }

void AdNetwork::ResetForTests() {
    State& s = S();
    bool hook = s.hookInstalled;
    s = State{};
    // The engine registrations outlive the reset, so the flag must too, or the next InstallHook
    // would register everything again.
    s.hookInstalled = hook;
    TheEvents() = std::make_unique<Events>();
}

// Refers to the live slot, whose other fields stay filled after closing; check active before using
// them.
const Detail::FullScreenAd& Detail::CurrentFullScreenAd() { return S().fullScreen; }
const std::map<std::string, AdUnit>& Detail::Units() { return S().units; }

}  // namespace Platform
