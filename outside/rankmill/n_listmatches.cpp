/*
 * Checks the C entry point's pointers, counts and vote parameters, then builds the two key lists
 * and runs list_matches. Up to 100 consistent matches go into the column-by-column table, each
 * with 1-based key numbers, both positions, descriptor distance and residual. Any exception inside
 * becomes kMatcherFailed, so none crosses the C boundary.
 */
#include "n_listmatches.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include "list_matches.h"
#include "match_table.h"

using tavrin::Long;
using namespace tavrin::rankmill;

namespace {

// NaN fails, since every comparison with it is false.
bool usable_width(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

extern "C" Long N_LISTMATCHES(const Long* n1, const double* loc1, const Long* desc1, const Long* n2,
                              const double* loc2, const Long* desc2, Long* match_count, double* match_table,
                              double* score, const Long* orient_bins, const Long* row_bin, const Long* col_bin,
                              const double* scale_bin, const double* identity_tol) {
    if (!n1 || !n2 || !match_count || !match_table || !score || !orient_bins || !row_bin || !col_bin ||
        !scale_bin || !identity_tol)
        return kBadArguments;
    // The cap keeps the int casts below exact.
    if (*n1 < 0 || *n2 < 0 || *n1 > kMaxKeyCount || *n2 > kMaxKeyCount) return kBadArguments;
    // A count of zero needs no tables, so null pointers are allowed there.
    if ((*n1 > 0 && (!loc1 || !desc1)) || (*n2 > 0 && (!loc2 || !desc2))) return kBadArguments;
    if (*orient_bins < 1 || *orient_bins > 3600 || *row_bin < 1 || *col_bin < 1 || !usable_width(*scale_bin) ||
        !usable_width(*identity_tol))
        return kBadParameters;

    try {
        const KeyList a = make_key_list(int(*n1), loc1, desc1);
        const KeyList b = make_key_list(int(*n2), loc2, desc2);
        const VoteParams params{int(*orient_bins), double(*row_bin), double(*col_bin), *scale_bin, *identity_tol};
        const MatchResult r = list_matches(a, b, params);

        // Rows past the match count must read zero, so the whole table is cleared first.
        std::fill(match_table, match_table + kMatchTableRows * kMatchTableColumns, 0.0);
        const auto& in = r.verified.inliers;
        // Only the first 100 inliers are written, yet match_count reports all of them and can
        // exceed the rows filled.
        const size_t rows = std::min(in.size(), size_t(kMatchTableRows));
        for (size_t k = 0; k < rows; ++k) {
            const Tentative& m = r.tentative[size_t(in[k])];
            // Column c of row k sits at k + 100 * c.
            auto cell = [&](MatchColumn c) -> double& { return match_table[k + size_t(kMatchTableRows) * c]; };
            cell(kKeyInFirst) = m.i + 1;
            cell(kKeyInSecond) = m.j + 1;
            cell(kRowFirst) = a.row[size_t(m.i)];
            cell(kColumnFirst) = a.col[size_t(m.i)];
            cell(kRowSecond) = b.row[size_t(m.j)];
            cell(kColumnSecond) = b.col[size_t(m.j)];
            cell(kDescriptorDistance) = m.distance;
            // residual follows the order of the inliers, not of the tentative matches.
            cell(kResidual) = r.verified.residual[k];
        }
        *match_count = Long(in.size());
        *score = r.score;
        return kMatchOk;
    } catch (const std::exception&) {
        return kMatcherFailed;
    } catch (...) {
        return kMatcherFailed;
    }
}
