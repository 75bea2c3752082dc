/*
 * Checks that a cell's fingerprint file path fits the writer's 80-byte record, and hands the fixed
 * parameters, the names and the block image to save_fprint.
 */
#include "fingerprint_request.h"

#include <QFile>
#include "extract_paths.h"
#include "outside/printkeep/save_fprint.h"

namespace tavrin {

QString fingerprint_path_error(const QString& data_folder, const QString& cell) {
    const QString path = fingerprint_path(data_folder, cell);
    const qsizetype bytes = QFile::encodeName(path).size();
    // The length is counted in the file-system encoding, so non-ASCII characters can take more
    // than one byte each. A path of exactly the limit passes, and at 95 bytes the message asks for
    // 15 fewer.
    if (bytes <= kRecord80Bytes) return {};
    return QStringLiteral("The data folder %1 is too deep for the old-style comparison: the fingerprint file %2 "
                          "takes %3 bytes, and the fingerprint writer takes paths of at most %4 bytes. Move the data "
                          "folder to a path at least %5 bytes shorter.")
        .arg(data_folder, path)
        .arg(bytes)
        .arg(kRecord80Bytes)
        .arg(bytes - kRecord80Bytes);
}

Long request_fingerprint(const NameBuffer& cell, const NameBuffer& path, const std::vector<Byte>& image) {
    // An image of any other size returns 3 without calling the writer.
    if (image.size() != size_t(kExtractBytes)) return 3;
    const double tuning[6] = {0, 0, 0, 0, 0, 0};
    return save_fprint(kFingerprintParams.data(), tuning, cell.data(), path.data(), image.data());
}

}  // namespace tavrin
