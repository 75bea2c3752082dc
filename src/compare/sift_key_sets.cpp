#include "compare/sift_key_sets.h"

#include <QFileInfo>
#include "pattern/extract_paths.h"
#include "pattern/key_file.h"

namespace tavrin {

SiftExtract sift_extract(const QString& name, const KeyFile& file) {
    SiftExtract e;
    e.name = name;
    e.count = Long(file.keys.size());
    const size_t n = file.keys.size();
    e.locations.resize(n * 4);
    e.descriptors.resize(n * kKeyDescriptorLength);
    for (size_t i = 0; i < n; ++i) {
        const KeyPoint& k = file.keys[i];
        for (size_t v = 0; v < 4; ++v) e.locations[i + v * n] = k.location[v];
        for (size_t d = 0; d < size_t(kKeyDescriptorLength); ++d) e.descriptors[i + d * n] = k.descriptor[d];
    }
    return e;
}

size_t FillArraysSift(const std::vector<QString>& cells, size_t start, int limit, const QString& data_folder,
                      SiftKeySet& set) {
    size_t k = start;
    for (; k < cells.size() && int(set.extracts.size()) < limit; ++k) {
        const QString& cell = cells[k];
        if (!cell_name_error(cell).isEmpty()) continue;
        const QString path = sift_key_path(data_folder, cell);
        if (!QFileInfo(path).isFile()) continue;
        KeyFile file;
        QString error;
        if (!read_key_file(path, file, error)) {
            set.unreadable.push_back(path + QStringLiteral(": ") + error);
            continue;
        }
        set.extracts.push_back(sift_extract(cell, file));
    }
    return k;
}

}  // namespace tavrin
