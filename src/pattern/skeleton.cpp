#include "skeleton.h"

#include <vector>

namespace tavrin {
namespace {

// A cell outside the grid counts as background.
Byte at(const Grid<Byte>& image, int r, int c) { return image.contains(r, c) ? image(r, c) : Byte(0); }

int neighbour_count(const Grid<Byte>& image, int r, int c) {
    int count = 0;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            if ((dr || dc) && at(image, r + dr, c + dc)) ++count;
    return count;
}

struct Direction {
    int dr, dc;  // d: the side from which the sub-pass peels
};

// Whether p = (r, c) is peeled from side d: it lies on that side of its stripe, is
// not the last cell across it, deleting it cuts no diagonal link, and it is not the
// end of a line that leaves it only through the opposite side.
bool peelable(const Byte* img, int n, int cell, Direction d) {
    const int step_d = d.dr * n + d.dc;
    const int step_s = d.dc * n + d.dr;  // across d (both signs used)
    if (!img[cell] || img[cell + step_d] || !img[cell - step_d]) return false;
    for (const int s : {-step_s, step_s})
        if (img[cell + step_d + s] && !img[cell + s]) return false;
    return img[cell - step_s] || img[cell + step_s] || img[cell - step_d - step_s] || img[cell - step_d + step_s];
}

}  // namespace

void thin_binary_image(Grid<Byte>& image) {
    const int n = image.rows();
    if (n < 3 || image.cols() != n) return;
    Byte* img = image.data();

    // Live inner cells in scan order (rows outer, columns inner); only they can change.
    std::vector<int> live;
    for (int r = 2; r <= n - 1; ++r)
        for (int c = 2; c <= n - 1; ++c) {
            const int cell = (r - 1) * n + (c - 1);
            if (img[cell]) live.push_back(cell);
        }

    static constexpr Direction kPasses[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    std::vector<int> marked;
    bool deleted = true;
    while (deleted) {
        deleted = false;
        for (const Direction d : kPasses) {
            marked.clear();
            for (const int cell : live)
                if (peelable(img, n, cell, d)) marked.push_back(cell);
            if (marked.empty()) continue;
            // Every test of the sub-pass sees the image as it stood at its start.
            for (const int cell : marked) img[cell] = 0;
            std::erase_if(live, [img](int cell) { return img[cell] == 0; });
            deleted = true;
        }
    }
}

SkeletonPoints mark_ends_and_junctions(const Grid<Byte>& image, const AnalysisArea& area) {
    const int n = image.rows();
    SkeletonPoints points{Grid<Byte>(n, image.cols(), 0), Grid<Byte>(n, image.cols(), 0)};
    for (int r = area.first(); r <= area.last(); ++r)
        for (int c = area.first(); c <= area.last(); ++c) {
            if (!image(r, c) || !area.usable(r, c)) continue;
            const int count = neighbour_count(image, r, c);
            if (count == 1)
                points.end_points(r, c) = 1;
            else if (count >= 3)
                points.junctions(r, c) = 1;
        }
    return points;
}

void prune_free_ends(Grid<Byte>& image, const SkeletonPoints& points, const AnalysisArea& area) {
    const int lo = area.border;
    const int hi = area.size() - area.border;
    std::vector<std::pair<int, int>> stack;
    for (int r = area.first(); r <= area.last(); ++r)
        for (int c = area.first(); c <= area.last(); ++c) {
            if (!points.end_points(r, c) || !area.usable(r, c)) continue;
            image(r, c) = 0;
            // Everything connected to the end point through non-junction cells strictly
            // inside the border goes; the deleted set does not depend on the order.
            stack.assign(1, {r, c});
            while (!stack.empty()) {
                const auto [pr, pc] = stack.back();
                stack.pop_back();
                for (int qr = pr - 1; qr <= pr + 1; ++qr)
                    for (int qc = pc - 1; qc <= pc + 1; ++qc) {
                        if (qr <= lo || qr >= hi || qc <= lo || qc >= hi) continue;
                        if (points.junctions(qr, qc) || !image(qr, qc)) continue;
                        image(qr, qc) = 0;
                        stack.push_back({qr, qc});
                    }
            }
        }
}

void drop_weak_junctions(const Grid<Byte>& image, SkeletonPoints& points, const AnalysisArea& area) {
    for (int r = area.first(); r <= area.last(); ++r)
        for (int c = area.first(); c <= area.last(); ++c) {
            if (!points.junctions(r, c)) continue;
            int count = 0;
            for (int qr = r - 2; qr <= r + 2; ++qr)
                for (int qc = c - 2; qc <= c + 2; ++qc)
                    if (at(image, qr, qc)) ++count;
            if (count < 7) points.junctions(r, c) = 0;
        }
}

}  // namespace tavrin
