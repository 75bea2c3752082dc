/*
 * Parses the batch-size text: non-numbers and negatives give nothing, and values above 200 become
 * 200.
 */
#include "compare/compare_options.h"

namespace tavrin {

std::optional<int> parse_batch_size(const QString& text) {
    bool ok = false;
    long long v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0) return std::nullopt;
    return int(std::min<long long>(v, 200));
}

}  // namespace tavrin
