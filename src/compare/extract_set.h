#pragma once
// An extract set of the new-style comparison: up to 200 compnew extracts, each held in
// the Long layouts that the comparators take (outside/dotvane/fiducial_layout.h).
// The Long copies are made once, when an extract is read, so a comparison passes
// pointers into the set and copies nothing per pair.
#include <QString>
#include <array>
#include <vector>
#include "outside/dotvane/fiducial_layout.h"
#include "shared/numeric_types.h"

namespace tavrin {

struct CompnewExtract;

inline constexpr int kExtractSetCapacity = 200;

struct ComparatorExtract {
    std::array<Long, fiducial::kBlockMeans> block_means{};
    std::array<Long, fiducial::kSpotSlots> spot_scores{};  // score + 1
    std::array<Long, fiducial::kSpotSlots> spot_rows{};
    std::array<Long, fiducial::kSpotSlots> spot_cols{};
    std::array<Long, fiducial::kSpotSlots> spot_types{};  // 0 when the file holds no types
    Long spot_count = 0;
    std::array<Long, fiducial::kSeedSlots> seeds{};
    Long seed_count = 0;
    std::array<Long, fiducial::kMapLongs> top_map{};
    std::array<Long, fiducial::kMapLongs> bot_map{};  // zero when the file holds none
};

// The parts of one compnew extract file, as read: block means at byte (a-1)*64 + (b-1),
// spots as score, row, column, type bytes, seed sets as three spot numbers.
struct CompnewParts {
    const Byte* block_means = nullptr;  // 4,096 bytes
    int spot_count = 0;
    const Byte* spots = nullptr;  // spot_count records of `spot_record_size` bytes
    int spot_record_size = 3;     // 3, or 4 with the type
    int seed_count = 0;
    const Byte* seeds = nullptr;  // seed_count records of 3 bytes
    const Long* top_map = nullptr;
    const Long* bot_map = nullptr;  // null when the file holds none
};

// Puts one extract into the comparator layouts, every element of `out` set. False (and
// `out` untouched) when it does not fit them: more than 200 spots or more than 9 seed
// sets.
bool to_comparator_layout(const CompnewParts& parts, ComparatorExtract& out);

class ExtractSet {
public:
    ExtractSet() { extracts_.reserve(kExtractSetCapacity); }

    int n_files() const { return int(names_.size()); }
    bool full() const { return n_files() >= kExtractSetCapacity; }
    // Empties the set; its slots stay for the next batch.
    void clear() { names_.clear(); }
    // Adds an extract slot named `cell` and returns it for filling. A slot kept from an
    // earlier batch still holds that batch's extract: whoever fills it sets all of it
    // (to_comparator_layout does), so no slot is cleared twice.
    ComparatorExtract& add(const QString& cell) {
        names_.push_back(cell);
        if (extracts_.size() < names_.size()) extracts_.emplace_back();
        return extracts_[names_.size() - 1];
    }
    void drop_last() { names_.pop_back(); }
    // Extract k (from 1) for filling in place, and taking it out again; the later
    // extracts move up.
    ComparatorExtract& slot(int k) { return extracts_[size_t(k - 1)]; }
    void remove(int k) {
        names_.erase(names_.begin() + (k - 1));
        extracts_.erase(extracts_.begin() + (k - 1));
    }

    // k from 1 to n_files.
    const QString& filename(int k) const { return names_[size_t(k - 1)]; }
    const ComparatorExtract& extract(int k) const { return extracts_[size_t(k - 1)]; }

private:
    std::vector<QString> names_;
    std::vector<ComparatorExtract> extracts_;  // at least as many as names_
};

// Puts one read compnew extract into `set` under `cell` (bottom map only with
// `two_maps`). False (and the set as it was) when the extract holds more spots or seed
// sets than a comparison takes.
bool add_compnew_extract(const CompnewExtract& file, bool two_maps, const QString& cell, ExtractSet& set);
// The same into one extract; false (and `out` untouched) when it does not fit.
bool compnew_to_layout(const CompnewExtract& file, bool two_maps, ComparatorExtract& out);

}  // namespace tavrin
