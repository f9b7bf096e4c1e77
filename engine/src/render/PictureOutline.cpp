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
    // Edges the rows run along go last; those that end a row after the ones that start it.
    int along[MAX_EDGES], alongCount = 0, upper[MAX_EDGES], upperCount = 0;
    for (size_t i = 0; i < _edges.size(); ++i) {
        const double step = _edges[i].nx * du + _edges[i].ny * dv;
        if (std::fabs(step) < 1e-9) along[alongCount++] = static_cast<int>(i);
        else if (step > 0) upper[upperCount++] = static_cast<int>(i);
        else {
            x.edge[x.lower] = static_cast<int>(i);
            x.inverse[x.lower++] = 1 / step;
        }
    }
    x.upper = x.lower;
    for (int k = 0; k < upperCount; ++k) {
        x.edge[x.upper] = upper[k];
        x.inverse[x.upper++] = 1 / (_edges[static_cast<size_t>(upper[k])].nx * du + _edges[static_cast<size_t>(upper[k])].ny * dv);
    }
    x.along = x.upper;
    for (int k = 0; k < alongCount; ++k) x.edge[x.along++] = along[k];
    return x;
}

std::pair<int, int> PictureOutline::Covered(const Crossing& x, double u, double v, int count) const {
    if (!_built || count <= 0) return {0, std::max(count, 0)};
    if (_edges.empty()) return {0, 0};
    const auto at = [&](int k) {
        const Edge& e = _edges[static_cast<size_t>(x.edge[k])];
        return e.nx * u + e.ny * v - e.c;
    };
    // Point k is inside an edge where at + k * step <= 0.
    double lo = 0, hi = count - 1;
    for (int k = 0; k < x.lower; ++k) lo = std::max(lo, -at(k) * x.inverse[k]);
    for (int k = x.lower; k < x.upper; ++k) hi = std::min(hi, -at(k) * x.inverse[k]);
    for (int k = x.upper; k < x.along; ++k)
        if (at(k) > 0) return {0, 0};
    if (lo > hi) return {0, 0};
    // One point more at each end: what is skipped must be clear beyond doubt.
    const int first = std::max(0, static_cast<int>(std::ceil(lo)) - 1);
    const int last = std::min(count, static_cast<int>(std::floor(hi)) + 2);
    return {first, std::max(first, last)};
}

}  // namespace Engine
