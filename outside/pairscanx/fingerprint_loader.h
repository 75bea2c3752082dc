#pragma once
// Reads a fingerprint file written by printkeep into the block image pairscanx
// compares.
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "scan_run.h"

namespace tavrin::pairscanx {

// The comparison works on the detail of a fingerprint's block grid
// (shared/block_detail.h), not on the means as they are: light and shade across a
// flank correlate for any two animals. The detail's clipped range is spread over 0..63
// again, so the correlation sums keep their bounds; masked blocks (64) stay masked.
std::vector<std::uint8_t> detail_blocks(const std::vector<std::uint8_t>& blocks, int rows, int cols);
// The same into `out`, reusing its memory.
void detail_blocks(const std::uint8_t* blocks, int rows, int cols, std::vector<std::uint8_t>& out);

// A detail code: std::clamp(std::lround(x), 0L, 63L) wherever lround is defined
// (|x| < 2^63), without the library call. Between 0.5 and 63 truncation is exact and
// so is x less its whole part; lround takes halves away from zero, there upwards.
inline std::uint8_t detail_code(double x) {
    if (!(x >= 0.5)) return 0;
    if (x >= 63.0) return 63;
    const auto whole = std::int64_t(x);
    return std::uint8_t(whole + (x - double(whole) >= 0.5 ? 1 : 0));
}

// The codes of n blocks: detail_code(31.5 + to_code * detail[k]) where blocks[k] is
// open, kMaskedBlock where it is masked; eight at a time where the processor can.
void detail_codes(const std::uint8_t* blocks, const float* detail, size_t n, double to_code, std::uint8_t* out);

// The file's block grid as detail_blocks gives it.
bool load_fingerprint_blocks(const std::string& path, BlockSource& out, std::string& error);

// What tells one state of a file from another: size, modification and change times,
// file number and device.
struct FileStamp {
    std::int64_t size, mtime_s, mtime_ns, ctime_s, ctime_ns, inode, device;
};
FileStamp stamp_of(const struct stat& info);

// load_fingerprint_blocks, with the stamp of the file as it was read when it was read
// the usual way (`stamped` false otherwise: an unusual file, read through printkeep).
bool read_fingerprint_blocks(const std::string& path, BlockSource& out, std::string& error, FileStamp* stamp,
                             bool* stamped);

}  // namespace tavrin::pairscanx
