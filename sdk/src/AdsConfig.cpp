/*
 * Converts the ad pacing settings from and to JSON text. Reading starts from a default AdsConfig
 * and overwrites the fields whose names occur, while writing puts out the full set in a fixed
 * order.
 */
#include "sdk/AdsConfig.h"

#include "JsonFields.h"

namespace Korvel {

using nlohmann::json;

std::optional<AdsConfig> AdsConfig::FromJson(std::string_view text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        // Callers get std::runtime_error for bad syntax as for a wrong root type, and need not
        // know the JSON library's exceptions.
        throw std::runtime_error(std::string("AdsConfig is not JSON: ") + e.what());
    }
    // The JSON text null is valid and means no configuration, which differs from an empty object:
    // that yields a config with its defaults.
    if (root.is_null()) return std::nullopt;
    if (!root.is_object()) throw std::runtime_error("AdsConfig is not a JSON object: " + root.dump());

    AdsConfig c;
    // Names must match exactly, including case. An unknown name is ignored and a missing one
    // leaves the default in place.
    for (const auto& [name, value] : root.items()) {
        if (name == "timeStartToShowBanner") c.timeStartToShowBanner = JsonFields::ReadFloat(name, value);
        else if (name == "timeStartToShowMREC") c.timeStartToShowMREC = JsonFields::ReadFloat(name, value);
        else if (name == "timeStartToShowAppOpen") c.timeStartToShowAppOpen = JsonFields::ReadFloat(name, value);
        else if (name == "levelStartToShowBanner") c.levelStartToShowBanner = JsonFields::ReadFloat(name, value);
        else if (name == "levelStartToShowAppOpen") c.levelStartToShowAppOpen = JsonFields::ReadFloat(name, value);
        else if (name == "showAppOpenFirst") c.showAppOpenFirst = JsonFields::ReadBool(name, value);
        else if (name == "timeBetweenShowBannerCollapsible")
            c.timeBetweenShowBannerCollapsible = JsonFields::ReadFloat(name, value);
        else if (name == "listTimeBetweenShowInterstitial")
            c.listTimeBetweenShowInterstitial = JsonFields::ReadFloatList(name, value);
        else if (name == "listTimeStartToShowInterstitial")
            c.listTimeStartToShowInterstitial = JsonFields::ReadFloatList(name, value);
    }
    return c;
}

std::string AdsConfig::ToJson() const {
    using ordered = nlohmann::ordered_json;
    // Keeps an absent list apart from an empty one: the first is written as null, the second as
    // [].
    auto list = [](const std::optional<std::vector<float>>& values) {
        if (!values) return ordered(nullptr);
        ordered out = ordered::array();
        for (float f : *values) out.push_back(JsonFields::FloatJson(f));
        return out;
    };
    // The ordered type keeps insertion order, so the lines below fix the order of the names in the
    // text.
    ordered out = ordered::object();
    out["timeStartToShowBanner"] = JsonFields::FloatJson(timeStartToShowBanner);
    out["timeStartToShowMREC"] = JsonFields::FloatJson(timeStartToShowMREC);
    out["timeStartToShowAppOpen"] = JsonFields::FloatJson(timeStartToShowAppOpen);
    out["levelStartToShowBanner"] = JsonFields::FloatJson(levelStartToShowBanner);
    out["levelStartToShowAppOpen"] = JsonFields::FloatJson(levelStartToShowAppOpen);
    out["showAppOpenFirst"] = showAppOpenFirst;
    out["timeBetweenShowBannerCollapsible"] = JsonFields::FloatJson(timeBetweenShowBannerCollapsible);
    out["listTimeBetweenShowInterstitial"] = list(listTimeBetweenShowInterstitial);
    out["listTimeStartToShowInterstitial"] = list(listTimeStartToShowInterstitial);
    return out.dump();
}

}  // namespace Korvel
