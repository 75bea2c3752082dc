#include "fingerprint_loader.h"

#include <algorithm>
#include <cmath>
#include "outside/printkeep/fingerprint.h"
#include "shared/block_detail.h"

namespace tavrin::pairscanx {

std::vector<std::uint8_t> detail_blocks(const std::vector<std::uint8_t>& blocks, int rows, int cols) {
    const size_t n = size_t(rows) * size_t(cols);
    std::vector<float> values(n), detail(n);
    std::vector<unsigned char> open(n);
    for (size_t k = 0; k < n; ++k) {
        open[k] = blocks[k] < kMaskedBlock;
        values[k] = float(blocks[k]);
    }
    const double sd = block_detail(values.data(), open.data(), rows, cols, detail.data());
    const double to_code = sd > 0 ? 31.5 / (kDetailClip * sd) : 0.0;  // flat: every open block 32
    std::vector<std::uint8_t> out(n, kMaskedBlock);
    for (size_t k = 0; k < n; ++k)
        if (open[k]) out[k] = std::uint8_t(std::clamp(std::lround(31.5 + to_code * detail[k]), 0L, 63L));
    return out;
}

bool load_fingerprint_blocks(const std::string& path, BlockSource& out, std::string& error) {
    printkeep::Fingerprint fp;
    if (!printkeep::read_fingerprint(path, fp, error)) return false;
    const auto& p = fp.header.params;
    out.rows = p.grid_rows;
    out.cols = p.grid_cols;
    out.pool_rows = p.pool_rows;
    out.pool_cols = p.pool_cols;
    out.blocks = detail_blocks(fp.grid, p.grid_rows, p.grid_cols);
    return true;
}

}  // namespace tavrin::pairscanx
