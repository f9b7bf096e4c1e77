// A turned picture's rows are read from the picture's own texels: the part of
// a row left out as clear must be clear to the last texel, and the fast fetch
// must read what the plain loop reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "render/PictureOutline.h"
#include "render/RowWorkers.h"
#include "render/TexelFetch.h"

using namespace Engine;

namespace {

struct Picture {
    int w = 0, h = 0, pitch = 0;
    std::vector<uint32_t> texels;
    bool Shows(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && (texels[static_cast<size_t>(y) * pitch + x] >> 24) != 0;
    }
};

// A picture whose texels show where `shows` says, its rows `pad` texels longer than it is wide.
Picture Shape(int w, int h, int pad, const std::function<bool(int, int)>& shows) {
    Picture p{w, h, w + pad, {}};
    p.texels.assign(static_cast<size_t>(p.pitch) * h, 0x00ffffffu);  // clear, yet coloured
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shows(x, y)) p.texels[static_cast<size_t>(y) * p.pitch + x] = 0x10203040u | static_cast<uint32_t>(1 + (x + y) % 255) << 24;
    return p;
}

TEST(PictureOutlineTest, RowsLeaveOutOnlyClearTexels) {
    struct Case {
        const char* name;
        Picture picture;
        double shownAtMost;  // of the points on the picture's rectangle that the outline keeps
    };
    const Case cases[] = {
        // A light's beam: narrow at the top, the whole width at the bottom, the last rows faded out.
        {"beam", Shape(64, 128, 0, [](int x, int y) { return y < 120 && std::abs(2 * x - 63) <= 5 + y / 2; }), 0.75},
        {"disc", Shape(50, 50, 3, [](int x, int y) { return (x - 24.5) * (x - 24.5) + (y - 24.5) * (y - 24.5) < 400; }), 0.75},
        {"ring", Shape(40, 40, 0, [](int x, int y) { const double r = std::hypot(x - 19.5, y - 19.5); return r < 18 && r > 10; }), 0.9},
        {"corner", Shape(30, 20, 1, [](int x, int y) { return x > 20 && y > 12; }), 0.3},
        {"one texel", Shape(9, 9, 0, [](int x, int y) { return x == 4 && y == 6; }), 0.1},
        {"every texel", Shape(16, 16, 0, [](int, int) { return true; }), 1.0},
    };
    std::mt19937 random(13);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PictureOutline outline;
        outline.Build(k.picture.texels.data(), k.picture.w, k.picture.h, k.picture.pitch);
        ASSERT_TRUE(outline.built());
        EXPECT_FALSE(outline.empty());
        long onPicture = 0, kept = 0;
        for (int line = 0; line < 400; ++line) {
            // Rows of every turn and a scale about that of a reduced copy, crossing the picture anywhere.
            const double turn = unit(random) * 2 * M_PI, scale = 0.6 + unit(random);
            const double du = std::cos(turn) * scale, dv = std::sin(turn) * scale;
            const int count = 200;
            const double cu = unit(random) * k.picture.w, cv = unit(random) * k.picture.h;
            const double u = cu - du * count / 2, v = cv - dv * count / 2;
            const PictureOutline::Crossing crossing = outline.Cross(du, dv);
            const auto [first, last] = outline.Covered(crossing, u, v, count);
            ASSERT_LE(0, first);
            ASSERT_LE(first, last);
            ASSERT_LE(last, count);
            for (int i = 0; i < count; ++i) {
                const int x = static_cast<int>(std::floor(u + i * du)), y = static_cast<int>(std::floor(v + i * dv));
                const bool inside = x >= 0 && y >= 0 && x < k.picture.w && y < k.picture.h;
                onPicture += inside;
                kept += inside && i >= first && i < last;
                if (i < first || i >= last) {
                    ASSERT_FALSE(k.picture.Shows(x, y)) << "point " << i << " of line " << line;
                }
            }
        }
        // It does leave out what is clear around the shape.
        EXPECT_LE(static_cast<double>(kept), k.shownAtMost * static_cast<double>(onPicture));
    }
    PictureOutline clear;
    const Picture nothing = Shape(8, 8, 0, [](int, int) { return false; });
    clear.Build(nothing.texels.data(), 8, 8, 8);
    EXPECT_TRUE(clear.empty());
    EXPECT_EQ(clear.Covered(clear.Cross(1, 0), 0, 0.5, 8), std::make_pair(0, 0));
    // Not built: rows are read whole.
    EXPECT_EQ(PictureOutline{}.Covered(PictureOutline{}.Cross(1, 0), 0, 0, 5), std::make_pair(0, 5));
}

TEST(TexelFetchTest, FastRowReadsWhatThePlainLoopReads) {
    const int w = 300, h = 200, pitch = 311;
    std::vector<uint32_t> texels(static_cast<size_t>(pitch) * h);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint32_t>(i * 2654435761u);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int row = 0; row < 2000; ++row) {
        // Any length (the eight-texel steps and the tail), any turn, from anywhere inside to anywhere inside.
        const int count = row % 41 + (row % 7 == 0 ? 250 : 0);
        const auto fixed = [&](int size) { return static_cast<int32_t>(unit(random) * size * 65536); };
        // Whole steps from a start to an end inside: every point between is inside.
        const int32_t su = fixed(w), sv = fixed(h), steps = std::max(1, count - 1);
        const int32_t du = (fixed(w) - su) / steps, dv = (fixed(h) - sv) / steps;
        std::vector<uint32_t> fast(static_cast<size_t>(count) + 1, 1), plain(static_cast<size_t>(count) + 1, 1);
        TexelFetch::Row(texels.data(), pitch, su, sv, du, dv, fast.data(), count);
        TexelFetch::RowPlain(texels.data(), pitch, su, sv, du, dv, plain.data(), count);
        ASSERT_EQ(fast, plain) << "row " << row << " of " << count;
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(plain[static_cast<size_t>(i)],
                      texels[static_cast<size_t>((sv + i * dv) >> 16) * pitch + static_cast<size_t>((su + i * du) >> 16)]);
    }
}

// Every row of every job is drawn exactly once, by the caller or a helper,
// and a job is over when Run returns: jobs follow each other with no pause,
// as a first frame's backgrounds do.
TEST(RowWorkersTest, EveryRowIsDoneOnceBeforeRunReturns) {
    struct Shape {
        int rows, block;
    };
    const Shape shapes[] = {{0, 16}, {1, 16}, {15, 16}, {16, 16}, {720, 16}, {1081, 7}, {300, 1}, {50, 0}};
    std::vector<int> seen;
    for (int round = 0; round < 40; ++round)
        for (const Shape& k : shapes) {
            SCOPED_TRACE(testing::Message() << k.rows << " rows in blocks of " << k.block);
            seen.assign(static_cast<size_t>(k.rows), 0);
            bool workerInRange = true;
            const auto work = [&](int begin, int end, size_t worker) {
                if (worker > RowWorkers::helpers()) workerInRange = false;
                for (int y = begin; y < end; ++y) ++seen[static_cast<size_t>(y)];  // each row one writer
            };
            RowWorkers::Run(k.rows, k.block, work);
            EXPECT_TRUE(workerInRange);
            for (int y = 0; y < k.rows; ++y) ASSERT_EQ(seen[static_cast<size_t>(y)], 1) << "row " << y;
        }
}

}  // namespace
