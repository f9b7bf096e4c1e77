/*
 * Checks the game's stored data blocks (settings, tutorial, item ads, master init) through real
 * files in a throwaway folder. Tests go through the blocks' static accessors; dropping the loaded
 * blocks and asking again forces a load from disk, which is how a restart is played. The Old
 * structs write files with fewer fields through KDataHelper, so loading has to fill the gaps.
 * Blocks, world, callbacks and folder override are process-wide, so the fixture sets them up
 * afresh around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/DataFolder.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/core/KDataHelper.h"
#include "framework/core/KValue.h"
#include "framework/core/MonoCallback.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/DataMasterInit.h"
#include "game/shell/DataSettings.h"
#include "game/shell/DataTutorial.h"

namespace {

namespace fs = std::filesystem;
using namespace Korvel::Framework;
using Game::DataItemAds;
using Game::DataMasterInit;
using Game::DataSettings;
using Game::DataTutorial;
using Game::ItemAdsConfigData;

// Stand-ins for the files an older build wrote, before some fields existed.
struct OldSettings {
    // The only field written, so music volume and vibration are absent when the real block loads
    // this file.
    std::unique_ptr<KValue<float>> _soundVolume;
    void BindFields(ObjectGraphVisitor& v) { v.Field("_soundVolume", _soundVolume); }
};
struct OldItemAds {
    // No version is stored beside the map. The type also serves to read a saved file back, because
    // looking through DataItemAds::Get would itself add entries.
    std::map<std::string, ItemAdsConfigData> _datas;
    void BindFields(ObjectGraphVisitor& v) { v.Field("_datas", _datas); }
};
struct OldMasterInit {
    std::unique_ptr<KValue<bool>> _loadGameDone;
    std::unique_ptr<KValue<int>> _ratingCount;
    void BindFields(ObjectGraphVisitor& v) {
        v.Field("_loadGameDone", _loadGameDone);
        v.Field("_ratingCount", _ratingCount);
    }
};

// Drops the blocks held in memory, so the next accessor call loads them from the current data
// folder. Changes not written by then are lost, which lets a test tell stored values from
// remembered ones.
void ForgetLoadedBlocks() {
    DataSettings::ResetForTests();
    DataTutorial::ResetForTests();
    DataItemAds::ResetForTests();
    DataMasterInit::ResetForTests();
}

class DataBlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/game-data-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _dir = pattern;
        // Comes before the reload and the resets, so that whatever they read is taken from the
        // empty folder.
        Engine::DataFolder::SetOverride(_dir);
        Engine::StoredSettings::ReloadForTests();
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 1 / 60.f);
        MonoCallback::ResetForTests();
        ForgetLoadedBlocks();
    }
    void TearDown() override {
        // The override still points at the temporary folder here, so anything written during these
        // resets is deleted with it.
        Engine::World::instance().Reset();
        MonoCallback::ResetForTests();
        ForgetLoadedBlocks();
        Engine::DataFolder::SetOverride("");
        fs::remove_all(_dir);
    }
    // As if the app were started again on the same data folder.
    void Restart() {
        // Blocks go first, so no loaded block is left for the later resets to write out. The data
        // folder is kept.
        ForgetLoadedBlocks();
        MonoCallback::ResetForTests();
        Engine::World::instance().Reset();
    }
    std::string _dir;
};

TEST_F(DataBlocksTest, FreshInstallHasTheDefaults) {
    EXPECT_EQ(DataSettings::soundVolume().value(), 1.0f);
    EXPECT_EQ(DataSettings::musicVolume().value(), 1.0f);
    EXPECT_TRUE(DataSettings::vibration().value());
    EXPECT_FALSE(DataTutorial::tutDragItem().value());
    // -1 means that no list has been applied yet.
    EXPECT_EQ(DataItemAds::versionLocal().value(), -1);
    EXPECT_FALSE(DataItemAds::Get("anything").IsAds());
    EXPECT_FALSE(DataMasterInit::loadGameDone());
    EXPECT_EQ(DataMasterInit::RatingCount(), 0);
    EXPECT_FALSE(DataMasterInit::IsTodayRewardClaimed());
    EXPECT_FALSE(DataMasterInit::IsFirstTimeOpenApp());
    EXPECT_FALSE(DataMasterInit::IsFirstWinGame());
    EXPECT_EQ(DataMasterInit::VersionApp(), "");
    EXPECT_EQ(DataMasterInit::LastTimeClaimReward(), DateTime::min());
}

TEST_F(DataBlocksTest, SavedValuesComeBackExceptLoadGameDone) {
    DataSettings::soundVolume().SetValue(0);
    DataSettings::vibration().SetValue(false);
    DataTutorial::tutDragItem().SetValue(true);
    // Get returns a reference into the block, so this changes the entry itself; it reaches the
    // disk with DataItemAds::Save below.
    DataItemAds::Get("black").isAds = true;
    DataItemAds::versionLocal().SetValue(3);
    const DateTime claimed = DateTime(std::chrono::seconds(1'700'000'000));
    // Set to true only to show that the flag does not survive a restart, even though its block is
    // saved.
    DataMasterInit::SetLoadGameDone(true);
    DataMasterInit::SetRatingCount(4);
    DataMasterInit::SetIsFirstWinGame(true);
    DataMasterInit::SetVersionApp("1.2.0");
    DataMasterInit::SetLastTimeClaimReward(claimed);
    DataSettings::Save();
    DataTutorial::Save();
    DataItemAds::Save();
    DataMasterInit::Save();

    Restart();
    EXPECT_EQ(DataSettings::soundVolume().value(), 0.0f);
    EXPECT_EQ(DataSettings::musicVolume().value(), 1.0f);
    EXPECT_FALSE(DataSettings::vibration().value());
    EXPECT_TRUE(DataTutorial::tutDragItem().value());
    EXPECT_TRUE(DataItemAds::Get("black").IsAds());
    // "blue" was not asked for before the save, so this call meets an unknown name and gets an
    // unlocked entry.
    EXPECT_FALSE(DataItemAds::Get("blue").IsAds());
    EXPECT_EQ(DataItemAds::versionLocal().value(), 3);
    EXPECT_FALSE(DataMasterInit::loadGameDone());
    EXPECT_EQ(DataMasterInit::RatingCount(), 4);
    EXPECT_TRUE(DataMasterInit::IsFirstWinGame());
    EXPECT_EQ(DataMasterInit::VersionApp(), "1.2.0");
    EXPECT_EQ(DataMasterInit::LastTimeClaimReward(), claimed);
}

TEST_F(DataBlocksTest, PauseWritesEveryLoadedBlock) {
    DataTutorial::tutDragItem().SetValue(true);
    // isAds is a plain field that announces no change, so this entry rests on the pause to be
    // written. The tutorial flag above is already stored when it turns true.
    DataItemAds::Get("gold").isAds = true;
    Engine::World::instance().SendPause(true);
    Restart();
    EXPECT_TRUE(DataTutorial::tutDragItem().value());
    EXPECT_TRUE(DataItemAds::Get("gold").IsAds());
}

// Nothing else is saved here: no pause, no quit, only the flag turning true.
TEST_F(DataBlocksTest, AFinishedTutorialIsStoredAtOnce) {
    // A read loads the block without changing it. The missing file after the restart shows that
    // the later write comes from the flag turning true, not from loading.
    DataTutorial::tutDragItem();
    Restart();
    EXPECT_FALSE(fs::exists(KDataHelper::PathOf(DataTutorial::TYPE_NAME))) << "reading the flag writes nothing";
    DataTutorial::tutDragItem().SetValue(true);
    Restart();
    EXPECT_TRUE(DataTutorial::tutDragItem().value());
}

TEST_F(DataBlocksTest, FilesFromBeforeAFieldExistedGetItsDefault) {
    OldSettings settings;
    // The files must be written before the first accessor call, since a block that is already
    // loaded would not look at them.
    settings._soundVolume = std::make_unique<KValue<float>>(0.0f);
    KDataHelper::Save(settings, DataSettings::TYPE_NAME);
    OldItemAds items;
    items._datas["tree"].isAds = true;
    KDataHelper::Save(items, DataItemAds::TYPE_NAME);
    OldMasterInit master;
    // Stored as true, yet expected to read false below: the flag is ignored even when the file
    // holds it.
    master._loadGameDone = std::make_unique<KValue<bool>>(true);
    master._ratingCount = std::make_unique<KValue<int>>(2);
    KDataHelper::Save(master, DataMasterInit::TYPE_NAME);

    EXPECT_EQ(DataSettings::soundVolume().value(), 0.0f);
    EXPECT_EQ(DataSettings::musicVolume().value(), 1.0f);
    EXPECT_TRUE(DataSettings::vibration().value());
    EXPECT_TRUE(DataItemAds::Get("tree").IsAds());
    EXPECT_EQ(DataItemAds::versionLocal().value(), -1);
    EXPECT_FALSE(DataMasterInit::loadGameDone());
    EXPECT_EQ(DataMasterInit::RatingCount(), 2);
    EXPECT_EQ(DataMasterInit::VersionApp(), "");
    EXPECT_EQ(DataMasterInit::LastTimeClaimReward(), DateTime::min());
}

TEST_F(DataBlocksTest, DamagedFileStartsAfresh) {
    // Nothing has been saved yet, so the folder may be missing, and ofstream does not create
    // directories.
    fs::create_directories(KDataHelper::FolderPath());
    std::ofstream(KDataHelper::PathOf(DataTutorial::TYPE_NAME), std::ios::binary) << "\xff\x00garbage";
    EXPECT_FALSE(DataTutorial::tutDragItem().value());
}

TEST_F(DataBlocksTest, GetAddsAnUnlockedEntryThatIsStoredWithTheBlock) {
    ItemAdsConfigData& first = DataItemAds::Get("pink");
    EXPECT_FALSE(first.IsAds());
    first.isAds = true;
    // The same entry comes back, not a fresh unlocked one.
    EXPECT_EQ(&DataItemAds::Get("pink"), &first);
    EXPECT_TRUE(DataItemAds::Get("pink").IsAds());
    // Asking is enough to add the entry, so it counts towards the two stored ones below.
    DataItemAds::Get("never-listed");
    DataItemAds::Save();

    OldItemAds stored;
    ReadObjectGraph(*KDataHelper::ReadBytes(DataItemAds::TYPE_NAME), stored);
    ASSERT_EQ(stored._datas.size(), 2u);
    EXPECT_TRUE(stored._datas.at("pink").isAds);
    EXPECT_FALSE(stored._datas.at("never-listed").isAds);
}

}  // namespace
