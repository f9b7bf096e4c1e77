// The game binary in a real window on a virtual X server, in a UI scene made
// here: scripted clicks reach only the button that can be clicked (a disabled
// one and one under a canvas group that is not interactable stay silent), and
// the screenshots show images, a horizontal fill, the greyscale material,
// rich-text labels and one skeleton in two skins. The run happens in its own
// process, so every proof is read from outside: the log, the exit status and
// the pixels of the screenshots. The screenshots are kept under the build
// folder (tests/apps/showcase/) for a person to look at.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/PngWriter.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;

namespace {

// --- Content written at run time ---------------------------------------------

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Opaque everywhere: a greyscale check on blended edges would measure the
// background, not the material.
class Picture {
public:
    Picture(int width, int height) : _width(width), _height(height), _px(static_cast<size_t>(width) * height * 4, 0) {}
    void Fill(int x0, int y0, int w, int h, Rgb c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = &_px[(static_cast<size_t>(y) * _width + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 255;
            }
    }
    void Write(const fs::path& file) const {
        std::string error;
        ASSERT_TRUE(Engine::WritePng(file.string(), _width, _height, _px.data(), 0, &error)) << error;
    }

private:
    int _width, _height;
    std::vector<uint8_t> _px;
};

constexpr Rgb BODY_BLUE{40, 110, 230};
constexpr Rgb BODY_GOLD{245, 185, 30};
constexpr Rgb HAT_RED{170, 25, 50};

// 32 x 32 icon in four colour quadrants with a white cross between them.
void WriteIcon(const fs::path& file) {
    Picture icon(32, 32);
    icon.Fill(0, 0, 16, 16, {230, 50, 50});
    icon.Fill(16, 0, 16, 16, {50, 190, 70});
    icon.Fill(0, 16, 16, 16, {50, 90, 230});
    icon.Fill(16, 16, 16, 16, {250, 210, 40});
    icon.Fill(14, 0, 4, 32, {255, 255, 255});
    icon.Fill(0, 14, 32, 4, {255, 255, 255});
    icon.Write(file);
}

// 64 x 36 atlas: two bodies, a head with eyes, a hat and an arm. Each region
// repeats its edge one pixel outwards, so filtered sampling at a region's edge
// does not pick up its neighbour.
void WriteAtlas(const fs::path& file) {
    Picture atlas(64, 36);
    auto region = [&](int x, int y, int w, int h, Rgb c) { atlas.Fill(x - 1, y - 1, w + 2, h + 2, c); };
    region(1, 1, 16, 32, BODY_BLUE);
    region(19, 1, 16, 32, BODY_GOLD);
    region(37, 1, 16, 16, {250, 210, 170});
    atlas.Fill(41, 6, 2, 3, {30, 30, 40});
    atlas.Fill(47, 6, 2, 3, {30, 30, 40});
    atlas.Fill(42, 12, 6, 1, {150, 60, 60});
    region(37, 19, 16, 16, HAT_RED);
    region(55, 1, 8, 24, {235, 195, 155});
    atlas.Write(file);
}

// The "gold" skin swaps the body and puts on a hat; the default skin has none.
constexpr const char* SKELETON = R"({
  "atlas": "sprites/performer-atlas",
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "position": [0, 1.0]},
    {"name": "head", "parent": "body", "position": [0, 1.15]},
    {"name": "armL", "parent": "body", "position": [-0.45, 0.7], "rotation": -25},
    {"name": "armR", "parent": "body", "position": [0.45, 0.7], "rotation": 25}
  ],
  "slots": [
    {"name": "armL", "bone": "armL", "attachment": "arm"},
    {"name": "armR", "bone": "armR", "attachment": "arm"},
    {"name": "body", "bone": "body", "attachment": "body-blue"},
    {"name": "head", "bone": "head", "attachment": "head"},
    {"name": "hat", "bone": "head"}
  ],
  "attachments": {
    "body-blue": {"region": [1, 1, 16, 32], "size": [0.8, 1.6]},
    "body-gold": {"region": [19, 1, 16, 32], "size": [0.8, 1.6]},
    "head": {"region": [37, 1, 16, 16], "size": [0.8, 0.8]},
    "hat": {"region": [37, 19, 16, 16], "offset": [0, 0.5], "size": [0.9, 0.35]},
    "arm": {"region": [55, 1, 8, 24], "offset": [0, -0.45], "size": [0.22, 0.9]}
  },
  "skins": {"gold": {"body": "body-gold", "hat": "hat"}}
})";

// Canvas units: 1920 x 1080 reference, origin at the centre, y up (2/3 of a
// pixel each at 1280 x 720). Each counter writes its count under its button.
constexpr const char* SCENE = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "Engine.EventSystem"}]},
  {"name": "Canvas",
   "components": [
     {"type": "Engine.RectTransform"},
     {"type": "Engine.Canvas", "fields": {"referenceSize": [1920, 1080], "heightWeight": 1}},
     {"type": "Engine.Raycaster"}
   ],
   "children": [
     {"name": "Background",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Engine.Image", "fields": {"color": [0.12, 0.14, 0.2, 1]}}
      ]},
     {"name": "Title",
      "components": [
        {"type": "Engine.RectTransform",
         "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -24],
                    "sizeDelta": [1800, 100]}},
        {"type": "Engine.RichText",
         "fields": {"text": "UI <color=#ffcc00>showcase</color>: buttons, <b>fills</b>, materials and <size=52>skins</size>",
                    "fontSize": 64, "color": [1, 1, 1, 1], "alignment": "Center", "raycastTarget": false}}
      ]},

     {"name": "PlayButton",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [-640, 290], "sizeDelta": [360, 140]}},
        {"type": "Engine.Image", "fields": {"color": [0.2, 0.7, 0.3, 1]}},
        {"type": "Engine.Button"},
        {"type": "Demo.ClickCounter", "fields": {"label": {"ref": "playCount"}, "reveal": {"ref": "badge"}}}
      ],
      "children": [
        {"name": "Label",
         "components": [
           {"type": "Engine.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
           {"type": "Engine.RichText",
            "fields": {"text": "Press me", "fontSize": 52, "color": [1, 1, 1, 1], "alignment": "Center",
                       "verticalAlignment": "Middle", "raycastTarget": false}}
         ]}
      ]},
     {"name": "PlayCount",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [-640, 170], "sizeDelta": [360, 50]}},
        {"type": "Engine.RichText", "id": "playCount",
         "fields": {"text": "Clicks: 0", "fontSize": 40, "color": [0.9, 0.9, 0.9, 1], "alignment": "Center",
                    "raycastTarget": false}}
      ]},

     {"name": "DisabledButton",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [-200, 290], "sizeDelta": [360, 140]}},
        {"type": "Engine.Image", "fields": {"color": [0.8, 0.3, 0.3, 1]}},
        {"type": "Engine.Button", "enabled": false},
        {"type": "Demo.ClickCounter", "fields": {"label": {"ref": "disabledCount"}}}
      ],
      "children": [
        {"name": "Label",
         "components": [
           {"type": "Engine.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
           {"type": "Engine.RichText",
            "fields": {"text": "Disabled", "fontSize": 48, "color": [1, 1, 1, 1], "alignment": "Center",
                       "verticalAlignment": "Middle", "raycastTarget": false}}
         ]}
      ]},
     {"name": "DisabledCount",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [-200, 170], "sizeDelta": [360, 50]}},
        {"type": "Engine.RichText", "id": "disabledCount",
         "fields": {"text": "Clicks: 0", "fontSize": 40, "color": [0.9, 0.9, 0.9, 1], "alignment": "Center",
                    "raycastTarget": false}}
      ]},

     {"name": "LockedPanel",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [280, 290], "sizeDelta": [480, 200]}},
        {"type": "Engine.Image", "fields": {"color": [0.35, 0.35, 0.5, 1]}},
        {"type": "Engine.CanvasGroup", "fields": {"interactable": false, "alpha": 0.6}}
      ],
      "children": [
        {"name": "LockedButton",
         "components": [
           {"type": "Engine.RectTransform", "fields": {"sizeDelta": [360, 140]}},
           {"type": "Engine.Image", "fields": {"color": [0.2, 0.4, 0.9, 1]}},
           {"type": "Engine.Button"},
           {"type": "Demo.ClickCounter", "fields": {"label": {"ref": "lockedCount"}}}
         ],
         "children": [
           {"name": "Label",
            "components": [
              {"type": "Engine.RectTransform",
               "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
              {"type": "Engine.RichText",
               "fields": {"text": "Locked group", "fontSize": 44, "color": [1, 1, 1, 1], "alignment": "Center",
                          "verticalAlignment": "Middle", "raycastTarget": false}}
            ]}
         ]}
      ]},
     {"name": "LockedCount",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [280, 170], "sizeDelta": [360, 50]}},
        {"type": "Engine.RichText", "id": "lockedCount",
         "fields": {"text": "Clicks: 0", "fontSize": 40, "color": [0.9, 0.9, 0.9, 1], "alignment": "Center",
                    "raycastTarget": false}}
      ]},

     {"name": "Badge", "id": "badge", "active": false,
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [740, 290], "sizeDelta": [340, 120]}},
        {"type": "Engine.Image", "fields": {"color": [0.95, 0.75, 0.1, 1], "raycastTarget": false}}
      ],
      "children": [
        {"name": "Label",
         "components": [
           {"type": "Engine.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
           {"type": "Engine.RichText",
            "fields": {"text": "Listener ran!", "fontSize": 44, "color": [0.15, 0.1, 0.05, 1], "alignment": "Center",
                       "verticalAlignment": "Middle", "raycastTarget": false}}
         ]}
      ]},

     {"name": "FillCaption",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [-560, 80], "sizeDelta": [700, 50]}},
        {"type": "Engine.RichText",
         "fields": {"text": "Horizontal fill: <color=#ff9a1a>60 %</color>", "fontSize": 36, "color": [1, 1, 1, 1],
                    "alignment": "Left", "raycastTarget": false}}
      ]},
     {"name": "FillBar",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [-560, 0], "sizeDelta": [700, 60]}},
        {"type": "Engine.Image", "fields": {"color": [0.3, 0.3, 0.3, 1]}}
      ],
      "children": [
        {"name": "Fill",
         "components": [
           {"type": "Engine.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
           {"type": "Engine.Image", "fields": {"color": [1, 0.6, 0.1, 1], "fillAmount": 0.6}}
         ]}
      ]},

     {"name": "IconCaption",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [140, 110], "sizeDelta": [220, 50]}},
        {"type": "Engine.RichText",
         "fields": {"text": "Sprite", "fontSize": 34, "color": [1, 1, 1, 1], "alignment": "Center",
                    "raycastTarget": false}}
      ]},
     {"name": "Icon",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [140, 0], "sizeDelta": [160, 160]}},
        {"type": "Engine.Image", "fields": {"sprite": {"asset": "sprites/icon.png"}}}
      ]},
     {"name": "GreyCaption",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [360, 110], "sizeDelta": [220, 50]}},
        {"type": "Engine.RichText",
         "fields": {"text": "Greyscale", "fontSize": 34, "color": [1, 1, 1, 1], "alignment": "Center",
                    "raycastTarget": false}}
      ]},
     {"name": "GreyIcon",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [360, 0], "sizeDelta": [160, 160]}},
        {"type": "Engine.Image",
         "fields": {"sprite": {"asset": "sprites/icon.png"}, "material": {"asset": "materials/Grey"}}}
      ]},
     {"name": "Note",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [720, 10], "sizeDelta": [440, 220]}},
        {"type": "Engine.RichText",
         "fields": {"text": "<color=red>Red</color>, <color=#33dd55>green</color>, <b>bold</b> and <size=56>big</size> text wrapping in its box",
                    "fontSize": 38, "color": [1, 1, 1, 1], "raycastTarget": false}}
      ]},

     {"name": "DefaultSkinCaption",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [-620, -330], "sizeDelta": [360, 50]}},
        {"type": "Engine.RichText",
         "fields": {"text": "skin: <color=#6ea0ff>default</color>", "fontSize": 40, "color": [1, 1, 1, 1],
                    "alignment": "Right", "raycastTarget": false}}
      ]},
     {"name": "DefaultPerformer",
      "components": [
        {"type": "Engine.RectTransform",
         "fields": {"anchoredPosition": [-300, -500], "pivot": [0.5, 0], "sizeDelta": [240, 340]}},
        {"type": "Skeleton.SkeletonUiView",
         "fields": {"skeleton": {"asset": "skeletons/performer"}, "pixelsPerUnit": 120}}
      ]},
     {"name": "GoldPerformer",
      "components": [
        {"type": "Engine.RectTransform",
         "fields": {"anchoredPosition": [300, -500], "pivot": [0.5, 0], "sizeDelta": [240, 340]}},
        {"type": "Skeleton.SkeletonUiView",
         "fields": {"skeleton": {"asset": "skeletons/performer"}, "initialSkin": "gold", "pixelsPerUnit": 120}}
      ]},
     {"name": "GoldSkinCaption",
      "components": [
        {"type": "Engine.RectTransform", "fields": {"anchoredPosition": [620, -330], "sizeDelta": [360, 50]}},
        {"type": "Engine.RichText",
         "fields": {"text": "skin: <color=#f5b91e>gold</color>", "fontSize": 40, "color": [1, 1, 1, 1],
                    "alignment": "Left", "raycastTarget": false}}
      ]}
   ]}
]})";

// Every click is its own two frames; the screenshot before the clicks is the
// baseline the one after them is compared with. A frame's screenshot shows the
// input of that frame, hence the wait before the first press.
constexpr const char* SCRIPT = R"(wait 10
screenshot before.png
wait 2
click Canvas/PlayButton
click Canvas/DisabledButton
click Canvas/LockedPanel/LockedButton
click Canvas/PlayButton
move 5 5                      # off every element, so no hover tint shows
wait 5
screenshot after.png
wait 2
quit
)";

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// --- Reading the results ------------------------------------------------------

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

struct Px {
    int r = 0, g = 0, b = 0;
};

class Shot {
public:
    explicit Shot(std::unique_ptr<Engine::Texture> texture) : _texture(std::move(texture)) {}
    int width() const { return _texture->width(); }
    int height() const { return _texture->height(); }
    Px at(int x, int y) const {
        const uint8_t* p = &_texture->pixels()[(static_cast<size_t>(y) * width() + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Screen pixels of a canvas point (origin at the centre, y up): the
    // reference canvas is 1080 units high, whatever the window.
    int X(float canvasX) const { return static_cast<int>((canvasX + 960) * Scale()); }
    int Y(float canvasY) const { return static_cast<int>((540 - canvasY) * Scale()); }
    // Pixels in the box of canvas units [x0, x1] x [y0, y1] for which `test` holds.
    template <class F>
    int Count(float x0, float y0, float x1, float y1, F test) const {
        int n = 0;
        for (int y = Y(y1); y < Y(y0); ++y)
            for (int x = X(x0); x < X(x1); ++x)
                if (test(at(x, y))) ++n;
        return n;
    }
    int Area(float x0, float y0, float x1, float y1) const { return (X(x1) - X(x0)) * (Y(y0) - Y(y1)); }
    // Whether every pixel in the box is the same in both shots.
    bool SameAs(const Shot& other, float x0, float y0, float x1, float y1) const {
        for (int y = Y(y1); y < Y(y0); ++y)
            for (int x = X(x0); x < X(x1); ++x) {
                const Px a = at(x, y), b = other.at(x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
            }
        return true;
    }

private:
    float Scale() const { return static_cast<float>(height()) / 1080.0f; }
    std::unique_ptr<Engine::Texture> _texture;
};

bool Near(Px p, Rgb c, int tolerance = 12) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}
bool Grey(Px p) { return p.r == p.g && p.g == p.b; }

class ShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        _dir = fs::temp_directory_path() / ("beatstage-showcase-" + std::to_string(getpid()));
        fs::remove_all(_dir);
        const fs::path content = _dir / "content";
        WriteText(content / "build.json", R"({"scenes": ["Showcase"]})");
        WriteText(content / "scenes" / "Showcase.json", SCENE);
        WriteText(content / "materials" / "Grey.json", R"({"type": "Engine.UiMaterial", "fields": {"shading": "Greyscale"}})");
        WriteText(content / "skeletons" / "performer.skeleton.json", SKELETON);
        fs::create_directories(content / "sprites");
        WriteIcon(content / "sprites" / "icon.png");
        WriteAtlas(content / "sprites" / "performer-atlas.png");
        ASSERT_FALSE(HasFatalFailure()) << "the test content could not be written";
        WriteText(_dir / "session.input", SCRIPT);
    }
    void TearDown() override {
        if (!_dir.empty()) fs::remove_all(_dir);
    }

    // Runs the binary under a virtual X server; the exit status, with the
    // child's stdout and stderr in `output`.
    int RunBinary(std::string& output) {
        const fs::path log = _dir / "run.log";
        // The test run itself asks SDL for no display; the child must get one.
        const std::string command =
            "env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
            "timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' '" BEATSTAGE_BINARY "'"
            " --content '" + (_dir / "content").string() + "' --scene Showcase --script '" +
            (_dir / "session.input").string() + "' --data-dir '" + (_dir / "data").string() +
            "' --frames 600 > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        output = ReadText(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Kept beside the test binary, which is where ctest runs it.
    static fs::path KeepFolder() {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return (ec ? fs::current_path() : exe.parent_path()) / "showcase";
    }

    fs::path _dir;
};

TEST_F(ShowcaseTest, WindowedRunClicksOnlyWhatCanBeClickedAndDrawsEveryKindOfElement) {
    std::string output;
    ASSERT_EQ(RunBinary(output), 0) << output;

    // The listener ran once per click on the enabled button and never for the
    // other two, whose counters listen all the same.
    EXPECT_EQ(CountOf(output, "clicked PlayButton 1\n"), 1) << output;
    EXPECT_EQ(CountOf(output, "clicked PlayButton 2\n"), 1) << output;
    EXPECT_EQ(CountOf(output, "clicked PlayButton"), 2) << output;
    EXPECT_EQ(CountOf(output, "clicked DisabledButton"), 0) << "a disabled button gets no pointer events";
    EXPECT_EQ(CountOf(output, "clicked LockedButton"), 0) << "a non-interactable canvas group blocks its subtree";
    EXPECT_EQ(CountOf(output, "[error]"), 0) << output;

    const fs::path keep = KeepFolder();
    fs::create_directories(keep);
    for (const char* name : {"before.png", "after.png"}) {
        ASSERT_TRUE(fs::exists(_dir / "data" / name)) << name << " was not written\n" << output;
        fs::copy_file(_dir / "data" / name, keep / name, fs::copy_options::overwrite_existing);
    }
    const Shot before(Engine::Texture::FromPngFile(_dir / "data" / "before.png"));
    const Shot after(Engine::Texture::FromPngFile(_dir / "data" / "after.png"));
    ASSERT_EQ(after.width(), 1280);
    ASSERT_EQ(after.height(), 720);

    // What the listener changed shows on the screen, and only for that button.
    const Rgb badge{242, 191, 26};
    auto isBadge = [&](Px p) { return Near(p, badge); };
    EXPECT_EQ(before.Count(600, 240, 880, 340, isBadge), 0) << "the badge is hidden until a click";
    EXPECT_GT(after.Count(600, 240, 880, 340, isBadge), after.Area(600, 240, 880, 340) / 2);
    EXPECT_FALSE(after.SameAs(before, -820, 145, -460, 195)) << "the play counter's label changed";
    EXPECT_TRUE(after.SameAs(before, -380, 145, -20, 195)) << "the disabled button's counter did not";
    EXPECT_TRUE(after.SameAs(before, 100, 145, 460, 195)) << "the locked button's counter did not";

    // The fill covers the bar's first 60 % (x -910..-490) and leaves the rest.
    const Rgb orange{255, 153, 26}, barGrey{77, 77, 77};
    EXPECT_EQ(after.Count(-900, -20, -500, 20, [&](Px p) { return Near(p, orange, 3); }),
              after.Area(-900, -20, -500, 20));
    EXPECT_EQ(after.Count(-480, -20, -220, 20, [&](Px p) { return Near(p, barGrey, 3); }),
              after.Area(-480, -20, -220, 20));

    // The grey material leaves no colour; the same sprite without it keeps its own.
    EXPECT_EQ(after.Count(290, -70, 430, 70, Grey), after.Area(290, -70, 430, 70));
    EXPECT_GT(after.Count(70, -70, 210, 70, [](Px p) { return !Grey(p); }), after.Area(70, -70, 210, 70) / 2);

    // Labels: the title's colour tag and the note's red word.
    EXPECT_GT(after.Count(-900, 400, 900, 520, [](Px p) { return p.r > 200 && p.g > 160 && p.b < 60; }), 50);
    EXPECT_GT(after.Count(500, -100, 940, 120, [](Px p) { return p.r > 200 && p.g < 60 && p.b < 60; }), 50);

    // One skeleton, two skins: blue body and no hat, gold body and a red hat.
    // The body spans skeleton y 0.2..1.8 and the hat about 2.5..2.8, at 120
    // canvas units each above the views' pivots at y -500.
    for (auto [x, skin] : {std::pair{-300.0f, "default"}, std::pair{300.0f, "gold"}}) {
        const bool gold = x > 0;
        const float bodyBottom = -500 + 0.4f * 120, bodyTop = -500 + 1.6f * 120;
        EXPECT_EQ(after.Count(x - 30, bodyBottom, x + 30, bodyTop,
                              [&](Px p) { return Near(p, gold ? BODY_GOLD : BODY_BLUE); }),
                  after.Area(x - 30, bodyBottom, x + 30, bodyTop))
            << skin;
        const int hat = after.Count(x - 50, -500 + 2.5f * 120, x + 50, -500 + 2.8f * 120,
                                    [](Px p) { return Near(p, HAT_RED); });
        if (gold) EXPECT_GT(hat, 200) << skin;
        else EXPECT_EQ(hat, 0) << skin;
    }
}

}  // namespace
