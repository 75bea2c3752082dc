#pragma once
// The per-thread caches of the comparators (block spectra, details) find an extract
// again by the address of its block means and check the means against their copy, so
// that an extract changed in place is prepared afresh. The caller's arrays do not change
// while one comparison runs, so within a comparison one check per extract and cache is
// enough: a comparison holds a ComparisonScope, and a slot checked under the scope
// running now is taken as it is. Outside any scope every look-up checks.
//
// A caller that keeps its arrays unchanged over many comparisons (a batch compares one
// set of extracts with another) may hold a scope around all of them: a scope opened
// inside another one joins it, so each extract is checked once for the lot. Whoever
// changes an extract in place must do so outside such a scope.
#include <cstdint>

namespace tavrin::fiducial {

class ComparisonScope {
public:
    ComparisonScope() : outer_(state().current) {
        if (outer_ == 0) state().current = ++state().made;
    }
    ~ComparisonScope() { state().current = outer_; }
    ComparisonScope(const ComparisonScope&) = delete;
    ComparisonScope& operator=(const ComparisonScope&) = delete;

    // The scope running on this thread, 0 for none.
    static std::uint64_t current() { return state().current; }

private:
    std::uint64_t outer_;  // the scope this one joined, 0 for none
    struct State {
        std::uint64_t made = 0;
        std::uint64_t current = 0;
    };
    static State& state() {
        thread_local State s;
        return s;
    }
};

// Whether a slot last checked under `checked` must be checked again; records the check.
inline bool needs_check(std::uint64_t& checked) {
    const std::uint64_t now = ComparisonScope::current();
    if (now != 0 && checked == now) return false;
    checked = now;
    return true;
}

}  // namespace tavrin::fiducial
