// The content folder the game loads, read the way the game reads it: the
// sound holder's template through the content loader into a CharacterManager,
// every clip, icon, skin and animation it names, the beat lengths, the
// speaker, and the built-in item locks. Also the settings writer and the
// script that assembles the folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Catalogue.h"
#include "Looks.h"
#include "Settings.h"
#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/render/RenderLoaders.h"
#include "engine/ui/Button.h"
#include "game/CharacterManager.h"
#include "game/FactoryConfig.h"
#include "game/GameModelTypes.h"
#include "skeleton/SkeletonContent.h"
#include "skeleton/SkeletonData.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a missing file shows up as a failed comparison or a parse error in the caller.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A separator at the very end adds no empty field: "a\nb\n" gives two lines, and "a,true," gives
// two fields, not three. An empty field in the middle is kept.
std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, at)) out.push_back(field);
    return out;
}

#ifdef GAME_CONTENT_DIR

// Points the engine at the assembled content folder for the length of one test. The tests then
// load templates and skeletons by the names in ContentGen, and read the lock files straight from
// disk.
class GameContent : public ::testing::Test {
protected:
    // The old root is saved before SetRoot replaces it, and the component types and loaders are
    // registered before a test asks for its first asset.
    void SetUp() override {
        Engine::World::instance().Reset();
        Engine::Log::SetFileEnabled(false);
        CharacterManager::ResetForTests();
        _oldRoot = Engine::Content::root();
        Engine::RegisterBuiltInComponents();
        Engine::RegisterRenderLoaders();
        Engine::RegisterAudioLoaders();
        Engine::RegisterUiComponents();
        Skeleton::RegisterSkeletonContent();
        RegisterGameModelTypes();
        Engine::Content::SetRoot(GAME_CONTENT_DIR);
    }
    // The root and the log file setting are global to the process, so both are put back for
    // whichever test runs next. The world is emptied first, while the content root is still this
    // fixture's.
    void TearDown() override {
        Engine::World::instance().Reset();
        CharacterManager::ResetForTests();
        Engine::Content::SetRoot(_oldRoot);
        Engine::Log::SetFileEnabled(true);
    }

    // Makes a live object from the template and hands back its manager. The result is null if the
    // template does not load, no object comes out or the object has no CharacterManager, so
    // callers assert on it first. They do not own the pointer.
    static CharacterManager* LoadManager() {
        const auto* holder = Engine::Resources::LoadAsset<Engine::ObjectTemplate>(
            ContentGen::CHARACTER_MANAGER_TEMPLATE);
        if (!holder) return nullptr;
        Engine::SceneObject* object = Engine::Instantiate(holder);
        return object ? object->GetComponent<CharacterManager>() : nullptr;
    }

    // The list is a pointer to a member, so one loop body can read the sounds of any mode as
    // manager->*m.list. The name only labels failures.
    struct ModeCase {
        Mode mode;
        const char* name;
        const std::vector<CharacterConfig> CharacterManager::*list;
    };
    static constexpr ModeCase MODES[] = {
        {Mode::Normal, "Normal", &CharacterManager::tunloConfigs},
        {Mode::Horror, "Horror", &CharacterManager::monsterConfigs},
        {Mode::Vesko, "Vesko", &CharacterManager::veskoConfigs},
    };

private:
    fs::path _oldRoot;
};

// The next test measures clips and dances against these two values, so they are pinned here as
// numbers. Without this, a changed beat and content built to match it would pass together.
TEST_F(GameContent, BeatLengthsComeFromTheBuiltInFactoryConfig) {
    const Game::FactoryConfig* config = Game::FactoryConfig::instance();
    ASSERT_NE(config, nullptr);
    EXPECT_FLOAT_EQ(config->timeBeatNormal(), 2.0f);
    EXPECT_FLOAT_EQ(config->timeBeatHorror(), 3.0f);
}

// Every record the game will read: a kind once per mode, a clip exactly one
// beat of its mode long, a skin and animations the performer has, an icon.
TEST_F(GameContent, SoundHolderGivesEveryModeTwentyPlayableSounds) {
    CharacterManager* manager = LoadManager();
    ASSERT_NE(manager, nullptr);
    const Game::FactoryConfig* beats = Game::FactoryConfig::instance();
    ASSERT_NE(beats, nullptr);
    const auto* performer = Engine::Resources::LoadAsset<Skeleton::SkeletonData>(ContentGen::PERFORMER_SKELETON);
    ASSERT_NE(performer, nullptr);

    // Asserted, not expected, because the next line reads through it.
    ASSERT_TRUE(manager->matGray);
    EXPECT_EQ(manager->matGray->shading, Engine::Material::Greyscale);
    EXPECT_NE(performer->FindSkin(manager->skinDefaultNormal), nullptr) << manager->skinDefaultNormal;
    EXPECT_NE(performer->FindSkin(manager->skinDefaultHorror), nullptr) << manager->skinDefaultHorror;
    EXPECT_NE(manager->skinDefaultNormal, manager->skinDefaultHorror);

    // Twenty entries and twenty different kinds together mean that no kind is tinted twice. None
    // must not take one of the places.
    std::set<CharacterType> tinted;
    for (const UICharacterConfig& ui : manager->uiCharacterConfigs) {
        tinted.insert(ui.characterType);
        EXPECT_EQ(ui.colorNormal.a, 1.0f);
    }
    EXPECT_EQ(manager->uiCharacterConfigs.size(), 20u);
    EXPECT_EQ(tinted.size(), 20u);
    EXPECT_FALSE(tinted.count(CharacterType::None));

    for (const ModeCase& m : MODES) {
        SCOPED_TRACE(m.name);
        const std::vector<CharacterConfig>& sounds = manager->*m.list;
        ASSERT_EQ(sounds.size(), 20u);
        // Horror has its own beat, while Normal and Vesko share the normal one.
        const float beat = m.mode == Mode::Horror ? beats->timeBeatHorror() : beats->timeBeatNormal();
        // Starts empty for each mode, so a skin is checked for repeats within its mode. The insert
        // below reports false for a name already there.
        std::set<std::string> skins;
        for (const CharacterConfig& s : sounds) {
            SCOPED_TRACE(s.skin);
            // Performers look their sound up by kind: it must be this very record.
            EXPECT_EQ(manager->GetCharacterConfig(s.characterType, m.mode), &s);
            // A sound's kind needs a tint entry as well; the tints are shared by the three modes.
            EXPECT_TRUE(tinted.count(s.characterType));
            EXPECT_TRUE(skins.insert(s.skin).second) << "two sounds share a skin";
            EXPECT_NE(performer->FindSkin(s.skin), nullptr);
            EXPECT_NE(performer->FindAnimation(s.animIdle), nullptr) << s.animIdle;
            const Skeleton::Animation* dance = performer->FindAnimation(s.animDance);
            ASSERT_NE(dance, nullptr) << s.animDance;
            // The dance has to last as long as the clips, or the movement would drift away from
            // the sound.
            EXPECT_FLOAT_EQ(dance->duration, beat) << s.animDance;
            ASSERT_TRUE(s.icon);
            EXPECT_GT(s.icon->pixelSize().x, 0);
            EXPECT_GE(s.timeDelay, 0.0f);
            // A delay of a whole beat would already be the start of the next beat, so the range is
            // from 0 up to but not including the beat.
            EXPECT_LT(s.timeDelay, beat);
            ASSERT_GE(s.clips.size(), 1u);
            EXPECT_LE(s.clips.size(), 4u);
            for (const auto& clip : s.clips) {
                ASSERT_TRUE(clip);
                // Worked out from the clip's own rate: at 48000 Hz a 2 s beat needs 96000 samples
                // and a 3 s beat 144000. One sample more or less fails.
                EXPECT_EQ(clip->samples(), std::lround(beat * clip->frequency())) << clip->name();
            }
        }
    }
}

// A loop that ends away from where it starts jumps on every turn.
template <class V>
void ExpectClosedLoop(const Skeleton::Timeline<V>& keys, float duration) {
    // A property without keys cannot jump, and front() and back() need at least one key.
    if (keys.empty()) return;
    EXPECT_EQ(keys.front().time, 0.0f);
    EXPECT_FLOAT_EQ(keys.back().time, duration);
    EXPECT_TRUE(keys.front().value == keys.back().value);
}

// Checks both speaker animations for their length and for keys that end where they began, then
// samples the playing one for its pulse.
TEST_F(GameContent, SpeakerIdlesAndPlaysInLoopsThatCloseOnThemselves) {
    const auto* speaker = Engine::Resources::LoadAsset<Skeleton::SkeletonData>(ContentGen::SPEAKER_SKELETON);
    ASSERT_NE(speaker, nullptr);
    EXPECT_GE(speaker->FindSlot("woofer"), 0);
    const struct {
        const char* name;
        float duration;
    } animations[] = {{ContentGen::SPEAKER_IDLE, 4.0f}, {ContentGen::SPEAKER_ACTION, 2.0f}};
    for (const auto& a : animations) {
        const Skeleton::Animation* anim = speaker->FindAnimation(a.name);
        ASSERT_NE(anim, nullptr) << a.name;
        EXPECT_FLOAT_EQ(anim->duration, a.duration);
        // With no bone timelines the loop below would pass without checking a thing.
        ASSERT_FALSE(anim->bones.empty());
        // bone.bone is an index into the skeleton's bone list, used here to put the bone's name in
        // the failure text.
        for (const Skeleton::BoneTimelines& bone : anim->bones) {
            SCOPED_TRACE(std::string(a.name) + " bone " + speaker->bones[bone.bone].name);
            ExpectClosedLoop(bone.translation, a.duration);
            ExpectClosedLoop(bone.rotation, a.duration);
            ExpectClosedLoop(bone.scale, a.duration);
        }
    }
    // The playing loop pumps the woofer on each quarter of the bar.
    const Skeleton::Animation* action = speaker->FindAnimation(ContentGen::SPEAKER_ACTION);
    const int woofer = speaker->FindBone("woofer");
    for (const Skeleton::BoneTimelines& bone : action->bones)
        if (bone.bone == woofer)
            for (float quarter : {0.0f, 0.5f, 1.0f, 1.5f}) {
                // The woofer is at rest on the quarter and more than 5% wider 0.05 s later: at 0.5
                // the scale is 1, at 0.55 it is above 1.05. The last sample, at 1.55, is still
                // inside the 2 s loop.
                EXPECT_EQ(Skeleton::Sample(bone.scale, quarter).x, 1.0f);
                EXPECT_GT(Skeleton::Sample(bone.scale, quarter + 0.05f).x, 1.05f) << quarter;
            }
}

// Read by the rules of the lock list's CSV: a line holds itemID, isAds and an
// ignored field; the skins are the sounds' lock keys.
TEST_F(GameContent, ItemLocksListEverySoundOnceWithThreeLockedPerMode) {
    CharacterManager* manager = LoadManager();
    ASSERT_NE(manager, nullptr);
    // Kept as raw text because the end of the test compares it byte for byte with rows rebuilt
    // from the template.
    const std::string csv = ReadBytes(fs::path(GAME_CONTENT_DIR) / ContentGen::ITEM_LOCKS_CSV);
    std::map<std::string, bool> locks;
    for (const std::string& line : Split(csv, '\n')) {
        const std::vector<std::string> fields = Split(line, ',');
        // The ignored third field still has to hold something, since Split drops an empty one at
        // the end of a line.
        ASSERT_EQ(fields.size(), 3u) << line;
        ASSERT_TRUE(fields[1] == "true" || fields[1] == "false") << line;
        // emplace leaves an existing key alone and returns false, which is how a repeated itemID
        // is caught.
        EXPECT_TRUE(locks.emplace(fields[0], fields[1] == "true").second) << "listed twice: " << fields[0];
    }
    size_t listed = 0;
    for (const ModeCase& m : MODES) {
        SCOPED_TRACE(m.name);
        const std::vector<CharacterConfig>& sounds = manager->*m.list;
        int locked = 0;
        for (const CharacterConfig& s : sounds) {
            // Asserted before locks[s.skin] is read: the subscript would add a missing skin as
            // unlocked and upset the row count compared at the end.
            ASSERT_TRUE(locks.count(s.skin)) << s.skin << " has no row";
            // A bool adds 0 or 1, so this counts the locked sounds.
            locked += locks[s.skin];
        }
        EXPECT_EQ(locked, 3);
        ASSERT_FALSE(sounds.empty());
        EXPECT_FALSE(locks[sounds.front().skin]) << "the first sound of a mode is free";
        listed += sounds.size();
    }
    // The loop has shown that each sound has a row; equal totals show that no row is left over.
    // With 20 sounds in each of the three modes both numbers are 60.
    EXPECT_EQ(locks.size(), listed) << "rows for sounds that do not exist";
    const Json version = Json::parse(ReadBytes(fs::path(GAME_CONTENT_DIR) / ContentGen::ITEM_LOCKS_VERSION));
    EXPECT_EQ(version.at("version"), 1);

    // The game's built-in list is the same rows, in the same order, under the same version.
    const Json component =
        Json::parse(ReadBytes(fs::path(GAME_CONTENT_DIR) / (std::string(ContentGen::REMOTE_CSV_ITEM_TEMPLATE) + ".json")))
            .at("template").at("components").at(0);
    // at() throws on a missing key, so a template of another layout fails the test instead of
    // comparing nulls.
    EXPECT_EQ(component.at("type"), "Game.RemoteCsvItem");
    EXPECT_EQ(component.at("fields").at("_versionDefault"), version.at("version"));
    std::string rows;
    // Writes each row back the way the CSV has it: itemID "A" with isAds true becomes "A,true,x"
    // and a newline. Comparing the joined text checks content, order and the final newline at
    // once.
    for (const Json& row : component.at("fields").at("configs"))
        rows += row.at("itemID").get<std::string>() + (row.at("isAds").get<bool>() ? ",true,x\n" : ",false,x\n");
    EXPECT_EQ(rows, csv);
}

#endif  // GAME_CONTENT_DIR

// Writes the settings twice from one seed and compares the files, then goes through 64 seeds to
// see that the choice of locked sounds varies and stays within its bounds.
TEST(SettingsWriter, SameSeedSameBytesAndNoSeedLocksTheFirstSound) {
    // The process id keeps test runs going on at the same time out of each other's folders. The
    // folder is cleared first in case an earlier run with the same id left files behind.
    const fs::path root = fs::temp_directory_path() / ("beatstage-settings-" + std::to_string(getpid()));
    fs::remove_all(root);
    ContentGen::WriteSettings(root / "first", 1);
    ContentGen::WriteSettings(root / "second", 1);
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root / "first")) {
        if (!e.is_regular_file()) continue;
        ++files;
        const fs::path rel = fs::relative(e.path(), root / "first");
        // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps whole files out of the failure text.
        EXPECT_TRUE(ReadBytes(e.path()) == ReadBytes(root / "second" / rel)) << rel << " differs";
    }
    // Also proves that the loop above had files to compare.
    EXPECT_EQ(files, 7u);
    fs::remove_all(root);

    // Collects the different sets of positions over all seeds and modes. A generator that ignored
    // its seed would leave at most one entry per mode, far below the 33 needed.
    std::set<std::array<int, ContentGen::LOCKED_PER_MODE>> choices;
    for (uint64_t seed = 0; seed < 64; ++seed)
        for (const ContentGen::ModeInfo& m : ContentGen::Modes()) {
            const auto locked = ContentGen::LockedTrayPositions(m.mode, seed);
            choices.insert(locked);
            // Positions count from 0, so a lowest value of 1 keeps the first sound free.
            EXPECT_GE(locked.front(), 1) << "seed " << seed;
            EXPECT_LT(locked.back(), 20) << "seed " << seed;
            // Strictly rising order rules out repeats and makes front() the lowest and back() the
            // highest, so the two bounds above hold for the positions between them too.
            for (size_t i = 1; i < locked.size(); ++i) EXPECT_LT(locked[i - 1], locked[i]) << "seed " << seed;
        }
    EXPECT_GT(choices.size(), 32u) << "the seed hardly changes which sounds are locked";
}

// The build merges the repository's content with the generated one through
// this script; run it on small folders.
class AssembleScript : public ::testing::Test {
protected:
    // Lays out two small source folders. The stamp and the .part file stand for what a build
    // leaves beside its results; neither may reach the output.
    void SetUp() override {
        _root = fs::temp_directory_path() / ("beatstage-assemble-" + std::to_string(getpid()));
        fs::remove_all(_root);
        Write("authored/scenes/Game.json", "{}");
        Write("authored/build.json", R"({"scenes": ["Game"]})");
        Write("generated/sounds/normal/black_0.wav", "RIFF");
        Write("generated/templates/CharacterManager.json", "{}");
        Write("generated/sounds.stamp", "");
        Write("generated/templates/.CharacterManager.json.part", "half");
    }
    void TearDown() override { fs::remove_all(_root); }

    // Makes the parent folders as needed and replaces a file that is already there. The stream is
    // a temporary, so the file is closed before the script can run.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((_root / rel).parent_path());
        std::ofstream(_root / rel, std::ios::binary) << text;
    }
    // The exit status and what the script said.
    std::pair<int, std::string> Run() {
        // The log lies beside the out folder, not in it, so Output() does not list it.
        const fs::path log = _root / "log.txt";
        // The quotes keep spaces in paths together and stop the shell from taking the | between
        // the two sources as a pipe. 2>&1 brings error messages into the log as well.
        const std::string command = std::string("\"") + CMAKE_COMMAND_PATH + "\" \"-DSOURCES=" +
                                    (_root / "authored").string() + "|" + (_root / "generated").string() +
                                    "\" \"-DDEST=" + (_root / "out").string() + "\" -P \"" +
                                    ASSEMBLE_CONTENT_SCRIPT + "\" > \"" + log.string() + "\" 2>&1";
        // This is the raw result of system(), so the tests compare it with zero and nothing else.
        const int status = std::system(command.c_str());
        return {status, ReadBytes(log)};
    }
    // Paths are relative to the out folder and use forward slashes, and the set makes the order of
    // the directory walk irrelevant. The walk throws if the folder does not exist.
    std::set<std::string> Output() const {
        std::set<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(_root / "out"))
            if (e.is_regular_file()) files.insert(fs::relative(e.path(), _root / "out").generic_string());
        return files;
    }

    fs::path _root;
};

// Runs the script twice over the same output folder: the first run shows the merge, the second
// that later changes and removals in the sources are followed.
TEST_F(AssembleScript, MergesBothFoldersLeavesOutBuildFilesAndDropsWhatWasRemoved) {
    ASSERT_EQ(Run().first, 0);
    const std::set<std::string> merged = {"build.json", "scenes/Game.json", "sounds/normal/black_0.wav",
                                          "templates/CharacterManager.json"};
    EXPECT_EQ(Output(), merged);
    EXPECT_EQ(ReadBytes(_root / "out/sounds/normal/black_0.wav"), "RIFF");

    // An edited file comes through; a removed one goes.
    fs::remove(_root / "authored/scenes/Game.json");
    Write("generated/sounds/normal/black_0.wav", "RIFF2");
    // The edit can come within the same clock tick as the first copy. Two seconds past the copy's
    // time makes the source plainly newer, even where file times are stored coarsely.
    fs::last_write_time(_root / "generated/sounds/normal/black_0.wav",
                        fs::last_write_time(_root / "out/sounds/normal/black_0.wav") + std::chrono::seconds(2));
    ASSERT_EQ(Run().first, 0);
    EXPECT_EQ(Output(), (std::set<std::string>{"build.json", "sounds/normal/black_0.wav", "templates/CharacterManager.json"}));
    EXPECT_EQ(ReadBytes(_root / "out/sounds/normal/black_0.wav"), "RIFF2");
}

TEST_F(AssembleScript, APathInBothFoldersStopsTheBuildAndCopiesNothing) {
    // The generated folder already holds a file at this relative path, so the two sources now
    // disagree about it.
    Write("authored/templates/CharacterManager.json", R"({"template": {}})");
    const auto [status, said] = Run();
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("templates/CharacterManager.json"), std::string::npos) << said;
    // No out folder at all means that the clash was found before anything was copied.
    EXPECT_FALSE(fs::exists(_root / "out"));
}

}  // namespace
