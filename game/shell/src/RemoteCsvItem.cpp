#include "game/shell/RemoteCsvItem.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/ComponentRegistry.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/KeptAcrossSceneChanges.h"
#include "sdk/RemoteConfig.h"

namespace Game {

namespace {

bool IsBlank(char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// true or false in any letter case, blanks around it allowed; anything else is no boolean.
std::optional<bool> ReadBoolean(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (EqualsIgnoreCase(text, "true")) return true;
    if (EqualsIgnoreCase(text, "false")) return false;
    return std::nullopt;
}

// Calls `line` for each line; CR LF, CR and LF all end one.
template <class F>
void ForEachLine(std::string_view data, F&& line) {
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\r' && data[i] != '\n') continue;
        if (!line(data.substr(start, i - start))) return;
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    line(data.substr(start));
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

}  // namespace

int RemoteCsvItem::_versionLocal() const { return DataItemAds::versionLocal().value(); }

void RemoteCsvItem::Set_versionLocal(int version) { DataItemAds::versionLocal().SetValue(version); }

int RemoteCsvItem::_versionRemote() const { return Korvel::RemoteConfig::CONFIG->itemAdsConfigVersion; }

void RemoteCsvItem::ParseCSV(const std::string& data) {
    configs.clear();
    ForEachLine(data, [this](std::string_view line) {
        if (line.empty()) return true;  // its one group has an empty skin
        const std::vector<std::string_view> fields = SplitFields(line);
        for (size_t j = 0; j < fields.size(); j += 3) {
            if (fields[j].empty()) continue;
            const std::optional<bool> isAds = j + 1 < fields.size() ? ReadBoolean(fields[j + 1]) : std::nullopt;
            // The list's format has no way to mark a bad row, so the first
            // one ends the reading and the rows before it count.
            if (!isAds) return false;
            configs.push_back({std::string(fields[j]), *isAds});
        }
        return true;
    });
}

bool RemoteCsvItem::SaveRemoteData() {
    try {
        for (const Config& config : configs) DataItemAds::Get(config.itemID).isAds = config.isAds;
    } catch (const std::exception&) {
        return false;
    }
    // A block that cannot be written is logged by name; the version then stays
    // behind, so the next remote-configuration load imports the list again.
    return DataItemAds::TrySave();
}

void RemoteCsvItem::BindFields(Engine::FieldVisitor& v) {
    RemoteCSV::BindFields(v);
    v.Field("configs", configs);
}

void RegisterRemoteCsvTypes() {
    Engine::ComponentRegistry::Register<RemoteCsvItem>();
    Engine::ComponentRegistry::Register<KeptAcrossSceneChanges>();
}

}  // namespace Game
