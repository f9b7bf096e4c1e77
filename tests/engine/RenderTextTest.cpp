// Text: the rich-text markup parser, font metrics and line layout, and text
// drawn through the headless backend. Glyph shapes differ between font library
// versions, so the drawing checks look at colours and extents, never at exact
// glyph pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Drawing.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/render/Font.h"
#include "engine/render/RichTextParser.h"
#include "engine/render/TextLayout.h"
#include "render/FontLibrary.h"

namespace Engine {
// Readable failures for the parser table.
void PrintTo(const TextRun& run, std::ostream* os) {
    *os << "{\"" << run.text << "\" size " << run.style.size << (run.style.bold ? " bold" : "") << " rgba "
        << run.style.color.r << "," << run.style.color.g << "," << run.style.color.b << "," << run.style.color.a << "}";
}
}  // namespace Engine

using namespace Engine;

namespace {

constexpr Color RED{1, 0, 0, 1}, GREEN{0, 1, 0, 1};
// The alpha byte 0x80 is 128 of 255, about 0.502 rather than 0.5. The parser table compares whole
// runs with EXPECT_EQ, so the fraction is spelled out here instead of rounded.
constexpr Color HALF_BLUE{0, 0, 1, 128 / 255.0f};

TEST(RenderRichTextTest, ParsesTagsIntoStyledRuns) {
    // Size 20, white, not bold. The merge case near the end of the table depends on this being
    // white: its white tag changes nothing, so "a" and "b" end up in one run.
    const TextStyle base{20, Color::White(), false};
    auto style = [&](int size, Color color, bool bold) { return TextStyle{size, color, bold}; };
    struct Case {
        const char* markup;
        // Expected runs in reading order. Empty markup gives an empty list, not one run with empty
        // text.
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {"plain", {{"plain", base}}},
        {"", {}},
        {"a<color=#ff0000>red</color>b", {{"a", base}, {"red", style(20, RED, false)}, {"b", base}}},
        {"<color=#0000FF80>x</color>", {{"x", style(20, HALF_BLUE, false)}}},
        {"<color=green>g</color>", {{"g", style(20, GREEN, false)}}},
        {"<color=\"#00ff00\">g</color>", {{"g", style(20, GREEN, false)}}},
        {"<size=40>big</size> small", {{"big", style(40, Color::White(), false)}, {" small", base}}},
        {"<b>bold</b>", {{"bold", style(20, Color::White(), true)}}},
        {"<B>bold</B>", {{"bold", style(20, Color::White(), true)}}},
        // Nesting: the inner tag wins until it closes, then the outer one is back.
        {"<color=red>r<color=green>g</color>r</color>",
         {{"r", style(20, RED, false)}, {"g", style(20, GREEN, false)}, {"r", style(20, RED, false)}}},
        {"<size=30><b><color=red>x</color></b></size>", {{"x", style(30, RED, true)}}},
        // Kinds close independently; an unclosed tag runs to the end.
        {"<b><color=red>x</b>y", {{"x", style(20, RED, true)}, {"y", style(20, RED, false)}}},
        {"<size=10>tail", {{"tail", style(10, Color::White(), false)}}},
        // Tags that do not parse stay as text.
        {"<i>it</i>", {{"<i>it</i>", base}}},
        {"a < b > c", {{"a < b > c", base}}},
        {"1 <2", {{"1 <2", base}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", base}}},
        {"<color=#gg0000>x", {{"<color=#gg0000>x", base}}},
        {"<color=purple>x", {{"<color=purple>x", base}}},
        {"<size=0>x", {{"<size=0>x", base}}},
        {"<size=9999>x", {{"<size=9999>x", base}}},
        {"<size=12px>x", {{"<size=12px>x", base}}},
        {"<color>x", {{"<color>x", base}}},
        {"</b>x", {{"</b>x", base}}},
        {"<>", {{"<>", base}}},
        // A stray '<' does not swallow a real tag after it.
        {"<<b>x</b>", {{"<", base}, {"x", style(20, Color::White(), true)}}},
        // Empty runs vanish and equal neighbours merge.
        {"<b></b>a<color=white>b</color>", {{"ab", base}}},
        {"line\n<b>two</b>", {{"line\n", base}, {"two", style(20, Color::White(), true)}}},
    };
    // The whole run list is compared, so a wrong split fails just as a wrong style does. The
    // markup is appended to the message because nothing else tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.markup, base), c.runs) << c.markup;
}

// Gives the tests a font and a one-call route from markup to finished layout. The drawing fixture
// further down derives from it and adds a backend.
class RenderTextTest : public ::testing::Test {
protected:
    // The fixture only borrows the default font and must not delete it. A derived SetUp has to
    // call this one, or the pointer stays null.
    void SetUp() override { font = &Font::Default(); }
    const Font* font = nullptr;

    // Parses the markup with a white, non-bold base style and builds the layout from the runs.
    // Sizes set by tags override the size given here.
    TextLayout Layout(const std::string& markup, TextLayoutOptions options = {}, int size = 20) {
        TextLayout layout;
        const std::vector<TextRun> runs = ParseRichText(markup, {size, Color::White(), false});
        layout.Build(runs, options, font);
        return layout;
    }
};

TEST_F(RenderTextTest, MetricsGrowWithTextAndSize) {
    const int shortWidth = font->MeasureWidth("Hello", 20);
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(font->MeasureWidth("Hello, world", 20), shortWidth);
    EXPECT_GT(font->MeasureWidth("Hello", 40), shortWidth);
    // At least as wide, not strictly wider: a bold face may keep the regular advances.
    EXPECT_GE(font->MeasureWidth("Hello", 20, true), shortWidth);
    EXPECT_EQ(font->MeasureWidth("", 20), 0);
    EXPECT_GT(font->lineHeight(40), font->lineHeight(20));
    EXPECT_GT(font->ascent(20), 0);
    EXPECT_LE(font->ascent(20), font->lineHeight(20));
    // Out-of-range sizes are clamped, not refused.
    EXPECT_EQ(font->lineHeight(-5), font->lineHeight(Font::MIN_SIZE));
    EXPECT_EQ(font->lineHeight(100000), font->lineHeight(Font::MAX_SIZE));
}

TEST_F(RenderTextTest, LayoutBreaksLinesAndAligns) {
    TextLayout one = Layout("alpha beta");
    ASSERT_EQ(one.lines().size(), 1u);
    EXPECT_FLOAT_EQ(one.width(), static_cast<float>(font->MeasureWidth("alpha beta", 20)));
    EXPECT_FLOAT_EQ(one.height(), static_cast<float>(font->lineHeight(20)));

    TextLayout two = Layout("alpha\nbeta");
    ASSERT_EQ(two.lines().size(), 2u);
    EXPECT_FLOAT_EQ(two.lines()[1].top, static_cast<float>(font->lineHeight(20)));
    // Two newlines in a row leave an empty line between them, and it counts: "a", "", "b".
    EXPECT_EQ(Layout("a\n\nb").lines().size(), 3u);

    // Wrapping at spaces: every line fits and none starts with the space it broke at.
    TextLayoutOptions wrap;
    // Measured from the font rather than written as a number, so that exactly "alpha beta" fits
    // whatever the glyph widths are. The line count below is only a lower bound for the same
    // reason.
    wrap.maxWidth = static_cast<float>(font->MeasureWidth("alpha beta", 20));
    TextLayout wrapped = Layout("alpha beta gamma delta epsilon", wrap);
    EXPECT_GE(wrapped.lines().size(), 3u);
    for (const auto& line : wrapped.lines()) EXPECT_LE(line.width, wrap.maxWidth);
    for (const auto& piece : wrapped.pieces()) EXPECT_NE(piece.text.front(), ' ') << piece.text;
    // With a maximum width set, the box is that wide even where the lines end short of it.
    // Alignment works against the box, not against the longest line.
    EXPECT_FLOAT_EQ(wrapped.boxWidth(), wrap.maxWidth);
    // A word longer than the width stands alone rather than vanish.
    wrap.maxWidth = 5;
    // Five pixels is less than either word needs, so each word gets its own line and overflows it.
    // The space between them is dropped at the break, which is why the first piece is "long"
    // without a trailing space.
    TextLayout narrow = Layout("long words", wrap);
    ASSERT_EQ(narrow.lines().size(), 2u);
    EXPECT_EQ(narrow.pieces()[0].text, "long");

    // Alignment moves short lines inside the box.
    TextLayoutOptions centre;
    centre.align = TextAlign::Center;
    TextLayout centred = Layout("wide line here\nab", centre);
    ASSERT_EQ(centred.pieces().size(), 2u);
    // Each line holds a single run here, so piece 1 is the whole second line. The reference points
    // into the layout, which has to outlive it.
    const auto& ab = centred.pieces()[1];
    // Half of the spare width goes on the left: in a box 120 wide, a piece 20 wide starts at 50.
    EXPECT_NEAR(ab.offset.x, (centred.boxWidth() - ab.width) / 2, 0.01f);
    centre.align = TextAlign::Right;
    TextLayout right = Layout("wide line here\nab", centre);
    EXPECT_NEAR(right.pieces()[1].offset.x + right.pieces()[1].width, right.boxWidth(), 0.01f);

    // Runs of different sizes share a line and a baseline.
    TextLayout mixed = Layout("small <size=40>BIG</size>");
    ASSERT_EQ(mixed.lines().size(), 1u);
    ASSERT_EQ(mixed.pieces().size(), 2u);
    // The tallest run sets the height of a shared line; the heights are not added up.
    EXPECT_FLOAT_EQ(mixed.height(), static_cast<float>(font->lineHeight(40)));
    const auto& small = mixed.pieces()[0];
    const auto& big = mixed.pieces()[1];
    // The offset is the top of a piece and the ascent the distance from there down to its
    // baseline, so the sums must agree. With ascents of 18 and 36, the small piece would sit 18
    // pixels lower than the big one.
    EXPECT_FLOAT_EQ(small.offset.y + font->ascent(20), big.offset.y + font->ascent(40));
    // The space before the tag belongs to the small run, so the big piece starts right where that
    // run's width ends.
    EXPECT_FLOAT_EQ(big.offset.x, small.width);
}

TEST_F(RenderTextTest, NotAFontFileIsAnErrorNamingIt) {
    const auto file = std::filesystem::temp_directory_path() / "beatstage-render-not-a-font.ttf";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the font constructor opens the file.
    std::ofstream(file) << "plain text";
    try {
        Font f(file, {});
        // Reached only if the constructor accepts the file. The try block is used instead of
        // EXPECT_THROW because the message has to be inspected too.
        ADD_FAILURE() << "no error";
    } catch (const FontError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    // Besides cleaning up, this turns the same path into the missing-file case checked next.
    std::filesystem::remove(file);
    EXPECT_THROW(Font(file, {}), FontError);  // missing
}

// The font library is loaded at run time: a missing one is an error that says
// so, not a crash, and the real one is found again afterwards.
TEST(RenderFontLibraryTest, AMissingFontLibraryIsAnErrorNamingIt) {
    FontLibrary::UseFileNameForTests("libbeatstage-no-such-font-library.so");
    try {
        FontLibrary::Get();
        ADD_FAILURE() << "no error";
    } catch (const FontError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("cannot load the font library"), std::string::npos) << what;
        EXPECT_NE(what.find("libbeatstage-no-such-font-library.so"), std::string::npos) << what;
    }
    EXPECT_THROW(FontLibrary::Get(), FontError);  // the same answer, not a retry
    // The replaced name outlives this test unless it is undone here, and later tests need the real
    // library. The successful Get that follows also shows that a remembered failure does not
    // survive a change of name.
    FontLibrary::UseFileNameForTests({});
    const FontLibrary& library = FontLibrary::Get();
    EXPECT_NE(library.RenderUTF8_Blended, nullptr);
    EXPECT_GT(Font::Default().MeasureWidth("Hello", 20), 0);
}

class RenderTextDrawTest : public RenderTextTest {
protected:
    static constexpr int W = 400, H = 100;
    void SetUp() override {
        // Overriding SetUp hides the base version, so it is called explicitly to set the font
        // pointer.
        RenderTextTest::SetUp();
        Log::SetFileEnabled(false);
        _backend = Backend::CreateHeadless(W, H);
    }
    void TearDown() override {
        // Mirrors SetUp in reverse: the backend is created after file logging goes off and
        // released before it comes back on.
        _backend.reset();
        Log::SetFileEnabled(true);
    }

    // The screen's pixels that are not background, as a box and a list.
    struct Ink {
        // The box starts inside out, so the first ink pixel sets all four edges through min and
        // max. With no ink, right and bottom stay at -1.
        int left = W, right = -1, top = H, bottom = -1;
        std::vector<std::array<int, 3>> colours;
        bool empty() const { return colours.empty(); }
    };
    // Scans the frame row by row, four bytes per pixel with alpha ignored. It works only on a
    // frame cleared to black, and black text would go unnoticed.
    Ink Read() {
        std::vector<uint8_t> px;
        EXPECT_TRUE(_backend->ReadPixels(px));
        Ink ink;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
                // One non-zero channel is enough to count as ink, so even the faintest
                // anti-aliased edge widens the box. The extent checks allow a pixel or so of slack
                // for that.
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                // One entry per ink pixel, duplicates included, so a test can check each pixel's
                // colour.
                ink.colours.push_back({p[0], p[1], p[2]});
            }
        return ink;
    }

    std::unique_ptr<Backend> _backend;
};

TEST_F(RenderTextDrawTest, TextDrawsInItsColourWhereAsked) {
    DrawContext& ctx = _backend->BeginDraw(Color::Black());
    ctx.DrawText("Hello", {50, 20}, {32, RED, false});
    Ink ink = Read();
    ASSERT_FALSE(ink.empty());
    // Anti-aliased red over black: only the red channel, and fully red inside strokes.
    int strongest = 0;
    for (auto& c : ink.colours) {
        EXPECT_EQ(c[1], 0);
        EXPECT_EQ(c[2], 0);
        strongest = std::max(strongest, c[0]);
    }
    // Slightly under 255 to leave room for rounding in the blend.
    EXPECT_GE(strongest, 250);
    EXPECT_GE(ink.left, 50);
    // The first glyph may begin a little to the right of the pen position, hence up to 6 pixels of
    // slack.
    EXPECT_LE(ink.left, 56);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.right, 50 + font->MeasureWidth("Hello", 32) + 1);
    EXPECT_LE(ink.bottom, 20 + font->lineHeight(32));
}

TEST_F(RenderTextDrawTest, ColourTagsAndTintReachThePixels) {
    DrawContext& ctx = _backend->BeginDraw(Color::Black());
    ctx.DrawText("<color=#00ff00>green</color> white", {10, 10}, {24, Color::White(), false});
    Ink ink = Read();
    bool green = false, white = false;
    for (auto& c : ink.colours) {
        // Edge pixels are dimmer versions of the text colour, so only nearly full coverage proves
        // which colour was used. One such pixel anywhere in the text is enough.
        green |= c[0] == 0 && c[1] >= 250 && c[2] == 0;
        white |= c[0] >= 250 && c[1] >= 250 && c[2] >= 250;
        // Over black, green fades to (0, g, 0) and white to (v, v, v), so red equals blue in both.
        // A difference would mean a colour from neither run.
        EXPECT_TRUE(c[0] == c[2]) << "neither green nor grey: " << c[0] << "," << c[1] << "," << c[2];
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(white);

    // A layout drawn with a tint: the tint multiplies the text's colour.
    TextLayout layout;
    const std::vector<TextRun> runs = ParseRichText("tinted", {24, Color::White(), false});
    layout.Build(runs, {}, font);
    DrawContext& next = _backend->BeginDraw(Color::Black());
    // White text times this tint leaves only the blue channel, so any red or green in the result
    // means the tint was not applied.
    next.DrawText(layout, {10, 10}, {0, 0, 1, 1});
    // The loop binds to a member of the returned Ink, which keeps that temporary alive until the
    // loop ends.
    for (auto& c : Read().colours) {
        EXPECT_EQ(c[0], 0);
        EXPECT_EQ(c[1], 0);
    }
}

TEST_F(RenderTextDrawTest, AlignmentPlacesTheBoxAroundTheAnchor) {
    const int width = font->MeasureWidth("Centred", 28);
    struct Case {
        TextAlign align;
        float expectedLeft;
    };
    // The anchor x is 200 in each case. For a text 90 wide the box would start at 200, 155 and 110
    // for left, centre and right.
    for (Case c : {Case{TextAlign::Left, 200.0f}, Case{TextAlign::Center, 200.0f - width / 2.0f},
                   Case{TextAlign::Right, 200.0f - width}}) {
        SCOPED_TRACE(static_cast<int>(c.align));
        // Starting a new frame clears the previous case's text, which would otherwise widen the
        // measured box.
        DrawContext& ctx = _backend->BeginDraw(Color::Black());
        ctx.DrawText("Centred", {200, 20}, {28, Color::White(), false}, c.align);
        Ink ink = Read();
        ASSERT_FALSE(ink.empty());
        // Glyph ink starts a few pixels inside its advance box.
        EXPECT_GE(ink.left, c.expectedLeft - 1);
        EXPECT_LE(ink.left, c.expectedLeft + 6);
        EXPECT_LE(ink.right, c.expectedLeft + width + 1);
    }
}

TEST_F(RenderTextDrawTest, LongerTextInksFurther) {
    // This equals the right edge of an empty Ink, so the first text must leave some ink to pass.
    int previous = -1;
    for (const char* text : {"I", "III", "IIIIII", "IIIIII IIIIII"}) {
        DrawContext& ctx = _backend->BeginDraw(Color::Black());
        ctx.DrawText(text, {5, 5}, {30, Color::White(), false});
        Ink ink = Read();
        // Strictly greater, so the longest text has to stay within the 400 pixel screen: ink
        // cannot be seen past column 399.
        EXPECT_GT(ink.right, previous) << text;
        previous = ink.right;
    }
}

}  // namespace
