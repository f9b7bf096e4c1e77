/*
 * Builds the settings as JSON and CSV text, which WriteSettings alone puts on disk. The sound
 * lists and the lock rows both walk DescribeMode's sounds in the same order, so a position means
 * the same sound in each. The CSV and the lock template share ItemLocks and agree when given the
 * same seed. Ordered JSON keeps keys as inserted, so equal input gives equal text.
 */
#include "Settings.h"

#include <algorithm>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "AtomicWrite.h"
#include "Looks.h"
#include "Rng.h"
#include "ShellSounds.h"
#include "SoundGenerator.h"

namespace ContentGen {

namespace {

using Json = nlohmann::ordered_json;

Json Asset(const std::string& path) { return Json{{"asset", path}}; }

Json SoundList(Mode mode) {
    Json list = Json::array();
    for (const RenderedSound& s : DescribeMode(mode).sounds) {
        // Starting from an explicit array makes a sound without clips come out as [] and not null.
        Json clips = Json::array();
        // Clip paths keep their ".wav": a path with its extension names the
        // one file, whatever other loaders are registered.
        for (const std::string& clip : s.clipPaths) clips.push_back(Asset(clip));
        list.push_back({{"characterType", Info(s.kind).name},
                        {"name", s.name},
                        {"icon", Asset(IconPath(mode, s.kind))},
                        {"animIdle", "idle"},
                        {"animDance", DanceName(s.family, mode)},
                        {"skin", s.skin},
                        {"timeDelay", s.timeDelay},
                        {"clips", clips}});
    }
    return list;
}

}  // namespace

std::string FactoryConfigJson() {
    const Json root{{"type", "Game.FactoryConfig"},
                    {"fields", {{"_timeBeatNormal", TIME_BEAT_NORMAL}, {"_timeBeatHorror", TIME_BEAT_HORROR}}}};
    return root.dump(2) + "\n";
}

std::string GrayMaterialJson() {
    const Json root{{"type", "Engine.UiMaterial"}, {"fields", {{"shading", "Greyscale"}}}};
    return root.dump(2) + "\n";
}

std::string CharacterManagerJson() {
    Json colours = Json::array();
    for (const KindInfo& k : TrayOrder())
        colours.push_back({{"characterType", k.name},
                           {"colorNormal", HexString(KindColor(k.kind))},
                           {"colorDark", HexString(KindDarkColor(k.kind))}});
    // Starts as null and becomes an object at the first key assigned.
    Json fields;
    fields["matGray"] = Asset(GRAY_MATERIAL);
    fields["skinDefaultNormal"] = DEFAULT_SKIN_NORMAL;
    fields["skinDefaultHorror"] = DEFAULT_SKIN_HORROR;
    fields["animDefault"] = "idle";
    fields["uiCharacterConfigs"] = colours;
    fields["tunloConfigs"] = SoundList(Mode::Normal);
    fields["monsterConfigs"] = SoundList(Mode::Horror);
    fields["veskoConfigs"] = SoundList(Mode::Vesko);
    Json component{{"type", "CharacterManager"}, {"id", "characterManager"}, {"fields", fields}};
    // Json::array makes the one-element list explicit; a braced list holding a single Json value
    // may be read as a copy of that value.
    const Json root{{"template", {{"name", "CharacterManager"}, {"components", Json::array({component})}}}};
    return root.dump(2) + "\n";
}

// A partial shuffle: each round swaps one of the remaining positions to the front and takes it, so
// no position is picked twice. The mode is part of the salt, giving each mode its own stream from
// the same seed. There must be at least LOCKED_PER_MODE + 1 kinds, or the draws run out of
// positions.
std::array<int, LOCKED_PER_MODE> LockedTrayPositions(Mode mode, uint64_t seed) {
    // A stream of its own, so the choice does not move when sounds change.
    Rng rng = Rng(seed).Fork(0x10C4'0000u + static_cast<uint64_t>(mode));
    constexpr size_t KINDS = std::tuple_size_v<std::remove_cvref_t<decltype(TrayOrder())>>;
    std::array<int, KINDS - 1> rest{};
    // Holds 1 to KINDS - 1; leaving out 0 is what keeps the first sound unlocked.
    for (size_t i = 0; i < rest.size(); ++i) rest[i] = static_cast<int>(i) + 1;
    std::array<int, LOCKED_PER_MODE> picked{};
    for (int i = 0; i < LOCKED_PER_MODE; ++i) {
        // With five positions left to choose from, round 0 draws j from 0 to 4 and round 1 from 1
        // to 4, past the one already taken.
        const int j = i + rng.Below(static_cast<int>(rest.size()) - i);
        std::swap(rest[i], rest[j]);
        picked[i] = rest[i];
    }
    // The draws come in random order; callers are promised increasing positions.
    std::sort(picked.begin(), picked.end());
    return picked;
}

// The index in a mode's sound list serves as the tray position, so with locked positions 2, 5 and
// 9 the rows at those indices of that mode get isAds true.
std::vector<ItemLock> ItemLocks(uint64_t seed) {
    std::vector<ItemLock> rows;
    for (const ModeInfo& m : Modes()) {
        const std::array<int, LOCKED_PER_MODE> locked = LockedTrayPositions(m.mode, seed);
        const RenderedMode sounds = DescribeMode(m.mode);
        for (size_t i = 0; i < sounds.sounds.size(); ++i)
            rows.push_back({sounds.sounds[i].skin,
                            std::find(locked.begin(), locked.end(), static_cast<int>(i)) != locked.end()});
    }
    return rows;
}

// Skins are written without quoting, so a skin name must not contain a comma or a line break.
std::string ItemLocksCsv(uint64_t seed) {
    std::string out;
    for (const ItemLock& row : ItemLocks(seed)) out += row.skin + (row.isAds ? ",true,x\n" : ",false,x\n");
    return out;
}

// Takes its version from the same constant as ItemLocksVersionJson, so the template and the
// version file cannot differ.
std::string RemoteCsvItemJson(uint64_t seed) {
    Json rows = Json::array();
    for (const ItemLock& row : ItemLocks(seed)) rows.push_back({{"itemID", row.skin}, {"isAds", row.isAds}});
    Json fields;
    fields["_versionDefault"] = ITEM_LOCKS_VERSION_NUMBER;
    fields["configs"] = rows;
    Json component{{"type", "Game.RemoteCsvItem"}, {"id", "remoteCsvItem"}, {"fields", fields}};
    const Json root{{"template", {{"name", "RemoteCsvItem"}, {"components", Json::array({component})}}}};
    return root.dump(2) + "\n";
}

std::string ItemLocksVersionJson() { return Json{{"version", ITEM_LOCKS_VERSION_NUMBER}}.dump(2) + "\n"; }

// Files are replaced one by one, not as a set: if a write throws, the earlier files stay new and
// the later ones are untouched. The material and template constants carry no extension, the form
// asset references use, so ".json" is added here. The same seed must go to both lock writers, or
// their rows would disagree.
void WriteSettings(const std::filesystem::path& out, uint64_t seed) {
    WriteFileAtomically(out / FACTORY_CONFIG_FILE, FactoryConfigJson());
    WriteFileAtomically(out / FACTORY_SOUND_FILE, FactorySoundJson());
    WriteFileAtomically(out / (std::string(GRAY_MATERIAL) + ".json"), GrayMaterialJson());
    WriteFileAtomically(out / (std::string(CHARACTER_MANAGER_TEMPLATE) + ".json"), CharacterManagerJson());
    WriteFileAtomically(out / ITEM_LOCKS_CSV, ItemLocksCsv(seed));
    WriteFileAtomically(out / ITEM_LOCKS_VERSION, ItemLocksVersionJson());
    WriteFileAtomically(out / (std::string(REMOTE_CSV_ITEM_TEMPLATE) + ".json"), RemoteCsvItemJson(seed));
}

}  // namespace ContentGen
