#pragma once
// Every ordered pair of extracts scored by each comparison, with the score its results
// line carries (NaN: no line, the pair has no score).
#include <QString>
#include <vector>
#include "flank_features.h"

namespace tavrin::bench {

struct ScoreTable {
    QString name;    // as printed
    QString letter;  // the algorithm letter whose stats row standardises it; empty: none
    int n = 0;
    std::vector<double> score;  // n x n, (query, candidate) at query * n + candidate
    long calls = 0;             // comparator calls
    double seconds = 0;         // CPU time of those calls
    double at(int q, int c) const { return score[size_t(q) * size_t(n) + size_t(c)]; }
};

// New style: both orders are compared, as the program writes both lines. Scores 1 and 2
// come from the same calls.
void new_style_tables(const FlankFeatures& f, ScoreTable& score1, ScoreTable& score2);
// Old style and key points: one call per unordered pair, as within one set of pending
// extracts; the score stands for both orders.
ScoreTable old_style_table(const FlankFeatures& f);
ScoreTable key_point_table(const FlankFeatures& f);

}  // namespace tavrin::bench
