/*
 * Scores two cells' leg code lists by taking the best value over every pairing of their codes:
 * either the most equal characters at any shift, or a signed agreement counted from the first
 * character.
 */
#include "compare/legcode_score.h"

#include <algorithm>

namespace tavrin {

namespace {

constexpr char16_t kEmpty = u'*';

int best_overlap(const QString& a, const QString& b) {
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.constData());
    const int la = int(a.size()), lb = int(b.size());
    int best = 0;
    // Character i of a (from 0) meets character i + d of b.
    for (int d = 1 - la; d <= lb - 1; ++d) {
        int from = std::max(0, -d);
        int to = std::min(la, lb - d);
        if (to - from <= best) continue;  // cannot beat the best so far
        int count = 0;
        for (int i = from; i < to; ++i) {
            char16_t c = pa[i];
            count += (c == pb[i + d] && c != kEmpty);
        }
        best = std::max(best, count);
    }
    return best;
}

double fixed_value(const QString& a, const QString& b) {
    const int la = int(a.size()), lb = int(b.size());
    if (la == 0) return -1;  // no value; never beats best
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    int sum = 0;
    for (int j = 0; j < std::min(la, lb); ++j) {
        if (pa[j] == QChar(kEmpty) || pb[j] == QChar(kEmpty)) continue;
        sum += pa[j] == pb[j] ? 1 : -1;
    }
    // Example: "AB*" against "ABC" has sum 2, so (3 + 2) / 6 = 0.83; all comparable positions
    // unequal gives 0, and all equal gives 1.
    return double(la + sum) / double(2 * la);
}

}  // namespace

double legcode_shift_score(std::span<const QString> codes_a, std::span<const QString> codes_b) {
    int best = 0;
    for (const QString& a : codes_a)
        for (const QString& b : codes_b) best = std::max(best, best_overlap(a, b));
    return best;
}

double legcode_fixed_score(std::span<const QString> codes_a, std::span<const QString> codes_b) {
    // The best starts at 0, so the -1 from an empty code never wins.
    double best = 0;
    for (const QString& a : codes_a)
        for (const QString& b : codes_b) best = std::max(best, fixed_value(a, b));
    return best;
}

}  // namespace tavrin
