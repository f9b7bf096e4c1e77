/*
 * Reads the remote configuration from JSON, unpacks the two settings that arrive as text inside
 * it, and answers ad timing and blocking questions from the result. FromJson fills only the plain
 * fields; DecodeData has to follow before adsConfig and setBlockAds reflect their strings. Without
 * an adsConfig the getters answer with fixed fallbacks.
 */
#include "sdk/RemoteConfig.h"

#include <algorithm>

#include "JsonFields.h"
#include "engine/Log.h"
#include "sdk/AppUtils.h"
#include "sdk/KorvelSdk.h"

namespace Korvel {

using nlohmann::json;

namespace {

constexpr float DEFAULT_TIME_INTERSTITIAL = 60;

// Placement names are plain words; control characters or JSON punctuation
// mean the remote value was typed wrong (a JSON list, a pasted object).
bool IsPlausiblePlacement(const std::string& name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == '"' || c == '[' || c == ']' || c == '{' || c == '}';
    });
}

// Splits at commas and trims each piece, so "home, shop" gives home and shop. Duplicates merge in
// the set, an empty piece is kept as an empty name, and one malformed piece throws, which discards
// the whole list.
std::set<std::string> DecodeBlockList(const std::string& text) {
    std::set<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(',', start);
        size_t length = at == std::string::npos ? std::string::npos : at - start;
        std::string piece = JsonFields::Trim(text.substr(start, length));
        if (!IsPlausiblePlacement(piece))
            throw std::runtime_error("blockAdsStr holds a malformed placement: " +
                                     json(text).dump(-1, ' ', false, json::error_handler_t::replace));
        out.insert(std::move(piece));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

const RemoteConfig& FreshRecord() {
    static const RemoteConfig s_fresh;
    return s_fresh;
}

}  // namespace

// Measured anew on each call, so the interstitial gap can move on to a later step while the app
// runs.
float RemoteConfig::InstallAge() {
    return static_cast<float>(AppUtils::CurrentTimeSeconds() - KorvelSdk::timeFirstOpen);
}

bool RemoteConfig::IsBlockAds(std::string_view placment) const {
    return setBlockAds.find(std::string(placment)) != setBlockAds.end();
}

// With no earlier record to fall back on, a string that fails to decode leaves its field at the
// default.
void RemoteConfig::DecodeData() { DecodeData(FreshRecord()); }

// The two strings are decoded separately, so one that fails takes its value from previous without
// undoing the other. An empty string is not a failure: its decoded field stays as it is and
// previous is not consulted.
void RemoteConfig::DecodeData(const RemoteConfig& previous) {
    if (!adsConfigStr.empty()) {
        try {
            adsConfig = AdsConfig::FromJson(adsConfigStr);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("adsConfigStr: ") + e.what());
            adsConfig = previous.adsConfig;
        }
    }
    if (!blockAdsStr.empty()) {
        try {
            setBlockAds = DecodeBlockList(blockAdsStr);
        } catch (const std::exception& e) {
            Engine::Log::Error(e.what());
            setBlockAds = previous.setBlockAds;
        }
    }
}

bool RemoteConfig::IsShowAppOpenFirst() const { return adsConfig && adsConfig->showAppOpenFirst; }

float RemoteConfig::GetTimeStartToShowBanner() const { return adsConfig ? adsConfig->timeStartToShowBanner : 0; }

float RemoteConfig::GetTimeStartToShowMREC() const { return adsConfig ? adsConfig->timeStartToShowMREC : 0; }

float RemoteConfig::GetTimeStartToShowAppOpen() const { return adsConfig ? adsConfig->timeStartToShowAppOpen : 0; }

float RemoteConfig::GetTimeBetweenShowBannerCollapsible() const {
    return adsConfig ? adsConfig->timeBetweenShowBannerCollapsible : 30;
}

float RemoteConfig::GetTimeStartToShowInterstitial() const {
    if (!adsConfig || !adsConfig->listTimeStartToShowInterstitial || adsConfig->listTimeStartToShowInterstitial->empty())
        return DEFAULT_TIME_INTERSTITIAL;
    return adsConfig->listTimeStartToShowInterstitial->front();
}

float RemoteConfig::GetTimeBetweenShowInterstitial() const {
    if (!adsConfig) return DEFAULT_TIME_INTERSTITIAL;
    const auto& starts = adsConfig->listTimeStartToShowInterstitial;
    const auto& gaps = adsConfig->listTimeBetweenShowInterstitial;
    if (!starts || !gaps || starts->empty() || gaps->empty()) return DEFAULT_TIME_INTERSTITIAL;
    float age = InstallAge();
    // Walks back from the last start to find the latest one already passed, which relies on starts
    // being in ascending order. With starts {0, 100, 300} and gaps {60, 40}, age 150 stops at
    // index 1 and gives 40; age 400 stops at index 2, which is clamped to the last gap, 40 again.
    // The comparison is strict, so age 0 passes no start and gets the default.
    for (size_t i = starts->size(); i-- > 0;)
        if ((*starts)[i] < age) return (*gaps)[std::min(i, gaps->size() - 1)];
    return DEFAULT_TIME_INTERSTITIAL;
}

bool RemoteConfig::IsUpAppVersion() const {
    // Zero or less means no version was set. Otherwise equality counts: with upAppVersion 12, app
    // version 12 gives true and 11 gives false.
    if (upAppVersion <= 0) return false;
    return AppUtils::GetAppVersion() >= upAppVersion;
}

RemoteConfig RemoteConfig::FromJson(std::string_view text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("remote configuration is not JSON: ") + e.what());
    }
    if (!root.is_object()) throw std::runtime_error("remote configuration is not a JSON object");
    RemoteConfig c;
    // Unknown names are skipped, and a missing one leaves its field at the default.
    for (const auto& [name, value] : root.items()) {
        if (name == "upAppVersion") c.upAppVersion = JsonFields::ReadInt(name, value);
        else if (name == "adsConfigStr") c.adsConfigStr = JsonFields::ReadString(name, value);
        else if (name == "blockAdsStr") c.blockAdsStr = JsonFields::ReadString(name, value);
        else if (name == "itemAdsConfigVersion") c.itemAdsConfigVersion = JsonFields::ReadInt(name, value);
    }
    return c;
}

// Writes the decoded fields next to their source strings, but FromJson ignores them, so a record
// read back needs DecodeData again. The replace handler substitutes invalid UTF-8 where dump would
// otherwise throw.
std::string RemoteConfig::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["upAppVersion"] = upAppVersion;
    out["adsConfigStr"] = adsConfigStr;
    out["adsConfig"] = adsConfig ? nlohmann::ordered_json::parse(adsConfig->ToJson()) : nlohmann::ordered_json(nullptr);
    out["blockAdsStr"] = blockAdsStr;
    out["setBlockAds"] = setBlockAds;
    out["itemAdsConfigVersion"] = itemAdsConfigVersion;
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace Korvel
