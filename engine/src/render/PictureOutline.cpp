#include "PictureOutline.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

struct Point {
    double x = 0, y = 0;
};

double Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of `points` (sorted and deduplicated here), its corners in order.
std::vector<Point> Hull(std::vector<Point> points) {
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    if (points.size() < 3) return points;
    std::vector<Point> hull(points.size() * 2);
    size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);  // the last corner is the first again
    return hull;
}

}  // namespace

void PictureOutline::Build(const uint32_t* texels, int w, int h, int pitch) {
    _edges.clear();
    _built = true;
    // Each row's first and last texel that shows, as the corners of their squares.
    std::vector<Point> corners;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = texels + static_cast<size_t>(y) * pitch;
        int lo = 0;
        while (lo < w && (row[lo] >> 24) == 0) ++lo;
        if (lo == w) continue;
        int hi = w - 1;
        while ((row[hi] >> 24) == 0) --hi;
        const auto fy = static_cast<double>(y);
        for (const double x : {static_cast<double>(lo), static_cast<double>(hi + 1)}) {
            corners.push_back({x, fy});
            corners.push_back({x, fy + 1});
        }
    }
    if (corners.empty()) return;  // wholly clear
    const std::vector<Point> hull = Hull(std::move(corners));
    if (hull.size() > MAX_EDGES) {
        _built = false;  // rows are read whole
        return;
    }
    // Whatever shows covers at least one texel square, so the hull has three corners or more.
    Point centre;
    for (const Point& p : hull) {
        centre.x += p.x / static_cast<double>(hull.size());
        centre.y += p.y / static_cast<double>(hull.size());
    }
    // A little outside the hull, so that a point on it stays inside whatever the rounding.
    constexpr double SLACK = 1.0 / 256;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Point& p = hull[i];
        const Point& q = hull[(i + 1) % hull.size()];
        Edge e{q.y - p.y, p.x - q.x, 0};
        e.c = e.nx * p.x + e.ny * p.y;
        if (e.nx * centre.x + e.ny * centre.y > e.c) {
            e.nx = -e.nx;
            e.ny = -e.ny;
            e.c = -e.c;
        }
        const double length = std::hypot(e.nx, e.ny);
        _edges.push_back({e.nx / length, e.ny / length, e.c / length + SLACK});
    }
}

PictureOutline::Crossing PictureOutline::Cross(double du, double dv) const {
    Crossing x;
    // Edges that start a row first, then those that end it, then those the rows run along.
    const auto add = [&](int& n, const Edge& e, double inverse) {
        x.start[n] = e.c * inverse;
        x.perU[n] = e.nx * inverse;
        x.perV[n] = e.ny * inverse;
        ++n;
    };
    for (int pass = 0; pass < 3; ++pass) {
        int& n = pass == 0 ? x.lower : pass == 1 ? x.upper : x.along;
        if (pass == 1) n = x.lower;
        if (pass == 2) n = x.upper;
        for (const Edge& e : _edges) {
            const double step = e.nx * du + e.ny * dv;
            const int kind = std::fabs(step) < 1e-9 ? 2 : step < 0 ? 0 : 1;
            if (kind == pass) add(n, e, kind == 2 ? 1 : 1 / step);
        }
    }
    return x;
}

std::pair<int, int> PictureOutline::Covered(const Crossing& x, double u, double v, int count) const {
    if (!_built || count <= 0) return {0, std::max(count, 0)};
    if (_edges.empty()) return {0, 0};
    // Point k is inside an edge where at + k * step <= 0, that is k against
    // -at / step; kept in two running bounds each, so that the steps overlap.
    const auto bound = [&](int k) { return x.start[k] - x.perU[k] * u - x.perV[k] * v; };
    double lo[2] = {0, 0}, hi[2] = {count - 1.0, count - 1.0};
    for (int k = 0; k < x.lower; ++k) lo[k & 1] = std::max(lo[k & 1], bound(k));
    for (int k = x.lower; k < x.upper; ++k) hi[k & 1] = std::min(hi[k & 1], bound(k));
    for (int k = x.upper; k < x.along; ++k)
        if (bound(k) < 0) return {0, 0};
    const double first = std::max(lo[0], lo[1]), last = std::min(hi[0], hi[1]);
    if (first > last) return {0, 0};
    // One point more at each end: what is skipped must be clear beyond doubt.
    // Both are within [0, count - 1] here, so whole parts stand for floor and ceil.
    const int below = static_cast<int>(first), above = static_cast<int>(last);
    const int from = std::max(0, below + (below < first ? 1 : 0) - 1);
    const int to = std::min(count, above + 2);
    return {from, std::max(from, to)};
}

}  // namespace Engine
