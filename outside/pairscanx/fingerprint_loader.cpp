#include "fingerprint_loader.h"

#include "outside/printkeep/fingerprint.h"

namespace tavrin::pairscanx {

bool load_fingerprint_blocks(const std::string& path, BlockSource& out, std::string& error) {
    printkeep::Fingerprint fp;
    if (!printkeep::read_fingerprint(path, fp, error)) return false;
    const auto& p = fp.header.params;
    out.rows = p.grid_rows;
    out.cols = p.grid_cols;
    out.pool_rows = p.pool_rows;
    out.pool_cols = p.pool_cols;
    out.blocks = std::move(fp.grid);
    return true;
}

}  // namespace tavrin::pairscanx
