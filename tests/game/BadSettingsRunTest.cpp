// The real game binary started on a copy of the game's content whose SDK
// settings asset is damaged: bad settings are bad content, named and fatal.

#include <gtest/gtest.h>

#if defined(GAME_CONTENT_DIR) && defined(BEATSTAGE_BINARY)

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct SettingsCase {
    const char* name;
    const char* field;
    Json value;
    int status;
    const char* says;
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

class BadSettingsRunTest : public testing::TestWithParam<SettingsCase> {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("beatstage-settings-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(_dir);
        // Everything but the small resources folder is shared with the real content.
        for (const auto& entry : fs::directory_iterator(GAME_CONTENT_DIR)) {
            if (entry.path().filename() == "resources") continue;
            fs::create_directories(_dir / "content");
            fs::create_symlink(entry.path(), _dir / "content" / entry.path().filename());
        }
        fs::copy(fs::path(GAME_CONTENT_DIR) / "resources", _dir / "content" / "resources", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path _dir;
};

TEST_P(BadSettingsRunTest, ExitStatusAndMessage) {
    const SettingsCase& c = GetParam();
    const fs::path asset = _dir / "content/resources/KorvelSdk/Korvel.KorvelConfig.json";
    Json settings = Json::parse(std::ifstream(asset));
    settings["fields"][c.field] = c.value;
    std::ofstream(asset) << settings.dump(2);

    const std::string command = "'" BEATSTAGE_BINARY "' --headless --frames 120 --content '" + (_dir / "content").string() +
                                "' --data-dir '" + (_dir / "data").string() + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 4096> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadSettingsRunTest,
    testing::Values(
        // A field of the wrong type used to be logged while the splash waited for ever and the run exited 0.
        SettingsCase{"TokenOfTheWrongType", "appToken", 5, 1,
                     "Korvel.KorvelConfig.json: fields.appToken: expected a string, got a number"},
        SettingsCase{"SwitchOfTheWrongType", "freeAds", "yes", 1, "Korvel.KorvelConfig.json: fields.freeAds: expected"},
        // A missing attribution token stops start-up and leaves the splash up, as it always has.
        SettingsCase{"NoAttributionToken", "adjustAppToken", "", 0, "You must config Adjust in KorvelConfig file!"}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

}  // namespace

#endif
