#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Catalogue.h"

// The settings half of the content: what the game's code reads about the
// sounds and looks, written as content files that point at the generated
// sounds and pictures. Paths are relative to the content root:
//
//   resources/SingletonScriptableObjects/Game.FactoryConfig.json   the two beat lengths
//   resources/SingletonScriptableObjects/Game.FactorySound.json    the shell's clips
//   materials/Gray.json                                          the tray icons' grey material
//   templates/CharacterManager.json                              the sound holder: every
//                                                                mode's list in tray order
//   itemlocks/itemlocks.csv                                      built-in lock rows,
//   itemlocks/version.json                                       and their version
//   templates/RemoteCsvItem.json                                 the lock list component
//                                                                with the same rows and version
//
// Nothing here renders a sound or a picture, so it is quick; the paths it
// names are the ones the sound and looks parts write.
namespace ContentGen {

constexpr const char* FACTORY_CONFIG_FILE = "resources/SingletonScriptableObjects/Game.FactoryConfig.json";
constexpr const char* GRAY_MATERIAL = "materials/Gray";
constexpr const char* CHARACTER_MANAGER_TEMPLATE = "templates/CharacterManager";
constexpr const char* ITEM_LOCKS_CSV = "itemlocks/itemlocks.csv";
constexpr const char* ITEM_LOCKS_VERSION = "itemlocks/version.json";
constexpr const char* REMOTE_CSV_ITEM_TEMPLATE = "templates/RemoteCsvItem";
constexpr int ITEM_LOCKS_VERSION_NUMBER = 1;
constexpr int LOCKED_PER_MODE = 3;

std::string FactoryConfigJson();
std::string GrayMaterialJson();
std::string CharacterManagerJson();

// Which sounds of `mode` start locked: LOCKED_PER_MODE tray positions, in
// increasing order, never the first (a new player can always try a sound
// without an advertisement). Chosen from the seed.
std::array<int, LOCKED_PER_MODE> LockedTrayPositions(Mode mode, uint64_t seed);
struct ItemLock {
    std::string skin;
    bool isAds = false;
};
// One row per sound of every mode, modes in order, sounds in tray order.
std::vector<ItemLock> ItemLocks(uint64_t seed);
// One "skin,true|false,x" line per sound of every mode, modes in order, sounds
// in tray order, LF line ends.
std::string ItemLocksCsv(uint64_t seed);
std::string ItemLocksVersionJson();
// The built-in lock list as a template holding its one component (id
// "remoteCsvItem"); the scene that places it authors the list's address.
std::string RemoteCsvItemJson(uint64_t seed);

// Writes every file above. Throws std::runtime_error naming a file it cannot write.
void WriteSettings(const std::filesystem::path& out, uint64_t seed);

}  // namespace ContentGen
