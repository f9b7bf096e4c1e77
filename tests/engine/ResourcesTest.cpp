/*
 * Loads assets from the test content folder and checks what comes back, what is cached and what is
 * logged. A settings asset gets its fields through BindFields, while a plain object comes from a
 * loader registered for another extension. The fixture resets the world and points Content at the
 * folder before a test, then gathers log messages other than debug ones in logged. Tests compare
 * pointers, since one file must give one shared object, and read logged to tell silent failures
 * from reported ones.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/SettingsAsset.h"
#include "engine/World.h"

using namespace Engine;

namespace {

class Config : public SettingsAsset {
    ENGINE_SETTINGS_ASSET(ResourcesTest.Config)
    int lives = 0;
    float speed = 0;
    std::string title;
    std::vector<std::string> tags;
    Handle<ObjectTemplate> plain;

    // A key in the file that is not bound here is an error, as the livez case below shows. The
    // members start at zero or empty, so the values the tests expect can come only from the file.
    void BindFields(FieldVisitor& v) override {
        v.Field("lives", lives);
        v.Field("speed", speed);
        v.Field("title", title);
        v.Field("tags", tags);
        v.Field("plain", plain);
    }
};

// A kind of asset from another kind of file, as sprites and clips plug in.
class Note : public Object {
public:
    std::string text;
};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
        ComponentRegistry::Register<Config>();
        Content::Initialise(TEST_CONTENT_DIR);
        // The sink captures this fixture, so TearDown must remove it before the fixture is
        // destroyed. Debug lines are left out because tests assert exact message counts.
        _sink = Log::AddSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Debug) logged.emplace_back(text);
        });
    }
    void TearDown() override {
        Log::RemoveSink(_sink);
        Log::SetFileEnabled(true);
        World::instance().Reset();
    }

    std::vector<std::string> logged;

private:
    int _sink = 0;
};

TEST_F(ResourcesTest, SettingsAssetLoadsOnceWithItsFields) {
    auto* config = Resources::Load<Config>("Settings/Test.Config");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->lives, 3);
    EXPECT_FLOAT_EQ(config->speed, 1.5f);
    EXPECT_EQ(config->title, "Game");
    EXPECT_EQ(config->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(config->name(), "Settings/Test.Config");
    // The same file by either route is the same asset, and so is an asset it names.
    EXPECT_EQ(Resources::Load<Config>("Settings/Test.Config"), config);
    // Load starts from the resources folder and LoadAsset from the content root, hence the longer
    // path for the same file.
    EXPECT_EQ(Resources::LoadAsset<Config>("resources/Settings/Test.Config"), config);
    EXPECT_EQ(config->plain.get(), Resources::Load<ObjectTemplate>("templates/Plain"));
    // The config and the template its plain handle names; the repeated loads added nothing.
    EXPECT_EQ(Resources::loadedCount(), 2u);
    EXPECT_TRUE(logged.empty());

    // A Handle turns false once its object is gone, where the raw config pointer would dangle
    // after UnloadAll.
    Handle<Config> kept(config);
    Resources::UnloadAll();
    EXPECT_FALSE(kept);
    EXPECT_EQ(Resources::loadedCount(), 0u);
}

TEST_F(ResourcesTest, MissingOrMistypedGivesNull) {
    EXPECT_EQ(Resources::Load<Config>("Settings/Nothing"), nullptr);
    EXPECT_TRUE(logged.empty());  // a missing resource is a question, not a fault
    EXPECT_EQ(Resources::Load<ObjectTemplate>("Settings/Test.Config"), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("settings asset ResourcesTest.Config, not of type Engine::ObjectTemplate"), std::string::npos)
        << logged[0];
    // The type mismatch did not spoil the cached asset.
    EXPECT_NE(Resources::Load<Config>("Settings/Test.Config"), nullptr);
}

TEST_F(ResourcesTest, MalformedResourcesLogFileAndProblem) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"Settings/Broken", "Broken.json:2:23: syntax error"},
        {"Settings/Typo", "Typo.json: fields.livez: unknown field"},
        {"../content/build", "must be relative and stay inside the content folder"},
        {"/etc/passwd", "must be relative and stay inside the content folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        logged.clear();
        EXPECT_EQ(Resources::LoadObject(c.path), nullptr);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(c.expected), std::string::npos) << logged[0];
    }
    EXPECT_EQ(Resources::loadedCount(), 0u);
}

TEST_F(ResourcesTest, LoadersPlugInByExtension) {
    int made = 0;
    // The loader hands over ownership of the object it makes. Its made counter must still be 1
    // after both loads below, which proves the second came from the cache.
    Resources::RegisterLoader(".txt", [&made](const std::filesystem::path& file, std::string_view) {
        ++made;
        auto note = std::make_unique<Note>();
        std::ifstream in(file);
        std::getline(in, note->text);
        return std::unique_ptr<Object>(std::move(note));
    });
    Note* note = Resources::Load<Note>("Notes/Hello");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text, "hello notes");
    EXPECT_EQ(Resources::Load<Note>("Notes/Hello.txt"), note);  // with its extension: the same file
    EXPECT_EQ(made, 1);
}

}  // namespace
