#pragma once
// compare_sift_keys: the key-point comparison inside the batch comparison frame. The
// pending batch's key files and, batch by batch, the library's are loaded
// (FillArraysSift) and every pair is scored by the matcher of Rankmill
// (match_sift_sets: N_LISTMATCHES on key lists prepared once per extract, the pairs
// spread over the run's worker threads); the pair line carries 1 / (1 / (s + 0.1) + 1)
// of the matcher's score s.
//
// A pair whose matcher call fails gets no line. Unreadable key files are left out of
// their set like missing ones, and one message per aspect and side names them.
#include "compare/compare_frame.h"
#include "compare/sift_key_sets.h"

namespace tavrin {

FrameSpec sift_frame_spec(const QString& compsift_letter);

// The matcher's constants: Hough orientation bins, row and column bin widths (pixels),
// scale bin width (octaves), and the largest turn (radians) and zoom (octaves) of a
// verified transform.
struct SiftMatchConstants {
    Long orient_bins = 8, row_bin = 32, col_bin = 32;
    double scale_bin = 1.0, identity_tol = 0.5;
};

// Line score of a matcher score s >= 0: (s + 0.1) / (s + 1.1), from 1/11 up to 1.
double sift_line_score(double matcher_score);

enum class SiftBlock { PendingPending, PendingLibrary };

struct SiftMatchCounts {
    long long pairs = 0;   // lines written
    long long failed = 0;  // matcher calls that failed (no line)
};

// Compares set 1 with set 2 and writes the pair lines: for PendingPending each
// unordered pair once (the earlier extract first), else every extract of set 1 with
// every one of set 2; a pair of equal names is skipped. The extract with fewer key
// points goes to the matcher first. Progress and waiting events once per extract of
// set 1.
SiftMatchCounts match_sift_sets(CompareRun& run, const SiftKeySet& set1, const SiftKeySet& set2, SiftBlock block,
                                ResultsFileWriter& results, const SiftMatchConstants& constants = {});

class SiftStep : public ComparisonStep {
public:
    void compare(StepInput& input) override;
};

void compare_sift_keys(CompareRun& run);

}  // namespace tavrin
