// The caller's scoring (constant plus coefficients times R, G, B; the first strictly
// highest score wins) must separate the classes the discriminant was trained on.
#include <gtest/gtest.h>

#include <random>
#include <vector>
#include "outside/discrim/discrim.h"

namespace tavrin {
namespace {

using discrim::kMaxClasses;
using discrim::kSampleRows;

struct Table {
    std::vector<double> samples = std::vector<double>(size_t(kSampleRows) * 4, 0.0);
    Long n = 0;
    void add(int cls, double r, double g, double b) {
        const double v[4] = {double(cls), r, g, b};
        for (int c = 0; c < 4; ++c) samples[size_t(n) + size_t(kSampleRows) * c] = v[c];
        ++n;
    }
};

struct Model {
    double constants[kMaxClasses] = {};
    double coefficients[kMaxClasses * 3] = {};
    Long count = 0;
    // The caller's rule: start from -1e10, the first strictly highest wins; 0 = none.
    int classify(double r, double g, double b) const {
        double best = -1e10;
        int winner = 0;
        for (int i = 0; i < count; ++i) {
            const double s = constants[i] + r * coefficients[i] + g * coefficients[i + kMaxClasses] +
                             b * coefficients[i + 2 * kMaxClasses];
            if (s > best) best = s, winner = i + 1;
        }
        return winner;
    }
};

Model train(const Table& t, Long count) {
    Model m;
    m.count = count;
    N_DISCRIM(t.samples.data(), &t.n, m.constants, m.coefficients, &m.count);
    return m;
}

struct Cluster {
    int cls;
    double r, g, b, spread;
};

// Samples around each cluster centre; returns the fraction of fresh points classified
// into their own cluster.
double separation(const std::vector<Cluster>& clusters, Long count, int per_class, Table* extra = nullptr) {
    std::mt19937 gen(5);
    std::normal_distribution<double> noise(0, 1);
    Table t = extra ? *extra : Table{};
    for (const auto& c : clusters)
        for (int i = 0; i < per_class; ++i)
            t.add(c.cls, c.r + c.spread * noise(gen), c.g + c.spread * noise(gen), c.b + c.spread * noise(gen));
    const Model m = train(t, count);
    int right = 0, total = 0;
    for (const auto& c : clusters) {
        if (c.cls > count) continue;
        for (int i = 0; i < 200; ++i, ++total)
            right += m.classify(c.r + c.spread * noise(gen), c.g + c.spread * noise(gen),
                                c.b + c.spread * noise(gen)) == c.cls;
    }
    return double(right) / total;
}

TEST(Discrim, SeparatesTwoAndThreeClusters) {
    // dark pattern and light skin
    EXPECT_GE(separation({{1, 40, 35, 30, 8}, {2, 200, 190, 150, 10}}, 2, 300), 0.99);
    // the same with a magenta background
    EXPECT_GE(separation({{1, 40, 35, 30, 8}, {2, 200, 190, 150, 10}, {3, 230, 30, 220, 10}}, 3, 300), 0.99);
    // classes that differ only along a correlated direction: means apart in B only
    EXPECT_GE(separation({{1, 120, 120, 90, 6}, {2, 120, 120, 130, 6}}, 2, 300), 0.99);
}

TEST(Discrim, UnevenSampleCountsDoNotMoveTheBoundary) {
    // Many dark samples and few light ones: a colour halfway plus a little toward light
    // is still light.
    Table t;
    for (int i = 0; i < 1000; ++i) t.add(1, 50 + i % 5, 50 + i % 3, 50 + i % 7);
    for (int i = 0; i < 20; ++i) t.add(2, 150 + i % 5, 150 + i % 3, 150 + i % 7);
    const Model m = train(t, 2);
    EXPECT_EQ(m.classify(110, 110, 110), 2);
    EXPECT_EQ(m.classify(95, 95, 95), 1);
}

TEST(Discrim, RowsOfHigherClassesAreLeftOutAndEmptyClassesNeverWin) {
    // Erase-colour rows (class 3) are in the table, but classification runs with 2.
    Table t;
    for (int i = 0; i < 50; ++i) t.add(3, 100, 100, 100);
    for (int i = 0; i < 50; ++i) t.add(1, 20 + i % 4, 20, 20);
    const Model m = train(t, 2);  // class 2 has no samples
    EXPECT_EQ(m.constants[1], discrim::kEmptyClassConstant);
    EXPECT_EQ(m.classify(250, 250, 250), 1);
    EXPECT_EQ(m.classify(100, 100, 100), 1);
}

TEST(Discrim, IdenticalSamplesAndEmptyTableStayFinite) {
    Table t;
    t.add(1, 10, 10, 10);
    t.add(2, 200, 200, 200);
    const Model m = train(t, 2);
    for (double c : m.constants) EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(m.classify(20, 20, 20), 1);
    EXPECT_EQ(m.classify(180, 180, 180), 2);

    const Model none = train(Table{}, 2);
    EXPECT_EQ(none.classify(100, 100, 100), 0);
}

TEST(Discrim, CountAndRowBoundsAreClamped) {
    Table t;
    t.add(1, 0, 0, 0);
    t.add(2, 255, 255, 255);
    Model m;
    m.count = 9;  // more classes than the arrays hold
    Long n = 100000;
    N_DISCRIM(t.samples.data(), &n, m.constants, m.coefficients, &m.count);
    m.count = 2;
    EXPECT_EQ(m.classify(10, 10, 10), 1);
    EXPECT_EQ(m.classify(240, 240, 240), 2);
}

}  // namespace
}  // namespace tavrin
