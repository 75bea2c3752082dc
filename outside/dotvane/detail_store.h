#pragma once
// The detail of each extract's block means (shared/block_detail.h) as the stripe
// comparison reads it, kept per thread, and the correlation of two details.
#include <array>
#include <cstdint>
#include <memory>

#include "outside/dotvane/affine.h"
#include "outside/dotvane/block_spectrum.h"
#include "outside/dotvane/zoom_search.h"

namespace tavrin::fiducial {

// One extract's detail, in the block-mean layout (column after column).
struct Detail {
    std::array<Long, kBlockMeans> means{};
    alignas(64) std::array<float, kBlockMeans> value{};  // aligned as FFTW's arrays: transformed in place
    std::array<unsigned char, kBlockMeans> open{};
    // Block (i, j) and the three after it down and across are open: bilinear reads
    // starting there see open blocks only.
    std::array<unsigned char, kBlockMeans> quad_open{};
    bool flat = true;
    // Counts the details this thread has made: spectra made from a detail are known
    // to be current while its serial stays the same.
    std::uint64_t serial = 0;
    // The transform of the detail as B, made when first needed (serial it was made from).
    std::unique_ptr<FftwArray<fftwf_complex>> spectrum;
    std::uint64_t spectrum_serial = 0;
    std::uint64_t checked = 0;  // comparison scope of the last check against the means
};

// The detail of the block means at `means`. This thread keeps the details of the
// extracts it saw last, found again by address and checked against a copy of the means
// (once per comparison, comparison_scope.h), as the spectra are (block_spectrum.h).
// The detail handed out last stays valid through the next call (A's while B's is
// fetched), not longer.
Detail& cached_detail(const Long* means);

// detail_correlation (zoom_search.h) of two details.
DetailCorrelation correlate_details(const Detail& a, const Detail& b, const Affine& t, int min_pairs, int stride);

}  // namespace tavrin::fiducial
