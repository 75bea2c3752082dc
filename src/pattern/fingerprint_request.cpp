#include "fingerprint_request.h"

#include <QFile>
#include <algorithm>
#include "outside/printkeep/save_fprint.h"

namespace tavrin {

std::optional<NameBuffer> name_buffer(const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    if (bytes.size() > kNameBufferBytes || bytes.contains('\0')) return std::nullopt;
    NameBuffer buffer{};
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return buffer;
}

Long request_fingerprint(const NameBuffer& cell, const NameBuffer& path, const std::vector<Byte>& image) {
    if (image.size() != size_t(kExtractBytes)) return 3;
    const double tuning[6] = {0, 0, 0, 0, 0, 0};
    return save_fprint(kFingerprintParams.data(), tuning, cell.data(), path.data(), image.data());
}

}  // namespace tavrin
