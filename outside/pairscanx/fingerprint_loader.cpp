/*
 * Turns a printkeep fingerprint file into the block image pairscanx compares. The file is read
 * whole in one open and read and checked here, and printkeep's own reader takes over for any file
 * this rejects. The grid's means pass through block_detail, and its detail is scaled by the
 * returned spread so the clipped range lands on codes 0..63, with masked blocks kept at
 * kMaskedBlock. Input conversion and coding each have an AVX2 loop, picked once per process, and a
 * plain loop that also does the tail. A file stamp comes back only from the fast path.
 */
#include "fingerprint_loader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "outside/printkeep/fingerprint.h"
#include "shared/block_detail.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PAIRSCANX_CODES_X86 1
#endif

namespace tavrin::pairscanx {

namespace {

// The reference form; the AVX2 path must give the same byte for every block. With detail 0, x is
// 31.5 and detail_code rounds the half up to 32.
void codes_plain(const std::uint8_t* blocks, const float* detail, size_t n, double to_code, std::uint8_t* out) {
    for (size_t k = 0; k < n; ++k)
        out[k] = blocks[k] < kMaskedBlock ? detail_code(31.5 + to_code * detail[k]) : kMaskedBlock;
}

// An open flag of 1 marks blocks below kMaskedBlock; masked blocks still get their raw value as a
// float.
void inputs_plain(const std::uint8_t* blocks, size_t n, float* values, unsigned char* open) {
    for (size_t k = 0; k < n; ++k) {
        open[k] = blocks[k] < kMaskedBlock;
        values[k] = float(blocks[k]);
    }
}

#ifdef PAIRSCANX_CODES_X86
// Four codes, as detail_code gives them: truncation, the half test and the clamp on
// whole doubles.
__attribute__((target("avx2"), always_inline)) inline __m128i codes4(__m128 detail, __m256d to_code) {
    // Worked in doubles from the widened floats, as the plain form's 31.5 + to_code * detail[k]
    // is.
    const __m256d x = _mm256_add_pd(_mm256_set1_pd(31.5), _mm256_mul_pd(to_code, _mm256_cvtps_pd(detail)));
    const __m256d whole = _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    // Adds 1 where the fraction is at least a half. A negative x has a negative fraction, gets no
    // step, and the clamp below sends it to 0, matching detail_code's x < 0.5 case.
    const __m256d up = _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(x, whole), _mm256_set1_pd(0.5), _CMP_GE_OQ),
                                     _mm256_set1_pd(1.0));
    // Clamping to 0..63 before conversion means the later packs never saturate; 62.6 becomes 62 +
    // 1 = 63.
    const __m256d code =
        _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(whole, up), _mm256_setzero_pd()), _mm256_set1_pd(63.0));
    return _mm256_cvttpd_epi32(code);
}

__attribute__((target("avx2"))) void codes_avx2(const std::uint8_t* blocks, const float* detail, size_t n,
                                                double to_code, std::uint8_t* out) {
    const __m256d scale = _mm256_set1_pd(to_code);
    // n rounded down to a multiple of 8; for n = 21, 16 go here and 5 go to codes_plain.
    const size_t whole = n / 8 * 8;
    for (size_t k = 0; k < whole; k += 8) {
        const __m256 d = _mm256_loadu_ps(detail + k);
        const __m128i lo = codes4(_mm256_castps256_ps128(d), scale), hi = codes4(_mm256_extractf128_ps(d, 1), scale);
        // int32 to int16 to uint8; only the low eight bytes are real, and only they are stored.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
        const __m128i in = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(blocks + k));
        // Masked where the block is 64 or more, as the plain form tests it.
        const __m128i masked = _mm_cmpeq_epi8(_mm_and_si128(in, _mm_set1_epi8(char(0xC0))), _mm_setzero_si128());
        // blendv takes the computed code where the comparison gave all ones (top two bits clear,
        // block below 64), else kMaskedBlock.
        const __m128i coded = _mm_blendv_epi8(_mm_set1_epi8(char(kMaskedBlock)), bytes, masked);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), coded);
    }
    codes_plain(blocks + whole, detail + whole, n - whole, to_code, out + whole);
}

__attribute__((target("avx2"))) void inputs_avx2(const std::uint8_t* blocks, size_t n, float* values,
                                                 unsigned char* open) {
    // Sixteen blocks a step; for n = 21, 16 here and 5 by inputs_plain.
    const size_t whole = n / 16 * 16;
    for (size_t k = 0; k < whole; k += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + k));
        const __m128i is_open = _mm_cmpeq_epi8(_mm_and_si128(in, _mm_set1_epi8(char(0xC0))), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(open + k), _mm_and_si128(is_open, _mm_set1_epi8(1)));
        // The low eight bytes widened to floats, then below the high eight after an 8-byte shift.
        _mm256_storeu_ps(values + k, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(in)));
        _mm256_storeu_ps(values + k + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(in, 8))));
    }
    inputs_plain(blocks + whole, n - whole, values + whole, open + whole);
}

// Evaluated once at static initialisation; the choice holds for the whole process.
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

// The whole of a regular file in one open, size, read and close (a run reads hundreds
// of small files, and each call is what they cost), and its state in `info`; false
// for anything else.
bool read_small_file(const std::string& path, std::vector<Byte>& bytes, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (whole) {
        // One byte more than the size asked for: a file that grew since is not taken.
        const auto size = size_t(info.st_size);
        bytes.resize(size + 1);
        size_t got = 0;
        while (got <= size) {
            const ssize_t n = ::read(fd, bytes.data() + got, size + 1 - got);
            if (n < 0 && errno == EINTR) continue;
            // n == 0 is end of file: a file that shrank leaves got below size and is not taken.
            if (n <= 0) break;
            got += size_t(n);
            if (got == size) break;
        }
        // True only for exactly size bytes; an empty regular file reads as whole and empty.
        whole = got == size;
        bytes.resize(got);
    }
    ::close(fd);
    return whole;
}

}  // namespace

void detail_codes(const std::uint8_t* blocks, const float* detail, size_t n, double to_code, std::uint8_t* out) {
#ifdef PAIRSCANX_CODES_X86
    if (kHaveAvx2) return codes_avx2(blocks, detail, n, to_code, out);
#endif
    codes_plain(blocks, detail, n, to_code, out);
}

void detail_blocks(const std::uint8_t* blocks, int rows, int cols, std::vector<std::uint8_t>& out) {
    // Multiplied in size_t so large rows * cols cannot overflow int.
    const size_t n = size_t(rows) * size_t(cols);
    // Scratch kept per thread: a run prepares hundreds of prints of one size.
    thread_local std::vector<float> values, detail;
    thread_local std::vector<unsigned char> open;
    values.resize(n);
    detail.resize(n);
    open.resize(n);
#ifdef PAIRSCANX_CODES_X86
    if (kHaveAvx2)
        inputs_avx2(blocks, n, values.data(), open.data());
    else
#endif
        inputs_plain(blocks, n, values.data(), open.data());
    const double sd = block_detail(values.data(), open.data(), rows, cols, detail.data());
    // Detail at +kDetailClip·sd gives 31.5 + 31.5 = 63, and at -kDetailClip·sd it gives 0.
    const double to_code = sd > 0 ? 31.5 / (kDetailClip * sd) : 0.0;  // flat: every open block 32
    out.resize(n);
    detail_codes(blocks, detail.data(), n, to_code, out.data());
}

std::vector<std::uint8_t> detail_blocks(const std::vector<std::uint8_t>& blocks, int rows, int cols) {
    std::vector<std::uint8_t> out;
    detail_blocks(blocks.data(), rows, cols, out);
    return out;
}

// Nanoseconds are kept so two writes within one second still give different stamps.
FileStamp stamp_of(const struct stat& info) {
    return {std::int64_t(info.st_size), std::int64_t(info.st_mtim.tv_sec), std::int64_t(info.st_mtim.tv_nsec),
            std::int64_t(info.st_ctim.tv_sec), std::int64_t(info.st_ctim.tv_nsec), std::int64_t(info.st_ino),
            std::int64_t(info.st_dev)};
}

bool read_fingerprint_blocks(const std::string& path, BlockSource& out, std::string& error, FileStamp* stamp,
                             bool* stamped) {
    // Per-thread buffers reused across calls; grid points into them and is used only before this
    // call returns.
    thread_local std::vector<Byte> bytes;
    printkeep::FingerprintHeader header;
    const Byte* grid = nullptr;
    thread_local printkeep::Fingerprint fp;
    struct stat info {};
    // Cleared first, so it is false on failure and on the printkeep path.
    if (stamped) *stamped = false;
    if (read_small_file(path, bytes, info) && check_fingerprint(bytes.data(), bytes.size(), header, error)) {
        // On the fast path the grid bytes follow the header directly.
        grid = bytes.data() + sizeof header;
        // The stamp comes from fstat on the same descriptor the bytes were read from.
        if (stamp) *stamp = stamp_of(info);
        if (stamped) *stamped = true;
    } else {
        // The long way, for what it says about a file that cannot be used.
        error.clear();
        // Fails with printkeep's reason and leaves out unchanged.
        if (!printkeep::read_fingerprint(path, fp, error)) return false;
        header = fp.header;
        grid = fp.grid.data();
    }
    const auto& p = header.params;
    out.rows = p.grid_rows;
    out.cols = p.grid_cols;
    out.pool_rows = p.pool_rows;
    out.pool_cols = p.pool_cols;
    detail_blocks(grid, p.grid_rows, p.grid_cols, out.blocks);
    return true;
}

bool load_fingerprint_blocks(const std::string& path, BlockSource& out, std::string& error) {
    return read_fingerprint_blocks(path, out, error, nullptr, nullptr);
}

}  // namespace tavrin::pairscanx
