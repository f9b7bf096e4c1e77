// The UI test scene (tests/engine/content/ui) run by the frame loop, headless,
// with an input script: scripted clicks reach only the buttons that can be
// clicked, a drag scrolls the tray instead of clicking, the raycast answers
// topmost first, and the canvas draws images, fills, the grey material and
// labels. The scene's picture is generated here, so no binary lives in the tree.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Backend.h"
#include "engine/DataFolder.h"
#include "engine/Drawing.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/PngWriter.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
void RegisterDrawingComponents();
}

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// 32 x 16: red and white squares of 8 pixels.
void WriteChecker(const fs::path& file) {
    constexpr int W = 32, H = 16;
    std::vector<uint8_t> px(W * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool red = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* p = &px[(y * W + x) * 4];
            p[0] = red ? 220 : 255;
            p[1] = red ? 40 : 255;
            p[2] = red ? 40 : 255;
            p[3] = 255;
        }
    fs::create_directories(file.parent_path());
    std::string error;
    ASSERT_TRUE(WritePng(file.string(), W, H, px.data(), 0, &error)) << error;
}

SceneObject* Find(const std::string& path) {
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    for (SceneObject* o : Scenes::active().GetRootObjects())
        if (o->name() == root) return slash == std::string::npos ? o : o->FindChild(path.substr(slash + 1));
    return nullptr;
}

struct Px {
    int r = 0, g = 0, b = 0;
};

class UiSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("beatstage-ui-scene-" + std::to_string(getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        fs::copy(fs::path(TEST_CONTENT_DIR) / "ui", _dir / "content", fs::copy_options::recursive);
        WriteChecker(_dir / "content" / "sprites" / "checker.png");
        Log::SetFileEnabled(false);
        RegisterDrawingComponents();
        RegisterUiComponents();
    }
    void TearDown() override {
        World::instance().Reset();
        InputFeed::Reset();
        EventSystem::ResetPointers();
        DataFolder::ResetForTests();
        Log::SetFileEnabled(true);
        fs::remove_all(_dir);
    }

    fs::path _dir;
};

TEST_F(UiSceneTest, ScriptedSessionClicksScrollsAndDraws) {
    const fs::path script = _dir / "session.input";
    std::ofstream(script) << "wait 2\n"
                             "click Canvas/PlayButton\n"
                             "click Canvas/DisabledButton\n"
                             "click Canvas/LockedPanel/LockedButton\n"
                             "click Canvas/PlayButton\n"
                             "drag Canvas/Tray 200 650 20\n"
                             "wait 2\n"
                             "quit\n";
    RunOptions options;
    options.headless = true;
    options.contentDir = (_dir / "content").string();
    options.dataDir = (_dir / "data").string();
    options.script = script.string();
    options.frames = 300;
    App app(options);
    app.Start();

    int play = 0, disabled = 0, locked = 0, tray = 0;
    auto count = [](const char* path, int* n) {
        SceneObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<Button>()->onClick.Add(Listener<>::Make(n, n, [n] { ++*n; }));
    };
    count("Canvas/PlayButton", &play);
    count("Canvas/DisabledButton", &disabled);
    count("Canvas/LockedPanel/LockedButton", &locked);
    // The tray: twenty buttons from a template, in a row that scrolls.
    auto* buttonTemplate = Resources::LoadAsset<ObjectTemplate>("templates/TrayButton");
    ASSERT_NE(buttonTemplate, nullptr);
    SceneObject* content = Find("Canvas/Tray/Content");
    ASSERT_NE(content, nullptr);
    for (int i = 0; i < 20; ++i)
        Instantiate(buttonTemplate, content)->GetComponent<Button>()->onClick.Add(
            Listener<>::Make(&tray, &tray, [&tray] { ++tray; }));

    while (app.Frame()) {
    }
    EXPECT_LT(app.framesRun(), options.frames) << "the script's quit ends the session";
    EXPECT_EQ(play, 2);
    EXPECT_EQ(disabled, 0) << "a disabled button gets no pointer events";
    EXPECT_EQ(locked, 0) << "a canvas group that is not interactable blocks its subtree";
    EXPECT_EQ(tray, 0) << "the drag scrolled the tray instead of clicking";
    // 440 pixels to the left at a canvas scale of 2/3.
    EXPECT_NEAR(RectTransform::Of(content)->anchoredPosition().x, -660, 1);
    EXPECT_TRUE(EventSystem::IsPointerOverUi(0)) << "the pointer rests on the tray";

    // Copies of a template share a name; a script picks the N-th with "[N]".
    const auto firstCopy = App::Locate("Canvas/Tray/Content/TrayButton");
    const auto thirdCopy = App::Locate("Canvas/Tray/Content/TrayButton[3]");
    ASSERT_TRUE(firstCopy.has_value() && thirdCopy.has_value());
    EXPECT_EQ(App::Locate("Canvas/Tray/Content/TrayButton[1]")->x, firstCopy->x);
    EXPECT_GT(thirdCopy->x, firstCopy->x);
    EXPECT_FALSE(App::Locate("Canvas/Tray/Content/TrayButton[21]").has_value());
    EXPECT_FALSE(App::Locate("Canvas/Tray/Content/TrayButton[0]").has_value());

    // Where Front overlaps Back: topmost first.
    std::vector<RaycastHit> hits;
    const auto front = App::Locate("Canvas/Front");
    ASSERT_TRUE(front.has_value());
    Find("Canvas")->GetComponent<Raycaster>()->Raycast(*front, hits);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.sceneObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Front", "Back", "Background"}));

    // The frame as the loop draws it, with the canvas over the world.
    DrawContext& ctx = app.backend().BeginDraw(Color::Black());
    DrawWorld(ctx);
    DrawCanvases(ctx);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(app.backend().ReadPixels(rgba));
    const int width = app.backend().width();
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return Px{p[0], p[1], p[2]};
    };
    auto near = [](Px p, int r, int g, int b) {
        return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
    };
    // Canvas units are 2/3 of a pixel: PlayButton spans x 120..360 around y 193.
    EXPECT_TRUE(near(at(130, 193), 51, 179, 77));
    // The fill bar: orange over its first 60 %, its grey background after.
    EXPECT_TRUE(near(at(100, 333), 255, 153, 26));
    EXPECT_TRUE(near(at(500, 333), 77, 77, 77));
    // The icon keeps its red; the grey one has none.
    int red = 0, coloured = 0;
    for (int y = 290; y < 376; ++y) {
        for (int x = 690; x < 790; ++x)
            if (Px p = at(x, y); p.r > 180 && p.g < 80) ++red;
        for (int x = 823; x < 923; ++x)
            if (Px p = at(x, y); std::abs(p.r - p.g) > 3 || std::abs(p.g - p.b) > 3) ++coloured;
    }
    EXPECT_GT(red, 1000);
    EXPECT_EQ(coloured, 0);
    if (!Font::FindDefaultFile().empty()) {
        // The title's yellow tag, somewhere in the top band.
        int yellow = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < width; ++x)
                if (Px p = at(x, y); p.r > 200 && p.g > 160 && p.b < 60) ++yellow;
        EXPECT_GT(yellow, 50);
    }
    app.Shutdown();
}

}  // namespace
