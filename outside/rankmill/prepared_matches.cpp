/*
 * Checks the key lists' counts and the vote parameters, then runs list_matches and passes back its
 * score, turning any exception it throws into a status code.
 */
#include "prepared_matches.h"

#include <cmath>
#include <exception>
#include "list_matches.h"
#include "match_table.h"

namespace tavrin::rankmill {

Long listmatches_prepared(const KeyList& first, const KeyList& second, const VoteParams& params, double& score) {
    auto usable_width = [](double v) { return std::isfinite(v) && v > 0; };
    // Counts are checked before parameters, so a call with both out of range gets kBadArguments.
    if (first.count < 0 || second.count < 0 || first.count > kMaxKeyCount || second.count > kMaxKeyCount)
        return kBadArguments;
    if (params.orient_bins < 1 || params.orient_bins > 3600 || params.row_bin < 1 || params.col_bin < 1 ||
        !usable_width(params.scale_bin) || !usable_width(params.identity_tol))
        return kBadParameters;
    // score is written only on the success path, so the caller's value stays as it was on every
    // other status.
    try {
        score = list_matches(first, second, params).score;
        return kMatchOk;
    } catch (const std::exception&) {
        return kMatcherFailed;
    } catch (...) {
        return kMatcherFailed;
    }
}

}  // namespace tavrin::rankmill
