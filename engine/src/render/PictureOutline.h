#pragma once

// The convex outline of the texels of a picture that are not clear, so that
// a turned picture's rows skip the clear texels around its shape without
// reading them: a light's beam, a performer's limb, a lamp's head each leave
// a good part of their rectangle clear.

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

class PictureOutline {
public:
    // Outlines the texels whose alpha (the top byte) is not 0, of a picture of
    // `w` by `h` texels, row y starting at texels[y * pitch].
    void Build(const uint32_t* texels, int w, int h, int pitch);
    bool built() const { return _built; }
    // Nothing of the picture shows.
    bool empty() const { return _built && _edges.empty(); }

    // Past this many edges a picture is left without an outline (rows read whole).
    static constexpr int MAX_EDGES = 64;

    // What the rows of one drawing, each stepping (du, dv) texels a point,
    // need of the edges, worked out once for all of them.
    struct Crossing {
        // A point k of a row is inside edge i where k >= (or <=) start[i] - u * perU[i] - v * perV[i].
        int lower = 0, upper = 0;  // edges [0, lower) bound a row's start, [lower, upper) its end
        int along = 0;             // edges [upper, along) the rows run along: inside where perU * u + perV * v <= start
        double start[MAX_EDGES];   // (left unset past `along`: a drawing makes one each)
        double perU[MAX_EDGES];
        double perV[MAX_EDGES];
    };
    Crossing Cross(double du, double dv) const;

    // Of `count` points of a row, point k at texel position (u + k * du,
    // v + k * dv), the range [first, last) that may fall on a texel that is
    // not clear: every point outside it falls on a clear one (or outside the
    // picture). Unbuilt, it is the whole row.
    std::pair<int, int> Covered(const Crossing& crossing, double u, double v, int count) const;

private:
    // Inside where nx * u + ny * v <= c, (nx, ny) of length 1.
    struct Edge {
        double nx = 0, ny = 0, c = 0;
    };
    std::vector<Edge> _edges;
    bool _built = false;
};

}  // namespace Engine
