// The seed search filters B spots four at a time where the processor has AVX: by reach
// from a vertex, and by the scale-and-turn window of a vertex pair. Each must keep, spot
// for spot and in order, what the one-spot forms keep, for runs of every length up to a
// full extract (the padding past a run must never count).
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "outside/dotvane/proposal_window.h"

using namespace tavrin;
using fiducial::Point;

TEST(ProposalWindow, FourSpotsAtATimeKeepWhatOneAtATimeKeeps) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> cell(1, 256), step(-40, 40);
    const fiducial::Bounds bounds{fiducial::AlignmentLimits{}};
    int admitted = 0, near = 0;
    for (const int count : {0, 1, 3, 4, 5, 63, 64, 65, 127, 199, 200}) {
        fiducial::SpotRun run;
        run.count = count;
        for (int j = 0; j < count; ++j) run.rows[size_t(j)] = cell(rng), run.cols[size_t(j)] = cell(rng);
        run.pad();
        for (int k = 0; k < 60; ++k) {
            // Every other try puts B0 on a spot of the run and the step near the way to another
            // one (so that the window's edges are met); the others are anywhere.
            Point b0(cell(rng), cell(rng)), da(step(rng), step(rng));
            if (count >= 2 && k % 2 == 0) {
                const size_t j0 = size_t(rng() % unsigned(count)), j1 = size_t(rng() % unsigned(count));
                b0 = Point(run.rows[j0], run.cols[j0]);
                da = Point(run.rows[j1], run.cols[j1]) - b0 + Point(int(rng() % 5) - 2, int(rng() % 5) - 2);
            }
            const fiducial::ScaleAndTurnWindow window(da, bounds);
            const fiducial::SpotBits bits = window.may_admit(b0, run);
            std::vector<int> wanted;
            for (int j = 0; j < count; ++j)
                if (window.may_admit(Point(run.rows[size_t(j)], run.cols[size_t(j)]) - b0)) wanted.push_back(j);
            std::vector<int> got;
            for (int j = fiducial::next_bit(bits, 0); j < int(8 * sizeof(bits)); j = fiducial::next_bit(bits, j + 1))
                got.push_back(j);
            EXPECT_EQ(got, wanted) << "count " << count << ", try " << k;
            admitted += int(wanted.size());

            const double reach = 10.0 + 2.5 * k;
            std::array<std::uint8_t, fiducial::kSpotSlots> list{};
            const int n = fiducial::spots_within(run, b0, reach, list.data());
            std::vector<int> within, listed(list.begin(), list.begin() + std::max(n, 0));
            for (int j = 0; j < count; ++j)
                if (std::norm(Point(run.rows[size_t(j)], run.cols[size_t(j)]) - b0) <= reach * reach) within.push_back(j);
            EXPECT_EQ(listed, within) << "count " << count << ", reach " << reach;
            near += n;
        }
    }
    EXPECT_GT(admitted, 100);  // the window let pairs through, not only turned them away
    EXPECT_GT(near, 1000);
}
