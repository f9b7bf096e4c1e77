// The picture half of the generated content: the same seed writes the same
// bytes, icons tell families apart by shape and kinds by colour, and the
// performer file loads with a skin per sound and dances a beat long.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <cairo.h>
#include <nlohmann/json.hpp>

#include "Catalogue.h"
#include "Looks.h"
#include "Raster.h"
#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/render/RenderLoaders.h"
#include "skeleton/SkeletonContent.h"
#include "skeleton/SkeletonData.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace ContentGen;

namespace {

// A file that cannot be opened gives an empty string, which PngSize turns into 0 by 0, so a
// missing picture fails its size check.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Width and height from a PNG's header chunk.
std::pair<int, int> PngSize(const std::string& bytes) {
    // The width starts at byte 16 and the height at byte 20, so 24 bytes are enough.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    // PNG stores numbers with the highest byte first: 00 00 01 00 is 256. The casts stop bytes
    // above 127 from being taken as negative.
    auto be = [&](size_t at) {
        return (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
               (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

// The mask holds one entry per pixel, row after row. The colour is the mean over the opaque
// pixels, with channels from 0 to 1.
struct IconStats {
    std::vector<bool> mask;  // opaque pixels
    double r = 0, g = 0, b = 0, luminance = 0;
};

// Draws the icon in memory and measures it. At least one pixel must be opaque, or the means come
// out as NaN and the colour checks fail.
IconStats Stats(Mode mode, Kind kind) {
    const std::vector<uint8_t> px = DrawIcon(mode, kind).Rgba();
    IconStats s;
    int opaque = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        // Alpha of 128 and up counts as part of the shape, so the soft pixels along an outline
        // fall on one side or the other.
        const bool on = px[i + 3] > 127;
        s.mask.push_back(on);
        if (!on) continue;
        ++opaque;
        s.r += px[i];
        s.g += px[i + 1];
        s.b += px[i + 2];
    }
    s.r /= opaque * 255.0;
    s.g /= opaque * 255.0;
    s.b /= opaque * 255.0;
    // The usual Rec. 709 weights, which add up to 1: pure green scores 0.7152 and pure blue
    // 0.0722.
    s.luminance = 0.2126 * s.r + 0.7152 * s.g + 0.0722 * s.b;
    return s;
}

// The share of pixels that are opaque in one icon but not in the other, from 0 to 1. Both masks
// must be the same size, since the index runs over the first one.
double MaskDifference(const IconStats& a, const IconStats& b) {
    int differ = 0;
    for (size_t i = 0; i < a.mask.size(); ++i) differ += a.mask[i] != b.mask[i];
    return static_cast<double>(differ) / a.mask.size();
}

class GeneratedLooks : public ::testing::Test {
protected:
    // Writes the pictures once for the suite. The tests read the "first" folder and the manifest
    // and leave them unchanged.
    static void SetUpTestSuite() {
        s_root = fs::temp_directory_path() / ("beatstage-looks-" + std::to_string(getpid()));
        fs::remove_all(s_root);
        WriteLooks(s_root / "first", 1);
        s_manifest = Json::parse(ReadBytes(s_root / "first" / "sprites" / "manifest.json"));
    }
    static void TearDownTestSuite() { fs::remove_all(s_root); }

    static fs::path s_root;
    static Json s_manifest;
};

fs::path GeneratedLooks::s_root;
Json GeneratedLooks::s_manifest;

// Each file of the first run must have an identical twin in the second. The equal counts at the
// end then rule out extra files in the second folder.
TEST_F(GeneratedLooks, SameSeedWritesTheSameBytes) {
    WriteLooks(s_root / "second", 1);
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(s_root / "first"))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), s_root / "first"));
    ASSERT_GT(files.size(), 60u);
    for (const fs::path& f : files) {
        ASSERT_TRUE(fs::exists(s_root / "second" / f)) << f;
        EXPECT_TRUE(ReadBytes(s_root / "first" / f) == ReadBytes(s_root / "second" / f)) << f << " differs";
    }
    size_t secondCount = 0;
    for (const auto& e : fs::recursive_directory_iterator(s_root / "second")) secondCount += e.is_regular_file();
    EXPECT_EQ(secondCount, files.size());
}

TEST_F(GeneratedLooks, ManifestListsEveryPictureAndTheTrayColours) {
    ASSERT_EQ(s_manifest["kinds"].size(), 20u);
    std::set<std::string> colours;
    // The manifest has to follow TrayOrder(), so the two are compared index by index.
    for (size_t i = 0; i < 20; ++i) {
        const Json& k = s_manifest["kinds"][i];
        EXPECT_EQ(k["kind"], TrayOrder()[i].name);
        EXPECT_EQ(k["family"], FamilyName(TrayOrder()[i].family));
        for (const char* key : {"colorNormal", "colorDark"}) {
            const std::string c = k[key];
            // Seven characters, as in "#ff8800".
            EXPECT_EQ(c.size(), 7u);
            EXPECT_EQ(c[0], '#');
        }
        // Just the normal colour has to differ from kind to kind; the dark one is checked for its
        // form alone.
        colours.insert(k["colorNormal"].get<std::string>());
        for (const ModeInfo& m : Modes()) {
            const std::string icon = k["icons"][m.name];
            // The manifest names pictures without their extension, so .png is added before
            // reading.
            const std::string bytes = ReadBytes(s_root / "first" / (icon + ".png"));
            EXPECT_EQ(PngSize(bytes), (std::pair{ICON_SIZE, ICON_SIZE})) << icon;
        }
    }
    EXPECT_EQ(colours.size(), 20u) << "two kinds share a tray colour";
    for (const auto& [role, path] : PropPaths()) {
        EXPECT_EQ(s_manifest["props"][role], path);
        EXPECT_GT(PngSize(ReadBytes(s_root / "first" / (path + ".png"))).first, 0) << path;
    }
    // There are two background sets for the three modes, each with three layers of the same size.
    for (const char* set : {"normal", "horror"}) {
        ASSERT_EQ(s_manifest["backgrounds"][set].size(), 3u);
        for (const Json& layer : s_manifest["backgrounds"][set])
            EXPECT_EQ(PngSize(ReadBytes(s_root / "first" / (layer.get<std::string>() + ".png"))),
                      (std::pair{BACKGROUND_WIDTH, BACKGROUND_HEIGHT}))
                << layer;
    }
}

// The panel and the buttons colour their icons by tinting, which only works
// on white; the glow must fade out before the picture's edge or it shows a box.
TEST_F(GeneratedLooks, InterfaceIconsAreWhiteOnClear) {
    const struct {
        const char* role;
        bool soft;  // fades out: partly transparent everywhere
    } pictures[] = {{"panelSound", false}, {"panelHeadphone", false}, {"panelClose", false},
                    {"buttonReset", false}, {"buttonBack", false},    {"flickerGlow", true}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.role);
        const std::string path = (s_root / "first" / (s_manifest["props"][p.role].get<std::string>() + ".png")).string();
        // cairo returns a surface object even when loading fails, so the status is what tells
        // whether there is a picture to read.
        cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
        if (!p.soft) {
            EXPECT_GE(w, 96);
            EXPECT_LE(w, 160);
        }
        const uint8_t* data = cairo_image_surface_get_data(png);
        // A row can be longer than its pixels, so rows are found by the stride and not by the
        // width times four.
        const int stride = cairo_image_surface_get_stride(png);
        int opaque = 0, solid = 0, coloured = 0, edge = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Premultiplied: white at any alpha has every channel equal to alpha.
                const uint32_t px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
                // cairo packs a pixel into one 32-bit number with alpha in the top byte, so the
                // shifts work whatever the byte order of the machine.
                const int a = px >> 24, r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
                if (a > 200) ++opaque;
                if (a == 255) ++solid;
                // Half-transparent white is 128 in all four channels and passes. A red of the same
                // alpha has 0 in green, which is 128 short. A difference of up to 2 is allowed for
                // rounding.
                if (a - std::min({r, g, b}) > 2) ++coloured;
                // Any paint on the outermost pixels counts, however faint.
                if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && a > 0) ++edge;
            }
        cairo_surface_destroy(png);
        EXPECT_EQ(coloured, 0);
        EXPECT_EQ(edge, 0);
        // The glow may not have a single fully opaque pixel, while an icon must cover more than a
        // twentieth of its picture.
        if (p.soft) EXPECT_EQ(solid, 0);
        else EXPECT_GT(opaque, w * h / 20);
    }
}

// Colour-blind players tell families apart by silhouette alone; kinds of one
// family share it and differ in colour; Horror is darker than Normal.
TEST(LookIcons, FamiliesDifferInShapeKindsInColour) {
    for (const ModeInfo& m : Modes()) {
        std::map<Family, std::vector<std::pair<Kind, IconStats>>> byFamily;
        // Icons are drawn once per mode and grouped by family before any are compared.
        for (const KindInfo& k : TrayOrder()) byFamily[k.family].emplace_back(k.kind, Stats(m.mode, k.kind));
        // Starting b after a takes each pair of families once. The first kind stands for its
        // family, which is enough because the loop below holds the others to the same silhouette.
        for (auto a = byFamily.begin(); a != byFamily.end(); ++a)
            for (auto b = std::next(a); b != byFamily.end(); ++b)
                EXPECT_GT(MaskDifference(a->second[0].second, b->second[0].second), 0.08)
                    << m.name << ": " << FamilyName(a->first) << " and " << FamilyName(b->first) << " look alike";
        for (const auto& [family, kinds] : byFamily)
            for (size_t i = 0; i < kinds.size(); ++i)
                for (size_t j = i + 1; j < kinds.size(); ++j) {
                    const IconStats &x = kinds[i].second, &y = kinds[j].second;
                    EXPECT_LT(MaskDifference(x, y), 0.01) << m.name << ": one family, two silhouettes";
                    // The straight-line distance between the mean colours. Two icons that differ
                    // by 0.1 in red alone are 0.1 apart and pass.
                    const double d = std::hypot(x.r - y.r, x.g - y.g, x.b - y.b);
                    EXPECT_GT(d, 0.08) << m.name << ": " << Info(kinds[i].first).name << " and "
                                       << Info(kinds[j].first).name << " share a colour";
                }
    }
    // Compared kind by kind, so one bright Horror icon fails even if the mode is darker on
    // average.
    for (const KindInfo& k : TrayOrder())
        EXPECT_LT(Stats(Mode::Horror, k.kind).luminance, Stats(Mode::Normal, k.kind).luminance) << k.name;
}

// Neighbouring parts in an atlas bleed into each other when the picture is filtered, unless each
// has a border of its own colour. Two plain parts in a small atlas make that border easy to see.
TEST(LookRaster, AtlasPartsRepeatTheirEdgeOnePixelOutwardAndNoFurther) {
    AtlasPacker packer(16, 16);
    Canvas red(3, 2), blue(2, 2);
    SetColor(red.cr(), Hex(0xff0000));
    cairo_paint(red.cr());
    SetColor(blue.cr(), Hex(0x0000ff));
    cairo_paint(blue.cr());
    // The region covers the part without its border, so the loops below start one pixel before it
    // and end one pixel after. For the red part of 3 by 2 that is a block of 5 by 4.
    const Region a = packer.Add(red);
    const Region b = packer.Add(blue);
    const std::vector<uint8_t> px = packer.atlas().Rgba();
    auto at = [&](int x, int y) {
        // Four bytes per pixel and 16 pixels per row: pixel (2, 1) starts at byte 72.
        const uint8_t* p = &px[(static_cast<size_t>(y) * 16 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const std::array<int, 4> RED{255, 0, 0, 255}, BLUE{0, 0, 255, 255}, CLEAR{0, 0, 0, 0};
    for (int y = a.y - 1; y <= a.y + a.h; ++y)
        for (int x = a.x - 1; x <= a.x + a.w; ++x) EXPECT_EQ(at(x, y), RED) << x << "," << y;
    for (int y = b.y - 1; y <= b.y + b.h; ++y)
        for (int x = b.x - 1; x <= b.x + b.w; ++x) EXPECT_EQ(at(x, y), BLUE) << x << "," << y;
    // The parts' repeated edges do not touch.
    EXPECT_GT(b.x - 1, a.x + a.w);
    // The second pixel outward must be clear again, to the right and below, so the border is one
    // pixel wide and no more.
    EXPECT_EQ(at(a.x + a.w + 1, a.y), CLEAR);
    EXPECT_EQ(at(a.x, a.y + a.h + 1), CLEAR);
}

// The performer file is written once for the suite, while the engine is set up and put back around
// each test.
class PerformerFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = fs::temp_directory_path() / ("beatstage-performer-" + std::to_string(getpid()));
        fs::remove_all(s_root);
        WritePerformer(s_root);
    }
    static void TearDownTestSuite() { fs::remove_all(s_root); }
    // The previous content root is saved before it is replaced, and the loaders are registered
    // before the test reads the file.
    void SetUp() override {
        Engine::World::instance().Reset();
        Engine::Log::SetFileEnabled(false);
        _oldRoot = Engine::Content::root();
        Engine::RegisterBuiltInComponents();
        Engine::RegisterRenderLoaders();
        Skeleton::RegisterSkeletonContent();
        Engine::Content::SetRoot(s_root);
    }
    // Puts back the global root and log setting, so that later tests in this process do not look
    // in a folder that is about to be deleted.
    void TearDown() override {
        Engine::World::instance().Reset();
        Engine::Content::SetRoot(_oldRoot);
        Engine::Log::SetFileEnabled(true);
    }
    static fs::path s_root;

private:
    fs::path _oldRoot;
};

fs::path PerformerFile::s_root;

TEST_F(PerformerFile, LoadsWithEverySkinAndADanceABeatLongPerFamilyAndMode) {
    // The file is loaded by its path, and an exception from the loader is reported as a failure of
    // this check.
    std::unique_ptr<Skeleton::SkeletonData> data;
    ASSERT_NO_THROW(data = Skeleton::LoadSkeletonFile(s_root / (std::string(PERFORMER_SKELETON) + ".skeleton.json"),
                                                      PERFORMER_SKELETON));
    ASSERT_NE(data, nullptr);
    for (const char* bone : {"root", "body", "head", "arm_l", "arm_r", "leg_l", "leg_r"})
        EXPECT_GE(data->FindBone(bone), 0) << bone;

    // The sounds name their skins "<Mode>_<Kind>".
    std::vector<std::string> skins = {DEFAULT_SKIN_NORMAL, DEFAULT_SKIN_HORROR};
    for (const ModeInfo& m : Modes())
        for (const KindInfo& k : TrayOrder()) skins.push_back(std::string(m.name) + "_" + k.name);
    // Sets of the body attachments seen per mode. Two sounds with the same body leave one entry,
    // so the size counts the different ones.
    std::map<std::string, std::set<int>> bodiesByMode;
    for (const std::string& name : skins) {
        const Skeleton::SkinData* skin = data->FindSkin(name);
        ASSERT_NE(skin, nullptr) << name;
        // A negative result means that the skin shows nothing in that slot. Every skin, the two
        // defaults included, must fill all seven.
        for (const char* slot : {"body", "head", "face", "arm_front", "arm_back", "leg_l", "leg_r"})
            EXPECT_GE(data->ResolveAttachment(skin, data->FindSlot(slot)), 0) << name << " shows no " << slot;
        // The mode is the text before the first underscore: "Normal_Black" counts under "Normal".
        // A name without an underscore is used whole.
        bodiesByMode[name.substr(0, name.find('_'))].insert(data->ResolveAttachment(skin, data->FindSlot("body")));
    }
    // Every sound of a mode wears its own colour.
    EXPECT_EQ(bodiesByMode["Normal"].size(), 20u);
    EXPECT_EQ(bodiesByMode["Horror"].size(), 20u);
    EXPECT_NE(data->ResolveAttachment(data->FindSkin(DEFAULT_SKIN_NORMAL), data->FindSlot("face")),
              data->ResolveAttachment(data->FindSkin(DEFAULT_SKIN_HORROR), data->FindSlot("face")));

    ASSERT_NE(data->FindAnimation("idle"), nullptr);
    // Each family has a dance for each mode, as the beat and so the length depend on the mode.
    for (Family f : {Family::Beat, Family::Melody, Family::Chord, Family::Voice, Family::Effect})
        for (const ModeInfo& m : Modes()) {
            const Skeleton::Animation* dance = data->FindAnimation(DanceName(f, m.mode));
            ASSERT_NE(dance, nullptr) << DanceName(f, m.mode);
            EXPECT_FLOAT_EQ(dance->duration, static_cast<float>(m.timeBeat)) << dance->name;
        }
}

}  // namespace
