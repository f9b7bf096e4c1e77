#include "platform/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "AdNetworkState.h"
#include "engine/Drawing.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/AdNetwork.h"

namespace Platform {

namespace Detail {

// Depends on the numeric order of AdViewPosition: 0 to 2 are the top row from left to right, 3 is
// the centre, 4 and 5 are middle left and right, and 6 onwards is the bottom row. For a banner at
// value 7 on a 1080 x 1920 screen, column 1 and row 2 give x = (1080 - 320) / 2 = 380 and y = 1920
// - 50 = 1870.
Engine::Rect ViewRectFor(AdFormat format, AdViewPosition position, int w, int h) {
    float vw = format == AdFormat::MRec ? 300.0f : 320.0f;
    float vh = format == AdFormat::MRec ? 250.0f : 50.0f;
    // On a screen smaller than the ad the view shrinks to fit, which also keeps x and y from going
    // negative.
    vw = std::min(vw, static_cast<float>(w));
    vh = std::min(vh, static_cast<float>(h));
    int p = static_cast<int>(position);
    int column = p <= 2 ? p : p <= 5 ? (p == 3 ? 1 : p == 4 ? 0 : 2) : p - 6;
    int row = p <= 2 ? 0 : p <= 5 ? 1 : 2;
    float x = column == 0 ? 0 : column == 1 ? (w - vw) / 2 : w - vw;
    float y = row == 0 ? 0 : row == 1 ? (h - vh) / 2 : h - vh;
    return {std::floor(x), std::floor(y), vw, vh};
}

// The card is at most 520 x 360 and keeps 24 pixels free on each side: a width of 400 gives a card
// 352 wide at x = 24. The inner max stops a tiny screen from producing a negative size.
Engine::Rect CardRectFor(int w, int h) {
    float cw = std::min(520.0f, std::max(0.0f, w - 48.0f));
    float ch = std::min(360.0f, std::max(0.0f, h - 120.0f));
    return {std::floor((w - cw) / 2), std::floor((h - ch) / 2), cw, ch};
}

// A 48 pixel square, 16 pixels from the top and right edges (64 - 48 = 16).
Engine::Rect CloseRectFor(int w, int /*h*/) { return {w - 64.0f, 16.0f, 48.0f, 48.0f}; }

}  // namespace Detail

namespace {

using Engine::Color;
using Engine::DrawContext;
using Engine::Rect;
using Engine::TextAlign;
using Engine::TextStyle;

constexpr Color SCRIM{0.03f, 0.03f, 0.07f, 0.92f};
constexpr Color CARD{0.13f, 0.16f, 0.27f, 1};
constexpr Color CARD_EDGE{0.42f, 0.52f, 0.86f, 1};
constexpr Color HEADER{0.24f, 0.31f, 0.62f, 1};
constexpr Color TEXT_SOFT{0.78f, 0.81f, 0.9f, 1};
constexpr Color TRACK{0.22f, 0.26f, 0.4f, 1};
constexpr Color FILL{0.36f, 0.8f, 0.46f, 1};
constexpr Color CLOSE_ON{0.86f, 0.22f, 0.22f, 1};
constexpr Color CLOSE_OFF{0.36f, 0.37f, 0.43f, 1};
constexpr Color BANNER{0.98f, 0.8f, 0.26f, 1};
constexpr Color MREC{0.3f, 0.68f, 0.9f, 1};
constexpr Color INK{0.1f, 0.1f, 0.14f, 1};

// Text needs a font; without one the boxes still show, so an ad never vanishes
// for want of glyphs.
void Text(DrawContext& ctx, const std::string& text, float centreX, float top, int size, Color color, bool bold = false) {
    try {
        ctx.DrawText(text, {centreX, top}, TextStyle{size, color, bold}, TextAlign::Center);
    } catch (const std::exception& e) {
        // Static, so a missing font is logged once rather than again for each text of each draw.
        static bool warned = false;
        if (!warned) Engine::Log::Warning(std::string("ad overlay text not drawn: ") + e.what());
        warned = true;
    }
}

// The border lies outside r, so r stays the size of the body. The body must be drawn second
// because the edge is one filled rectangle beneath it; with a thickness of 0 an opaque body hides
// the edge.
void Frame(DrawContext& ctx, const Rect& r, Color edge, Color body, float thickness) {
    ctx.FillRect(r.x - thickness, r.y - thickness, r.w + 2 * thickness, r.h + 2 * thickness, edge);
    ctx.FillRect(r.x, r.y, r.w, r.h, body);
}

const char* TitleOf(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded: return "Rewarded ad";
        case AdFormat::AppOpen: return "App-open ad";
        default: return "Interstitial ad";
    }
}

// Rounds up, so 0.2 reads "1 s" and zero appears only once the time is up; negative values also
// read "0 s".
std::string Seconds(double s) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0, s)))) + " s"; }

void DrawView(DrawContext& ctx, const Detail::AdUnit& unit) {
    Rect r = Detail::ViewRectFor(unit.format, unit.position, ctx.width(), ctx.height());
    bool mrec = unit.format == AdFormat::MRec;
    // The strip spans the full screen width behind a banner, so it has to be drawn before the
    // banner itself. The default background has zero alpha and draws no strip.
    if (!mrec && unit.background.a > 0) ctx.FillRect(0, r.y, static_cast<float>(ctx.width()), r.h, unit.background);
    Frame(ctx, r, INK, mrec ? MREC : BANNER, 0);
    ctx.FillRect(r.x + 4, r.y + 4, 26, 16, INK);
    Text(ctx, "AD", r.x + 17, r.y + 5, 12, BANNER, true);
    const std::string& network = AdNetwork::settings().networkName;
    if (mrec) {
        Text(ctx, "MREC ad", r.x + r.w / 2, r.y + r.h / 2 - 34, 26, INK, true);
        Text(ctx, network, r.x + r.w / 2, r.y + r.h / 2 + 4, 16, INK);
    } else {
        Text(ctx, "Banner ad - " + network, r.x + r.w / 2, r.y + (r.h - 20) / 2, 16, INK, true);
    }
}

void DrawFullScreen(DrawContext& ctx, const Detail::FullScreenAd& ad) {
    const float w = static_cast<float>(ctx.width()), h = static_cast<float>(ctx.height());
    ctx.FillRect(0, 0, w, h, SCRIM);
    Rect card = Detail::CardRectFor(ctx.width(), ctx.height());
    Frame(ctx, card, CARD_EDGE, CARD, 3);
    const float cx = card.x + card.w / 2;
    ctx.FillRect(card.x, card.y, card.w, 64, HEADER);
    Text(ctx, TitleOf(ad.format), cx, card.y + 14, 30, Color::White(), true);
    Text(ctx, "Test ad from " + ad.info.networkName, cx, card.y + 92, 20, TEXT_SOFT);
    Text(ctx, "Unit: " + ad.unit, cx, card.y + 124, 18, TEXT_SOFT);

    // shownAt must come from this same unscaled clock, or the countdown is meaningless. With a
    // countdown of 5 and an ad shown 2 seconds ago, left is 3 and the bar is 0.4 full.
    double elapsed = Engine::Time::unscaledTime() - ad.shownAt;
    double left = ad.countdown - elapsed;
    bool rewarded = ad.format == AdFormat::Rewarded;
    std::string status;
    if (rewarded) status = ad.rewardGranted ? "Reward earned - close when you like" : "Reward in " + Seconds(left);
    else status = left > 0 ? "You can close this ad in " + Seconds(left) : "You can close this ad now";
    Text(ctx, status, cx, card.y + card.h - 104, 24, Color::White(), true);

    // A countdown of zero or less would break the division, so it counts as a full bar.
    float share = ad.countdown > 0 ? static_cast<float>(std::clamp(elapsed / ad.countdown, 0.0, 1.0)) : 1.0f;
    Rect bar{card.x + 32, card.y + card.h - 52, card.w - 64, 14};
    ctx.FillRect(bar.x, bar.y, bar.w, bar.h, TRACK);
    ctx.FillRect(bar.x, bar.y, bar.w * share, bar.h, FILL);

    Rect close = Detail::CloseRectFor(ctx.width(), ctx.height());
    // A rewarded ad shows an active close button even before the reward is earned; other formats
    // wait for the countdown. The number drawn in the disabled case is therefore at least 1.
    bool enabled = rewarded || left <= 0;
    Frame(ctx, close, Color::White(), enabled ? CLOSE_ON : CLOSE_OFF, 2);
    if (enabled) Text(ctx, "X", close.x + close.w / 2, close.y + 8, 28, Color::White(), true);
    else Text(ctx, std::to_string(static_cast<int>(std::ceil(left))), close.x + close.w / 2, close.y + 10, 24, TEXT_SOFT, true);
}

}  // namespace

// Views come first so that the scrim and card of a full-screen ad cover them.
void DrawAdOverlays(DrawContext& context) {
    for (const auto& [id, unit] : Detail::Units())
        if (AdNetwork::isViewVisible(id)) DrawView(context, unit);
    const Detail::FullScreenAd& ad = Detail::CurrentFullScreenAd();
    if (ad.active) DrawFullScreen(context, ad);
}

bool AdOverlayCapturesInput() { return AdNetwork::isShowingFullScreen(); }

}  // namespace Platform
