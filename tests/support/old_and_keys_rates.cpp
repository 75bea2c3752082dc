/*
 * For each synthetic sighting, runs the pattern pipeline on one reused shared state. It then keeps
 * the sighting's fingerprint grid, after a round trip through the fingerprint encoding, and
 * optionally its SIFT key points as column-major tables. Every ordered pair is scored by both
 * comparisons. rank_one_hits counts the sightings whose top-scoring other sighting shows the same
 * animal, and records all scores split by same or other animal. The key-point comparisons are also
 * timed.
 */
#include "support/old_and_keys_rates.h"

#include <chrono>
#include <memory>
#include "outside/makekeys/sift_keys.h"
#include "outside/pairscanx/fingerprint_loader.h"
#include "outside/pairscanx/scan_run.h"
#include "outside/printkeep/fingerprint.h"
#include "outside/rankmill/n_listmatches.h"
#include "pattern/extract_bytes.h"
#include "pattern/pattern_workspace.h"
#include "shared/shared_state.h"
#include "support/synthetic_files.h"

namespace tavrin::testing {

namespace {

// The tables are column-major with n rows: loc holds row, column, scale and orientation at i, i+n,
// i+2n and i+3n, and desc element d of key i sits at i + d·n.
struct KeyTables {
    Long n = 0;
    std::vector<double> loc;
    std::vector<Long> desc;
};

pairscanx::BlockGrid fingerprint_grid(const SharedState& state) {
    const printkeep::Fingerprint fp = synthetic_fingerprint(state);
    printkeep::Fingerprint back;
    std::string error;
    // An empty grid is returned when the fingerprint has no grid or fails to decode after
    // encoding.
    if (fp.grid.empty() || !printkeep::decode_fingerprint(printkeep::encode_fingerprint(fp), back, error)) return {};
    const pairscanx::ScanSettings s;
    // As pairscanx's loader hands the grid to the comparison.
    return pairscanx::prepare_grid(pairscanx::detail_blocks(back.grid, 64, 64), 64, 64, 2, 2, s.coarse_range, s.coarse_range * 2 + s.fine_range + s.part_range);
}

KeyTables key_tables(const SharedState& state) {
    std::vector<makekeys::SiftKey> keys = synthetic_key_points(state);
    if (keys.size() > 1000) keys.resize(1000);  // as the key file reader keeps them
    KeyTables t;
    const size_t n = keys.size();
    t.n = Long(n);
    t.loc.resize(n * 4);
    t.desc.resize(n * 128);
    for (size_t i = 0; i < n; ++i) {
        t.loc[i] = keys[i].row;
        t.loc[i + n] = keys[i].col;
        t.loc[i + 2 * n] = keys[i].scale;
        t.loc[i + 3 * n] = keys[i].orientation;
        for (size_t d = 0; d < 128; ++d) t.desc[i + d * n] = keys[i].descriptor[d];
    }
    return t;
}

double key_score(const KeyTables& a, const KeyTables& b) {
    // The table with fewer keys is passed first; on equal counts b goes first.
    const KeyTables& x = a.n < b.n ? a : b;
    const KeyTables& y = a.n < b.n ? b : a;
    const Long bins = 8, row_bin = 32, col_bin = 32;
    const double scale_bin = 1.0, identity = 0.5;
    Long count = 0;
    double table[800], score = 0;
    if (N_LISTMATCHES(&x.n, x.loc.data(), x.desc.data(), &y.n, y.loc.data(), y.desc.data(), &count, table, &score,
                      &bins, &row_bin, &col_bin, &scale_bin, &identity) != 0)
        return -1;
    return score;
}

// Hits: sightings whose best other sighting shows the same animal (ties count as
// misses unless every tied best is the same animal).
template <class Score>
int rank_one_hits(const std::vector<SyntheticSighting>& s, Score score, std::vector<double>& same_scores,
                  std::vector<double>& other_scores) {
    int hits = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Starting far below any score lets the first compared sighting set the best.
        double best = -1e300;
        bool right = false;
        for (size_t j = 0; j < s.size(); ++j) {
            if (i == j) continue;
            const double v = score(i, j);
            const bool same = s[j].animal == s[i].animal;
            (same ? same_scores : other_scores).push_back(v);
            if (v > best) {
                best = v;
                right = same;
            } else if (v == best) {
                // For example, a best of 0.8 from the same animal, followed by 0.8 from another
                // animal, turns the hit into a miss.
                right = right && same;
            }
        }
        if (right) ++hits;
    }
    return hits;
}

}  // namespace

RankOneRates old_and_keys_rank_one(const std::vector<SyntheticSighting>& sightings, bool with_key_points) {
    // One state and workspace serve all sightings, and run_pattern_pipeline overwrites the extract
    // each time. keys only grows when with_key_points is set, so its indices match grids.
    auto state = std::make_unique<SharedState>();
    PatternWorkspace ws;
    std::vector<pairscanx::BlockGrid> grids;
    std::vector<KeyTables> keys;
    RankOneRates r;
    r.sightings = int(sightings.size());
    for (const SyntheticSighting& s : sightings) {
        run_pattern_pipeline(s, *state, ws);
        grids.push_back(fingerprint_grid(*state));
        if (!with_key_points) continue;
        keys.push_back(key_tables(*state));
        // This is a running mean, with each sighting adding its share of the total.
        r.mean_key_points += double(keys.back().n) / double(sightings.size());
    }
    const pairscanx::ScanSettings settings;
    r.old_style_hits = rank_one_hits(sightings, [&](size_t i, size_t j) {
        return pairscanx::compare_grids(grids[i], grids[j], settings, 2, 2);
    }, r.old_style_same, r.old_style_other);
    if (with_key_points) {
        long calls = 0;
        const auto start = std::chrono::steady_clock::now();
        r.key_point_hits = rank_one_hits(sightings, [&](size_t i, size_t j) {
            ++calls;
            return key_score(keys[i], keys[j]);
        }, r.key_point_same, r.key_point_other);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // With s sightings there are s(s-1) calls. The rate is 0 when the clock shows no elapsed
        // time.
        r.key_point_pairs_per_second = s > 0 ? double(calls) / s : 0;
    }
    return r;
}

}  // namespace tavrin::testing
